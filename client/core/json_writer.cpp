#include "client/core/json_writer.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "client/core/text.h"

namespace velto {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// How a string literal is escaped: as JSON requires, or also safe inside a script.
enum class Escaping { json, script };

// Escapes what JSON requires; every other byte is copied. `text` is valid UTF-8. The script
// form writes only tab, line feed and carriage return short (other controls as \u00XX) and
// also escapes U+2028 and U+2029, which end a line in a script.
void appendEscaped(std::string& out, std::string_view text, Escaping escaping = Escaping::json) {
  const bool script = escaping == Escaping::script;
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    if (script && c == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
        (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      out.append(text.data() + run, i - run);
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
      run = i + 1;
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (script && (c == '\b' || c == '\f') ? 0 : c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:  // the other controls, and \b and \f in a script
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
        break;
    }
  }
  out.append(text.data() + run, text.size() - run);
}

// `text` with every ill-formed subsequence replaced by U+FFFD.
std::string repaired(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    const auto scalar = text::decodeScalar(text, i);
    const bool replaced = scalar.scalar == 0xFFFD &&
                          !(scalar.length == 3 && text.substr(i, 3) == "\xEF\xBF\xBD");
    if (replaced) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(text.substr(i, scalar.length));
    }
    i += scalar.length;
  }
  return out;
}

void appendValue(std::string& out, const JSONValue& value) {
  switch (value.kind()) {
    case JSONValue::Kind::null:
      out += "null";
      return;
    case JSONValue::Kind::boolean:
      out += *value.boolValue() ? "true" : "false";
      return;
    case JSONValue::Kind::number:
      JSONWriter::appendNumber(out, *value.number());
      return;
    case JSONValue::Kind::string:
      JSONWriter::appendString(out, *value.string());
      return;
    case JSONValue::Kind::array: {
      out += '[';
      bool first = true;
      for (const auto& item : *value.array()) {
        if (!first) out += ',';
        first = false;
        appendValue(out, item);
      }
      out += ']';
      return;
    }
    case JSONValue::Kind::object: {
      const JSONValue::Object& object = *value.object();
      // Members are kept sorted by their canonical keys, which are the keys themselves
      // unless a key is not in NFC; only then is the order of the written keys made here.
      const bool spelledAsSorted = std::all_of(object.begin(), object.end(), [](const auto& m) {
        return m.canonicalKey().data() == m.key().data();
      });
      out += '{';
      auto write = [&out, first = true](const JSONValue::Object::Member& member) mutable {
        if (!first) out += ',';
        first = false;
        JSONWriter::appendString(out, member.key());
        out += ':';
        appendValue(out, member.value());
      };
      if (spelledAsSorted) {
        for (const auto& member : object) write(member);
      } else {
        std::vector<const JSONValue::Object::Member*> members;
        members.reserve(object.size());
        for (const auto& member : object) members.push_back(&member);
        std::sort(members.begin(), members.end(),
                  [](const auto* a, const auto* b) { return a->key() < b->key(); });
        for (const auto* member : members) write(*member);
      }
      out += '}';
      return;
    }
  }
}

}  // namespace

std::string JSONWriter::write(const JSONValue& value) {
  std::string out;
  append(out, value);
  return out;
}

void JSONWriter::append(std::string& out, const JSONValue& value) { appendValue(out, value); }

void JSONWriter::appendString(std::string& out, std::string_view text) {
  out += '"';
  // ASCII is well-formed UTF-8: only other text needs the validator.
  if (text::isASCII(text) || simdjson::validate_utf8(text.data(), text.size())) {
    appendEscaped(out, text);
  } else {
    appendEscaped(out, repaired(text));
  }
  out += '"';
}

void JSONWriter::appendScriptString(std::string& out, std::string_view text) {
  out += '"';
  if (text::isASCII(text) || simdjson::validate_utf8(text.data(), text.size())) {
    appendEscaped(out, text, Escaping::script);
  } else {
    appendEscaped(out, repaired(text), Escaping::script);
  }
  out += '"';
}

void JSONWriter::appendNumber(std::string& out, double number) {
  if (!std::isfinite(number)) {
    throw EncodingError(std::isnan(number) ? "Unable to encode a NaN number in JSON."
                                           : "Unable to encode an infinite number in JSON.");
  }
  char buffer[32];
  if (number == 0) {
    out += std::signbit(number) ? "-0" : "0";
    return;
  }
  if (std::trunc(number) == number && std::fabs(number) < 9223372036854775808.0) {
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(number));
    out.append(buffer, end);
    return;
  }
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
  out.append(buffer, end);
}

}  // namespace velto
