// AuthorityDocument and AuthorityMirrorRead: the mirror of the person's authorization state
// on the server (schemas, the policy set and its hash, the entities the policies apply to)
// that a caller keeps for a local policy engine, how one answer of the mirror route reads,
// and the stored form the caller keeps between runs.
//
// The document holds the person's access rules: whoever reads its stored form learns who may
// do what. Keep the stored form in a file only its owner can read (mode 0600, in a folder of
// mode 0700: client/core/private_files.h), and read it back with
// private_files::readOwnFile(file, AuthorityAPI::maximumBytes), so that a link, a FIFO or a
// device in its place, or a file past the bound, is refused at once.
//
// Not the fetch itself: AuthorityAPI::mirror (authority_mirror.cpp). The library keeps no
// mirror; the caller holds the document and passes it back.
#ifndef VELTO_CLIENT_ACCESS_AUTHORITY_DOCUMENT_H_
#define VELTO_CLIENT_ACCESS_AUTHORITY_DOCUMENT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "client/core/json_value.h"

namespace velto {

// Whether any byte of `text` lies outside 33 to 126: a space, a control character, DEL or
// any byte of a non-ASCII character. False for the empty text.
[[nodiscard]] bool hasNonPrintableASCII(std::string_view text);

// A complete mirror of the authorization state. A value; equality member by member; safe to
// share between threads. Copy cost: the three JSON texts (up to 16 MiB together).
struct AuthorityDocument {
  // The person, a UUID as received (any case).
  std::string person{};
  // Where the mirror stands: 1 to 1024 bytes, each from 33 to 126.
  std::string cursor{};
  // The hash of the policy set: 1 to 128 ASCII hexadecimal digits, either case.
  std::string policyHash{};
  // JSON arrays of {"name", "text"} objects, keys sorted; not empty.
  std::string schemas{};
  std::string policies{};
  // The JSON array of entity objects, as this client's writer writes it (keys sorted, "/"
  // not escaped); not empty.
  std::string entities{};

  // Whether `text` is a cursor: 1 to 1024 bytes, none outside 33 to 126.
  [[nodiscard]] static bool isCursor(std::string_view text);
  // Whether `text` is a policy hash: 1 to 128 bytes of 0-9, a-f, A-F.
  [[nodiscard]] static bool isPolicyHash(std::string_view text);

  // A copy at `cursor` (the cursor of an unchanged answer). Reports "a cursor the route gave"
  // when it is not a cursor, and returns the copy all the same.
  [[nodiscard]] AuthorityDocument moved(std::string cursor) const;

  // Whether `other` is a document of the same person, policy hash, schemas, policies and
  // entities (byte for byte); cursors are not compared. False for null.
  [[nodiscard]] bool sameAuthority(const AuthorityDocument* other) const;

  // What a local policy engine is given: {"schemas":…,"policies":…,"entities":…}.
  [[nodiscard]] std::string engineLoad() const;

  // The stored form for `account` on the server `origin`, one JSON object with no white
  // space. Reports "the account and server it was read for" when either is empty.
  [[nodiscard]] std::string stored(std::string_view account, std::string_view origin) const;

  // The document of a stored form written for `account` on `origin`; none when either is
  // empty, the form is larger than 16 MiB, is not a JSON object, was written for another
  // account or server, or does not read as a complete mirror (AuthorityAPI::maximumBytes is
  // the bound).
  [[nodiscard]] static std::optional<AuthorityDocument> restore(std::string_view stored,
                                                                std::string_view account,
                                                                std::string_view origin);

  // `text` as a JSON string literal written by the client's writer, quotes included. Reports
  // "one string literal" when the writer gives anything else; a writer failure is reported
  // and gives the empty literal.
  [[nodiscard]] static std::string jsonLiteral(std::string_view text);

  friend bool operator==(const AuthorityDocument&, const AuthorityDocument&) = default;
};

// One answer of the mirror route: a complete document, or word that the held one is still
// current at a new cursor. A value.
struct AuthorityMirrorRead {
  enum class Kind { document, unchanged };

  Kind kind = Kind::document;
  // The complete mirror, for `document`.
  std::optional<AuthorityDocument> document{};
  // The new cursor, for `unchanged`.
  std::string cursor{};

  [[nodiscard]] static AuthorityMirrorRead makeDocument(AuthorityDocument document) {
    return {Kind::document, std::move(document), {}};
  }
  [[nodiscard]] static AuthorityMirrorRead makeUnchanged(std::string cursor) {
    return {Kind::unchanged, std::nullopt, std::move(cursor)};
  }

  // Reads the answer object `answer`, with the document held (or null). Throws VeltoError
  // unreadable naming "authority mirror" for a bad version, policy hash, cursor, person or
  // entities; "authority mirror resume" for an unchanged answer without a held document of
  // the same policy hash and person; "authority mirror policy" for a bad policy list, or
  // none and no held document of the same hash to lend its lists; "authority mirror
  // entities" when the entities cannot be written.
  [[nodiscard]] static AuthorityMirrorRead read(const JSONValue& answer,
                                                const AuthorityDocument* holding);

  // The list under "schemas" or "policies": 1 to 200 entries, each an object with a "name"
  // text of 1 to 200 characters and a "text" text, written as compact JSON of exactly those
  // two members, keys sorted. Throws the unreadable failure "authority mirror policy".
  [[nodiscard]] static std::string policyList(JSONValueRef list);

  friend bool operator==(const AuthorityMirrorRead&, const AuthorityMirrorRead&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCESS_AUTHORITY_DOCUMENT_H_
