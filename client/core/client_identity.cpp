#include "client/core/client_identity.h"

#include <algorithm>

#include "client/core/id_checks.h"
#include "client/core/journey.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::size_t kWordLimit = 48;
constexpr std::size_t kClientLimit = 128;

// Whether a one-byte character may stay in an identity word. Control characters are
// dropped as well as white space: the word goes into a header value, where they would
// break the header or get every request refused.
bool keepsASCII(unsigned char c) {
  if (c >= 0x80) return false;
  if (text::isWhiteSpace(c) || text::isControl(c)) return false;
  return c != '(' && c != ')' && c != ';';
}

std::optional<std::string_view> bundleText(const BundleInfo& bundle, std::string_view key) {
  const auto found = bundle.find(key);
  if (found == bundle.end()) return std::nullopt;
  return found->second.string();
}

}  // namespace

std::optional<std::string> ClientIdentity::cleaned(std::string_view word) {
  std::string_view rest = text::trimmed(word);
  std::string kept;
  while (!rest.empty() && kept.size() < kWordLimit) {
    // Every kept character is one byte, so the kept length is its character count.
    const std::string_view character = text::prefixCharacters(rest, 1);
    if (character.size() == 1 && keepsASCII(static_cast<unsigned char>(character[0]))) {
      kept.push_back(character[0]);
    }
    rest.remove_prefix(std::max<std::size_t>(character.size(), 1));
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

ClientIdentity ClientIdentity::make(std::string_view surface, std::string_view version,
                                    std::string_view build,
                                    std::optional<std::string_view> commit,
                                    std::string_view install) {
  VELTO_PRE(JourneyCatalog::isSurface(surface),
            "a catalog surface, not " + std::string(surface));
  VELTO_PRE(isUUIDString(install), "the install is a UUID");
  ClientIdentity identity{
      .surface = std::string(surface),
      .version = cleaned(version).value_or("unknown"),
      .build = cleaned(build).value_or("unknown"),
      .commit = commit ? cleaned(*commit) : std::nullopt,
      .install = text::lowercased(install),
  };
  VELTO_POST(text::characterCount(identity.client()) <= kClientLimit,
             "the client value fits the servers' bound");
  return identity;
}

ClientIdentity ClientIdentity::current(std::string_view install, const BundleInfo& bundle) {
  return make(currentSurface, bundleText(bundle, "CFBundleShortVersionString").value_or("unknown"),
              bundleText(bundle, "CFBundleVersion").value_or("unknown"),
              bundleText(bundle, "VeltoBuildCommit"), install);
}

std::string ClientIdentity::client() const {
  std::string out = surface + "/" + version + " (" + build;
  if (commit) out += "; " + *commit;
  out += ")";
  return out;
}

}  // namespace velto
