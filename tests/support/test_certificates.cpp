/*
 * Builds a throwaway certificate authority and three server identities with OpenSSL, and keeps
 * each as PEM text and as files in a fresh temporary folder. The constructor makes the CA first,
 * because two of the three server certificates are signed with its key; the third signs itself.
 * For each server, makeServer() goes from key to certificate to PEM text to files. OpenSSL objects
 * sit in unique_ptrs, so an exception from fail() frees them on the way out. shared() hands out
 * one set for the whole process.
 */
#include "tests/support/test_certificates.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace velto {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct BignumFree {
  void operator()(BIGNUM* bn) const { BN_free(bn); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertificatePtr = std::unique_ptr<X509, CertificateFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;
using BignumPtr = std::unique_ptr<BIGNUM, BignumFree>;

// Reports the oldest entry of OpenSSL's error queue; an empty queue leaves the default text in
// `reason`.
[[noreturn]] void fail(std::string_view what) {
  char reason[256] = "no OpenSSL error";
  if (unsigned long code = ERR_get_error(); code != 0) {
    ERR_error_string_n(code, reason, sizeof reason);
  }
  // Entries left in this thread's queue would show up as the reason of a later, unrelated failure.
  ERR_clear_error();
  throw std::runtime_error("test certificates: " + std::string(what) + ": " + reason);
}

KeyPtr makeKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  if (!key) fail("making an EC P-256 key");
  return key;
}

// `value` is in OpenSSL's configuration syntax. The context names both certificates because some
// values are worked out from them: "hash" from the key of `cert`, "keyid" from the key identifier
// of `issuer`. The public key must therefore be set before this is called.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (extension == nullptr) fail(std::string("making extension ") + value);
  // X509_add_ext stores a copy (-1 puts it last), so the extension made here is freed whether or
  // not adding it worked.
  const int added = X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
  if (added != 1) fail("adding an extension");
}

struct Subject {
  const char* commonName;
  // The subjectAltName value; null for a CA.
  const char* altNames;
};

// A certificate for `key` and `subject`, signed by `issuer` with `issuerKey`, or self-signed
// when `issuer` is null.
CertificatePtr makeCertificate(EVP_PKEY* key, const Subject& subject, X509* issuer,
                               EVP_PKEY* issuerKey) {
  CertificatePtr cert(X509_new());
  if (!cert || X509_set_version(cert.get(), X509_VERSION_3) != 1) fail("making a certificate");

  BignumPtr serial(BN_new());
  // 63 bits keep the number positive and within eight bytes. Randomness matters because every CA
  // made here has the same name, and issuer plus serial is what identifies a certificate.
  if (!serial || BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
      BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) == nullptr) {
    fail("making a serial number");
  }
  // Both offsets are seconds from now. Starting an hour back keeps a slightly slow clock from
  // finding the certificate not yet valid.
  if (X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) == nullptr ||
      X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2L * 24 * 3600) == nullptr ||
      X509_set_pubkey(cert.get(), key) != 1) {
    fail("setting validity and key");
  }

  // This points into the certificate, so entries are added in place and the name is not freed
  // here.
  X509_NAME* name = X509_get_subject_name(cert.get());
  const auto text = [](const char* s) { return reinterpret_cast<const unsigned char*>(s); };
  if (X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, text("Velto tests"), -1, -1, 0) != 1 ||
      X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, text(subject.commonName), -1, -1,
                                 0) != 1) {
    fail("setting the subject");
  }
  // A self-signed certificate copies its own subject as issuer, so the subject must be complete by
  // now.
  X509* signer = issuer != nullptr ? issuer : cert.get();
  if (X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) != 1) {
    fail("setting the issuer");
  }

  const bool isCA = subject.altNames == nullptr;
  if (isCA) {
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    // A leaf may not sign others and serves TLS servers only; the alternative names are what a
    // client compares with the host it called.
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), signer, NID_subject_alt_name, subject.altNames);
  }
  // This must come before the authority key identifier: when self-signed, the issuer is this same
  // certificate, and "keyid:always" fails if it finds no identifier there to copy.
  addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");

  // Signing comes last because the signature covers all that was set above. X509_sign gives the
  // signature's size, or 0 on failure.
  if (X509_sign(cert.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256()) == 0) {
    fail("signing a certificate");
  }
  return cert;
}

// The BIO lends its own buffer, so the text is copied before the caller frees the BIO.
std::string pemText(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  if (size <= 0 || data == nullptr) fail("reading PEM text");
  return std::string(data, static_cast<std::size_t>(size));
}

std::string certificatePem(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1) fail("writing a certificate");
  return pemText(bio.get());
}

std::string privateKeyPem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  // The null cipher leaves the key unencrypted, so a server can load it without a passphrase.
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    fail("writing a private key");
  }
  return pemText(bio.get());
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so an error that appears only then, such as a full disk, is still
  // caught by the check below.
  out.close();
  if (!out) throw std::runtime_error("test certificates: cannot write " + path.string());
}

// `issuer` and `issuerKey` go together: both given, or both null for a self-signed certificate.
TestCertificates::Identity makeServer(const std::filesystem::path& directory,
                                      const std::string& fileStem, const Subject& subject,
                                      X509* issuer, EVP_PKEY* issuerKey) {
  KeyPtr key = makeKey();
  CertificatePtr cert = makeCertificate(key.get(), subject, issuer, issuerKey);
  TestCertificates::Identity identity{certificatePem(cert.get()), privateKeyPem(key.get()),
                                      directory / (fileStem + ".pem"),
                                      directory / (fileStem + "-key.pem")};
  writeFile(identity.certificateFile, identity.certificatePem);
  writeFile(identity.privateKeyFile, identity.privateKeyPem);
  std::filesystem::permissions(identity.privateKeyFile,
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::owner_write);
  return identity;
}

constexpr const char* kLoopbackNames = "IP:127.0.0.1,DNS:localhost";

}  // namespace

TestCertificates::TestCertificates() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "velto-test-certificates-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("test certificates: cannot make a temporary folder: " +
                             std::error_code(errno, std::generic_category()).message());
  }
  directory_ = pattern;
  // No destructor runs for an object whose constructor throws, so the catch block has to remove
  // the folder.
  try {
    KeyPtr caKey = makeKey();
    CertificatePtr ca = makeCertificate(caKey.get(), {"Velto test CA", nullptr}, nullptr, nullptr);
    caPem_ = certificatePem(ca.get());
    caFile_ = directory_ / "ca.pem";
    writeFile(caFile_, caPem_);

    trusted_ = makeServer(directory_, "server", {"127.0.0.1", kLoopbackNames}, ca.get(),
                          caKey.get());
    // It has the same names as the trusted one, so the missing chain to the CA is what sets it
    // apart.
    untrusted_ = makeServer(directory_, "untrusted", {"127.0.0.1", kLoopbackNames}, nullptr,
                            nullptr);
    // It chains to the CA, so a client refuses it only if it checks the host name.
    wrongHost_ = makeServer(directory_, "wrong-host",
                            {"wrong-host.invalid", "DNS:wrong-host.invalid"}, ca.get(),
                            caKey.get());
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
    throw;
  }
}

TestCertificates::~TestCertificates() {
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

const TestCertificates& TestCertificates::shared() {
  // Made lazily under a lock so that a failure is reported to every caller, not cached.
  static std::mutex mutex;
  static std::unique_ptr<TestCertificates> instance;
  // Held while the set is being made, so callers arriving together wait and then get the same one.
  std::lock_guard lock(mutex);
  if (!instance) instance = std::make_unique<TestCertificates>();
  return *instance;
}

const TestCertificates::Identity& TestCertificates::server(ServerCertificate which) const {
  switch (which) {
    case ServerCertificate::trusted:
      return trusted_;
    case ServerCertificate::untrusted:
      return untrusted_;
    case ServerCertificate::wrongHost:
      return wrongHost_;
  }
  // Reached only by a value that is none of the enumerators, which a cast can produce.
  throw std::invalid_argument("test certificates: unknown server certificate");
}

}  // namespace velto
