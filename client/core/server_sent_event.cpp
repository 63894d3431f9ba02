#include "client/core/server_sent_event.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

ServerSentEvent::ServerSentEvent(std::optional<std::string> id, std::string event,
                                 std::string data)
    : id(std::move(id)), event(std::move(event)), data(std::move(data)) {
  VELTO_PRE(!this->event.empty(), R"(an event has a name ("message" when the server gave none))");
}

std::optional<ServerSentEvent> ServerSentEventParser::feed(std::string_view line) {
  if (!VELTO_PRE(line.find('\n') == std::string_view::npos, "one line at a time")) {
    return std::nullopt;
  }
  return feedLine(line);
}

std::optional<ServerSentEvent> ServerSentEventParser::feedLine(std::string_view line) {
  if (line.empty()) {
    std::optional<ServerSentEvent> dispatched;
    if (!data.empty()) {
      std::string joined = std::move(data.front());
      for (std::size_t i = 1; i < data.size(); ++i) {
        joined += '\n';
        joined += data[i];
      }
      dispatched.emplace(id, event.empty() ? std::string("message") : std::move(event),
                         std::move(joined));
    }
    event.clear();
    data.clear();
    return dispatched;
  }
  if (line.front() == ':') return std::nullopt;

  const auto [field, value] = splitField(line);
  if (field == "data") {
    data.emplace_back(value);
  } else if (field == "event") {
    event.assign(value);
  } else if (field == "id") {
    if (value.find('\0') == std::string_view::npos) {
      if (id) {
        id->assign(value);
      } else {
        id.emplace(value);
      }
    }
  }
  return std::nullopt;
}

ServerSentEventParser::Field ServerSentEventParser::splitField(std::string_view line) noexcept {
  // The fields a stream is made of are told apart without searching for the ":".
  for (const std::string_view known : {std::string_view("data"), std::string_view("event"),
                                       std::string_view("id")}) {
    if (line.size() > known.size() && line[known.size()] == ':' && line.starts_with(known)) {
      std::string_view value = line.substr(known.size() + 1);
      if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      return {line.substr(0, known.size()), value};
    }
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return {line, {}};
  std::string_view value = line.substr(colon + 1);
  if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  return {line.substr(0, colon), value};
}

ServerSentEventLines::Outcome ServerSentEventLines::skip(std::string_view chunk) {
  constexpr std::size_t bound = ServerSentEventParser::maxLine;
  // The line the held bytes began ends at the chunk's first line feed.
  const void* found = std::memchr(chunk.data(), '\n', chunk.size());
  if (found == nullptr) {
    if (pending_.size() + chunk.size() > bound) return Outcome::lineTooLong;
    pending_.append(chunk);
    return Outcome::more;
  }
  std::size_t take = static_cast<std::size_t>(static_cast<const char*>(found) - chunk.data());
  if (pending_.size() + take > bound) return Outcome::lineTooLong;
  pending_.clear();
  chunk.remove_prefix(take + 1);
  // No line in a stretch of at most `bound` bytes can pass the bound, so lines are looked
  // at one by one only while more than that is left.
  while (chunk.size() > bound) {
    found = std::memchr(chunk.data(), '\n', chunk.size());
    take = found == nullptr ? chunk.size()
                            : static_cast<std::size_t>(static_cast<const char*>(found) - chunk.data());
    if (take > bound) return Outcome::lineTooLong;
    chunk.remove_prefix(take + 1);
  }
  found = ::memrchr(chunk.data(), '\n', chunk.size());
  if (found != nullptr) {
    chunk.remove_prefix(static_cast<std::size_t>(static_cast<const char*>(found) - chunk.data()) + 1);
  }
  pending_.assign(chunk);
  return Outcome::more;
}

bool ServerSentEventLines::isPlainText(std::string_view line) noexcept {
  // Eight bytes at a time: a line is nearly always ASCII (JSON data).
  std::size_t i = 0;
  for (; i + 8 <= line.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, line.data() + i, sizeof word);
    if ((word & 0x8080808080808080ULL) != 0) return text::isValidUTF8(line);
  }
  for (; i < line.size(); ++i) {
    if (static_cast<unsigned char>(line[i]) >= 0x80) return text::isValidUTF8(line);
  }
  return true;
}

std::string ServerSentEventLines::repairedUTF8(std::string_view line) {
  std::string repaired;
  repaired.reserve(line.size() + 8);
  for (std::size_t offset = 0; offset < line.size();) {
    const text::DecodedScalar decoded = text::decodeScalar(line, offset);
    if (decoded.scalar == U'\uFFFD' && !(decoded.length == 3 &&
                                          line.substr(offset, 3) == "\xEF\xBF\xBD")) {
      repaired += "\xEF\xBF\xBD";
    } else {
      repaired.append(line.substr(offset, decoded.length));
    }
    offset += decoded.length;
  }
  return repaired;
}

}  // namespace velto
