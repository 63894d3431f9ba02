// Certificates made at run time for loopback HTTPS tests: a test CA, a server certificate it
// signs for 127.0.0.1 and localhost, and server certificates a client must refuse. For tests
// only: the private keys are written unprotected to a temporary folder.
//
//   const TestCertificates& certs = TestCertificates::shared();
//   curl_easy_setopt(curl, CURLOPT_CAINFO, certs.caFile().c_str());   // trust the test CA
//
#ifndef VELTO_TESTS_SUPPORT_TEST_CERTIFICATES_H_
#define VELTO_TESTS_SUPPORT_TEST_CERTIFICATES_H_

#include <filesystem>
#include <string>

namespace velto {

// Which certificate a loopback HTTPS server presents.
enum class ServerCertificate {
  // Signed by the test CA; names IP 127.0.0.1 and DNS localhost.
  trusted,
  // Self-signed, for the same names; a client that trusts only the test CA refuses it.
  untrusted,
  // Signed by the test CA but names only "wrong-host.invalid".
  wrongHost,
};

// A test CA and the server certificates above, as PEM text and as files in a temporary
// folder that the destructor removes. EC P-256 keys, SHA-256 signatures, valid from an hour
// ago for two days.
//
// Thread safety: const members may be called from any thread. Not copyable.
class TestCertificates {
 public:
  // A server's certificate and private key, as PEM text and as files.
  struct Identity {
    std::string certificatePem;
    std::string privateKeyPem;
    std::filesystem::path certificateFile;
    std::filesystem::path privateKeyFile;
  };

  // Makes a new CA and server certificates in a new temporary folder.
  // Throws std::runtime_error when OpenSSL or the file system fails.
  TestCertificates();
  // Removes the temporary folder and everything in it.
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  // One set made on first use and kept for the rest of the process; its folder is removed
  // at exit. Throws std::runtime_error as the constructor does (again on the next call).
  [[nodiscard]] static const TestCertificates& shared();

  // The test CA's certificate, PEM text (for CURLOPT_CAINFO_BLOB).
  [[nodiscard]] const std::string& caPem() const { return caPem_; }
  // The test CA's certificate file (for CURLOPT_CAINFO).
  [[nodiscard]] const std::filesystem::path& caFile() const { return caFile_; }
  // The certificate and key a server presents for `which`.
  [[nodiscard]] const Identity& server(ServerCertificate which) const;
  // The temporary folder holding the files.
  [[nodiscard]] const std::filesystem::path& directory() const { return directory_; }

 private:
  std::filesystem::path directory_;
  std::string caPem_;
  std::filesystem::path caFile_;
  Identity trusted_;
  Identity untrusted_;
  Identity wrongHost_;
};

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_TEST_CERTIFICATES_H_
