/*
 * Checks the generated certificates with OpenSSL directly, without a TLS connection. The first
 * test parses the PEM text back and compares each server certificate with a table saying whether
 * it chains to the test CA and names the loopback host. The second compares the files with the
 * text in memory and sees the folder disappear with its object.
 */
#include "tests/support/test_certificates.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace velto {
namespace {

struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// The BIO reads straight from the memory of `pem`, which must stay alive during the parse. Text
// that does not parse gives null, which the tests catch with ASSERT_TRUE.
X509Ptr parseCertificate(const std::string& pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                BIO_free);
  return X509Ptr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> parseKey(const std::string& pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                BIO_free);
  return {PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free};
}

// Whether `cert` chains to `ca` as a TLS server certificate.
bool verifies(X509* cert, X509* ca) {
  // The store holds `ca` alone, so no system root can make a chain succeed. Host names are not
  // looked at, which is why the wrong-host certificate still verifies.
  std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
  X509_STORE_add_cert(store.get(), ca);
  std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(),
                                                                       X509_STORE_CTX_free);
  X509_STORE_CTX_init(ctx.get(), store.get(), cert, nullptr);
  X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_SSL_SERVER);
  return X509_verify_cert(ctx.get()) == 1;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TestCertificates, ServerCertificatesNameLoopbackAndChainAsDeclared) {
  const TestCertificates& certs = TestCertificates::shared();
  X509Ptr ca = parseCertificate(certs.caPem());
  ASSERT_TRUE(ca);
  struct Case {
    const char* name;
    ServerCertificate which;
    bool chainsToCA;
    bool namesLoopback;
  };
  // Each of the two bad certificates fails exactly one of the checks, so a mix-up between them
  // shows.
  for (const Case& c : {Case{"trusted", ServerCertificate::trusted, true, true},
                        Case{"untrusted", ServerCertificate::untrusted, false, true},
                        Case{"wrong host", ServerCertificate::wrongHost, true, false}}) {
    SCOPED_TRACE(c.name);
    const TestCertificates::Identity& identity = certs.server(c.which);
    X509Ptr cert = parseCertificate(identity.certificatePem);
    auto key = parseKey(identity.privateKeyPem);
    ASSERT_TRUE(cert);
    ASSERT_TRUE(key);
    EXPECT_EQ(X509_check_private_key(cert.get(), key.get()), 1);
    EXPECT_EQ(verifies(cert.get(), ca.get()), c.chainsToCA);
    // These checks give 1 for a match, 0 for none and a negative number on error, so an error
    // counts as no match.
    EXPECT_EQ(X509_check_ip_asc(cert.get(), "127.0.0.1", 0) == 1, c.namesLoopback);
    EXPECT_EQ(X509_check_host(cert.get(), "localhost", 0, 0, nullptr) == 1, c.namesLoopback);
    EXPECT_EQ(X509_check_ca(cert.get()), 0);  // a leaf cannot sign others
  }
  // OpenSSL has several nonzero answers for different kinds of CA, so the exact value is not
  // compared.
  EXPECT_NE(X509_check_ca(ca.get()), 0);
}

TEST(TestCertificates, WritesFilesThatGoAwayWithTheObject) {
  std::filesystem::path directory;
  {
    // A second set beside the shared one must have its own folder and, through its new key, its
    // own CA.
    const TestCertificates certs;
    directory = certs.directory();
    EXPECT_NE(directory, TestCertificates::shared().directory());
    EXPECT_NE(certs.caPem(), TestCertificates::shared().caPem());
    EXPECT_EQ(readFile(certs.caFile()), certs.caPem());
    const TestCertificates::Identity& identity = certs.server(ServerCertificate::trusted);
    EXPECT_EQ(readFile(identity.certificateFile), identity.certificatePem);
    EXPECT_EQ(readFile(identity.privateKeyFile), identity.privateKeyPem);
    EXPECT_EQ(std::filesystem::status(identity.privateKeyFile).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  EXPECT_FALSE(std::filesystem::exists(directory));
}

}  // namespace
}  // namespace velto
