// The strict reading of the keys area's answers: one object's members by their exact names,
// each of the JSON kind its field needs, lists cut to a bound before their elements are
// read. Every failure is a DecodingError with the standard kinds and texts of the stored
// forms, so the tool road turns it into the unreadable VeltoError. Internal to client/keys.
//
// Not for the lenient readers (local reports, folders, notes), which never fail.
#ifndef VELTO_CLIENT_KEYS_INTERNAL_ANSWER_READER_H_
#define VELTO_CLIENT_KEYS_INTERNAL_ANSWER_READER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto::keys_internal {

// Pushes a key or index on a decoding path for the length of a scope.
class PathScope {
 public:
  template <typename Step>
  PathScope(StoredPath& path, Step step) : path_(path) {
    path_.push(step);
  }
  ~PathScope() { path_.pop(); }
  PathScope(const PathScope&) = delete;
  PathScope& operator=(const PathScope&) = delete;

 private:
  StoredPath& path_;
};

// Reads the members of one answer object. Refers to the value and the path, which must
// outlive it. Required members fail when missing (keyNotFound) or null (valueNotFound);
// optional ones give none when missing or null; a member of another kind fails
// (typeMismatch).
class AnswerReader {
 public:
  // Throws DecodingError (typeMismatch) when `value` is not an object.
  AnswerReader(const JSONValue& value, StoredPath& path) : path_(path) {
    object_ = value.object();
    if (object_ == nullptr) (void)decodeStored<std::map<std::string, JSONValue>>(value, path);
  }

  // The member under `key` as T, through T's stored form.
  template <typename T>
  [[nodiscard]] T required(std::string_view key) const {
    const JSONValue& member = present(key);
    PathScope step(path_, key);
    return decodeStored<T>(member, path_);
  }

  // The member under `key` as T; none when missing or null.
  template <typename T>
  [[nodiscard]] std::optional<T> optional(std::string_view key) const {
    const JSONValue* member = object_->find(key);
    if (member == nullptr || member->isNull()) return std::nullopt;
    PathScope step(path_, key);
    return decodeStored<T>(*member, path_);
  }

  // The first `max` elements of the list under `key`, each read as T; elements past the
  // bound are never read.
  template <typename T>
  [[nodiscard]] std::vector<T> list(std::string_view key, std::size_t max) const {
    (void)present(key);
    return *optionalList<T>(key, max);
  }

  // As list(), none when the member is missing or null.
  template <typename T>
  [[nodiscard]] std::optional<std::vector<T>> optionalList(std::string_view key,
                                                           std::size_t max) const {
    const JSONValue* member = object_->find(key);
    if (member == nullptr || member->isNull()) return std::nullopt;
    PathScope step(path_, key);
    const auto* items = member->array();
    if (items == nullptr) (void)decodeStored<std::vector<JSONValue>>(*member, path_);
    std::vector<T> out;
    const std::size_t count = items->size() < max ? items->size() : max;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      PathScope element(path_, i);
      out.push_back(decodeStored<T>((*items)[i], path_));
    }
    return out;
  }

  // The member under `key` as it stands (null included); absent when missing.
  [[nodiscard]] JSONValueRef member(std::string_view key) const { return object_->find(key); }

  // Throws DataCorrupted for `key` with `description`.
  [[noreturn]] void corrupted(std::string_view key, std::string description) const {
    path_.fail(DecodingError::Kind::dataCorrupted, key, std::move(description));
  }

  [[nodiscard]] StoredPath& path() const noexcept { return path_; }

 private:
  // The member under `key`; fails when it is missing (keyNotFound) or null (valueNotFound).
  const JSONValue& present(std::string_view key) const {
    const JSONValue* member = object_->find(key);
    if (member == nullptr) {
      path_.fail(DecodingError::Kind::keyNotFound,
                 "No value associated with key \"" + std::string(key) + "\".");
    }
    if (member->isNull()) {
      PathScope step(path_, key);
      path_.fail(DecodingError::Kind::valueNotFound, "Expected a value but found null instead.");
    }
    return *member;
  }

  const JSONValue::Object* object_ = nullptr;
  StoredPath& path_;
};

// The bounds the keys area puts on lists read from answers that name none of their own.
inline constexpr std::size_t kListBound = 1000;
inline constexpr std::size_t kWordsBound = 200;

}  // namespace velto::keys_internal

#endif  // VELTO_CLIENT_KEYS_INTERNAL_ANSWER_READER_H_
