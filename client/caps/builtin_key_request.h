// BuiltinKeyRequest: the form through which the person makes a built-in key on one of their
// machines and sends it to others as a link: a folder key (access to the folders named on
// that machine) or a shell key (a shell on that machine). The form's texts are checked as
// typed and give a request or the one message to show; BuiltinKeyInput is what
// velto_builtin_cap is sent.
//
// Not the call that makes the key (BuiltinKeysAPI::make, builtin_keys_api.h).
#ifndef VELTO_CLIENT_CAPS_BUILTIN_KEY_REQUEST_H_
#define VELTO_CLIENT_CAPS_BUILTIN_KEY_REQUEST_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "client/caps/builtin_key_form.h"
#include "client/caps/builtin_key_kind.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// A checked request for a built-in key. A value; equality member by member; safe to share
// between threads.
//
// What making it grants, for the host to confirm with the person first: the kind's access
// (any folder the person names, "/" and drive roots included, or a whole shell) on
// `machine`, to the `people` named and, for a folder key with `signedIn`, to anyone signed in
// to Velto who has the link; with no `days` the key has no end date.
struct BuiltinKeyRequest {
  // The outcome of reading the form (below).
  struct Read;

  // The most folders and people, and the longest folder path and address, in characters.
  static constexpr std::size_t maxFolders = 100;
  static constexpr std::size_t maxFolderPath = 1024;
  static constexpr std::size_t maxPeople = 50;
  static constexpr std::size_t maxAddress = 254;
  // The longest a key may last, in days.
  static constexpr std::int64_t maxDays = 3650;

  BuiltinKeyKind kind{BuiltinKeyKind::folder};
  // The machine, as the form gave it; never empty.
  std::string machine{};
  // 1 to 100 absolute paths, each at most 1,024 characters, in the order typed.
  std::vector<std::string> folders{};
  // 0 to 50 e-mail addresses, in the order typed.
  std::vector<std::string> people{};
  // Anyone signed in who has the link may use the key; only ever true for a folder key.
  bool signedIn{false};
  // 1 to 3,650 days; none for no end date.
  std::optional<std::int64_t> days{};

  // The identity: the kind's raw value, the machine, the folders joined with a line feed,
  // the people joined with ",", "true" or "false", and the days in decimal (empty when
  // none), joined with "|".
  [[nodiscard]] std::string id() const;

  // Reads the form as typed (every member required): `kind`, `machine` (none when not
  // chosen), `folders` and `people` (a path and an address per line), `signedIn` and `days`
  // (empty for no end date). Gives the
  // request, or the first problem's message, in this order: "Choose the machine." (none or
  // empty; not trimmed); "Name at least one folder, an absolute path." and "Name at most 100
  // folders."; "\"<path>\" isn't an absolute path." (a path begins with "/" or a drive
  // letter, ":" and "\" or "/"); "A folder's path is too long."; "Name at most 50 people.";
  // "\"<address>\" isn't an email."; with no people, a shell key "Name who it is for, by
  // email." and a folder key without `signedIn` "Name who it is for, by email, or let anyone
  // signed in with its link."; "Days are a number from 1 to 3650, or empty.". `signedIn`
  // holds only for a folder key. Pure; never throws.
  //   read({.kind = BuiltinKeyKind::shell, .machine = "mac", .folders = "/srv", .people = "",
  //         .signedIn = true, .days = ""}) -> wrong, "Name who it is for, by email."
  [[nodiscard]] static Read read(const BuiltinKeyForm& form);

  // The lines of `text` (split at each line feed), each trimmed of white space and newlines,
  // without the empty ones; repeated lines are kept.
  [[nodiscard]] static std::vector<std::string> lines(std::string_view text);

  friend bool operator==(const BuiltinKeyRequest&, const BuiltinKeyRequest&) = default;
};

// The outcome of reading the form: the request, or a message for the person. Equal when the
// same case with equal values.
struct BuiltinKeyRequest::Read {
  struct Wrong {
    std::string message{};
    friend bool operator==(const Wrong&, const Wrong&) = default;
  };

  std::variant<BuiltinKeyRequest, Wrong> outcome{Wrong{}};

  [[nodiscard]] static Read ok(BuiltinKeyRequest request) { return {std::move(request)}; }
  [[nodiscard]] static Read wrong(std::string message) { return {Wrong{std::move(message)}}; }

  // The request when the form read, else nullptr.
  [[nodiscard]] const BuiltinKeyRequest* request() const& noexcept {
    return std::get_if<BuiltinKeyRequest>(&outcome);
  }
  const BuiltinKeyRequest* request() const&& = delete;  // would dangle
  // The message to show when it did not, else nullptr.
  [[nodiscard]] const std::string* message() const& noexcept {
    const auto* wrong = std::get_if<Wrong>(&outcome);
    return wrong != nullptr ? &wrong->message : nullptr;
  }
  const std::string* message() const&& = delete;  // would dangle

  friend bool operator==(const Read&, const Read&) = default;
};

// The input of velto_builtin_cap: "kind", "machines" (the one machine), "folders", and only
// when they say something, "people" (not empty), "signedIn" (true) and "ttlSeconds" (the
// days times 86,400).
struct BuiltinKeyInput {
  std::string kind{};
  std::vector<std::string> machines{};
  std::vector<std::string> folders{};
  std::optional<std::vector<std::string>> people{};
  std::optional<bool> signedIn{};
  std::optional<std::int64_t> ttlSeconds{};

  // The input for `request`. Rule "a machine and folders" (a machine that is not empty and
  // at least one folder), reported and the input made all the same.
  [[nodiscard]] static BuiltinKeyInput of(const BuiltinKeyRequest& request);

  friend bool operator==(const BuiltinKeyInput&, const BuiltinKeyInput&) = default;
};
VELTO_STORED_FIELDS(BuiltinKeyInput, kind, machines, folders, people, signedIn, ttlSeconds)

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_BUILTIN_KEY_REQUEST_H_
