// SHA-256 digests in lower-case hexadecimal, over OpenSSL: one call for bytes at hand, or a
// digest fed piece by piece for a stream.
#ifndef VELTO_CLIENT_CORE_SHA256_H_
#define VELTO_CLIENT_CORE_SHA256_H_

#include <memory>
#include <string>
#include <string_view>

namespace velto {

// A SHA-256 digest fed in pieces. Not copyable; one thread at a time.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // Adds `bytes` to the digested input.
  void update(std::string_view bytes);
  // The digest of everything added, as 64 lowercase hexadecimal digits. Call once.
  [[nodiscard]] std::string hexDigest();

  // The digest of `bytes` in one call, as 64 lowercase hexadecimal digits.
  [[nodiscard]] static std::string hexOf(std::string_view bytes);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_SHA256_H_
