// The words of the spaces area's readers, for the records that name one as a constant
// without the area's reading rules (space_reading.h, which includes this header).
#ifndef VELTO_CLIENT_SPACES_SPACE_WORDS_H_
#define VELTO_CLIENT_SPACES_SPACE_WORDS_H_

#include <string_view>

namespace velto {

// The words the spaces readers give where an answer gives none, and the standing words of
// the management list; byte for byte as the host shows them.
namespace space_words {
inline constexpr std::string_view someone = "Someone";
inline constexpr std::string_view anAgent = "An agent";
inline constexpr std::string_view untitledCap = "A cap";
inline constexpr std::string_view untitledDiscussion = "A discussion";
inline constexpr std::string_view untitledDraft = "A proxy";
inline constexpr std::string_view active = "active";
inline constexpr std::string_view draft = "draft";
inline constexpr std::string_view pending = "pending";
inline constexpr std::string_view waiting = "waiting";
inline constexpr std::string_view youRunIt = "you run it";
inline constexpr std::string_view runBy = "run by ";
}  // namespace space_words

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_WORDS_H_
