/*
 * Turns a typed form into a checked request, and a request into the input for the server. read()
 * stops at the first broken rule, taking machine, folders, people and days in that order, and
 * returns the message to show instead of throwing. Folders and people are both split by lines()
 * first, so their limits count only lines that hold text. BuiltinKeyInput::of() then leaves unset
 * what was not chosen and converts days to seconds.
 */
#include "client/caps/builtin_key_request.h"

#include <algorithm>
#include <limits>

#include "client/core/json_value.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kChooseMachine = "Choose the machine.";
constexpr std::string_view kNoFolder = "Name at least one folder, an absolute path.";
constexpr std::string_view kTooManyFolders = "Name at most 100 folders.";
constexpr std::string_view kNotAbsolute = " isn't an absolute path.";
constexpr std::string_view kPathTooLong = "A folder's path is too long.";
constexpr std::string_view kTooManyPeople = "Name at most 50 people.";
constexpr std::string_view kNotAnEmail = " isn't an email.";
constexpr std::string_view kNoOneForShell = "Name who it is for, by email.";
constexpr std::string_view kNoOneForFolder =
    "Name who it is for, by email, or let anyone signed in with its link.";
constexpr std::string_view kBadDays = "Days are a number from 1 to 3650, or empty.";

constexpr std::int64_t kSecondsADay = 86400;

bool isASCIILetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Begins with "/", or with a drive letter, a colon and a backslash or a slash.
bool isAbsolute(std::string_view path) {
  if (path.starts_with('/')) return true;
  // "C:\work" and "C:/work" pass, while "C:" is too short and "C:work" lacks the slash. The size
  // test comes first so that the three indexes stay in range.
  return path.size() >= 3 && isASCIILetter(path[0]) && path[1] == ':' &&
         (path[2] == '\\' || path[2] == '/');
}

// Text without white space or "@", at least one scalar long.
bool isAddressPart(std::string_view part) {
  if (part.empty()) return false;
  for (const char32_t scalar : text::Scalars(part)) {
    if (scalar == U'@' || text::isWhiteSpace(scalar)) return false;
  }
  return true;
}

// At most 254 characters; a part without white space or "@", one "@", then a part that
// holds a dot with something on either side of it.
bool isEmail(std::string_view address) {
  if (text::characterCount(address) > BuiltinKeyRequest::maxAddress) return false;
  const std::size_t at = address.find('@');
  if (at == std::string_view::npos) return false;
  const std::string_view local = address.substr(0, at);
  const std::string_view domain = address.substr(at + 1);
  if (!isAddressPart(local) || !isAddressPart(domain)) return false;
  // The search starts at index 1, so a leading dot does not count: ".com" finds none and fails. In
  // "a.com" the dot at 1 has text after it and passes; in "a." nothing follows, so it fails.
  const std::size_t dot = domain.find('.', 1);
  return dot != std::string_view::npos && dot + 1 < domain.size();
}

std::string quoted(std::string_view text, std::string_view then) {
  std::string out = "\"";
  out += text;
  out += '"';
  out += then;
  return out;
}

BuiltinKeyRequest::Read wrong(std::string_view message) {
  return BuiltinKeyRequest::Read::wrong(std::string(message));
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace

std::vector<std::string> BuiltinKeyRequest::lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    // The last line has no newline after it, so a failed search is brought down to the text's
    // size. For "a\n\nb" the ends are 1, 2 and 4: "a" and "b" are kept, the blank line is dropped,
    // and start becomes 5, which ends the loop.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text::trimmed(text.substr(start, end - start));
    if (!line.empty()) out.emplace_back(line);
    start = end + 1;
  }
  return out;
}

BuiltinKeyRequest::Read BuiltinKeyRequest::read(const BuiltinKeyForm& form) {
  const BuiltinKeyKind kind = form.kind;
  const std::optional<std::string>& machine = form.machine;
  const std::string_view folders = form.folders;
  const std::string_view people = form.people;
  const bool signedIn = form.signedIn;
  const std::string_view days = form.days;
  if (!machine || machine->empty()) return wrong(kChooseMachine);

  std::vector<std::string> folderLines = lines(folders);
  if (folderLines.empty()) return wrong(kNoFolder);
  if (folderLines.size() > maxFolders) return wrong(kTooManyFolders);
  for (const std::string& folder : folderLines) {
    if (!isAbsolute(folder)) return wrong(quoted(folder, kNotAbsolute));
  }
  // A separate pass, so a relative path anywhere in the list is named before any path is called
  // too long.
  for (const std::string& folder : folderLines) {
    if (text::characterCount(folder) > maxFolderPath) return wrong(kPathTooLong);
  }

  std::vector<std::string> peopleLines = lines(people);
  if (peopleLines.size() > maxPeople) return wrong(kTooManyPeople);
  for (const std::string& address : peopleLines) {
    if (!isEmail(address)) return wrong(quoted(address, kNotAnEmail));
  }
  // Who may use the key: the people named, or for a folder key anyone signed in with its
  // link. A shell key always names its people.
  if (peopleLines.empty()) {
    if (kind == BuiltinKeyKind::shell) return wrong(kNoOneForShell);
    if (!signedIn) return wrong(kNoOneForFolder);
  }

  std::optional<std::int64_t> dayCount;
  // An empty field leaves the count unset, which is different from 0: a typed "0" is refused, as
  // is "3651".
  if (const std::string_view typed = text::trimmed(days); !typed.empty()) {
    dayCount = JSONValue::readInt(JSONValue(typed));
    if (!dayCount || *dayCount < 1 || *dayCount > maxDays) return wrong(kBadDays);
  }

  // A signed-in choice on a shell form is dropped here without an error. On a folder form it is
  // kept even when people are named as well.
  return Read::ok(BuiltinKeyRequest{
      .kind = kind,
      .machine = *machine,
      .folders = std::move(folderLines),
      .people = std::move(peopleLines),
      .signedIn = signedIn && kind == BuiltinKeyKind::folder,
      .days = dayCount,
  });
}

// Joins all six fields, so a change to one of them normally gives another id, and so does a new
// order of folders or people. A folder key on "m1" for "/a", with nobody named, signed in, for 7
// days gives "folder|m1|/a||true|7"; without days it ends at the last bar.
std::string BuiltinKeyRequest::id() const {
  std::string out(rawValue(kind));
  out += '|';
  out += machine;
  out += '|';
  out += joined(folders, "\n");
  out += '|';
  out += joined(people, ",");
  out += signedIn ? "|true|" : "|false|";
  if (days) out += std::to_string(*days);
  return out;
}

BuiltinKeyInput BuiltinKeyInput::of(const BuiltinKeyRequest& request) {
  VELTO_PRE(!request.machine.empty() && !request.folders.empty(), "a machine and folders");
  BuiltinKeyInput input;
  input.kind = std::string(rawValue(request.kind));
  input.machines = {request.machine};
  input.folders = request.folders;
  // The optional members are set only when they carry something, so an empty list of people stays
  // unset rather than being passed as an empty list.
  if (!request.people.empty()) input.people = request.people;
  if (request.signedIn) input.signedIn = true;
  if (request.days) {
    // Days of a request built by hand may be any number: the seconds stop at the largest
    // that can be written rather than overflow.
    std::int64_t seconds = 0;
    // 30 days become 2592000 seconds. The builtin returns true when the product does not fit; as
    // the factor is positive, the sign of the days tells which end of the range was passed.
    if (__builtin_mul_overflow(*request.days, kSecondsADay, &seconds)) {
      seconds = *request.days < 0 ? std::numeric_limits<std::int64_t>::min()
                                  : std::numeric_limits<std::int64_t>::max();
    }
    input.ttlSeconds = seconds;
  }
  return input;
}

}  // namespace velto
