// Boxed<T>: an optional value held on the heap. For large members of records that are
// read by the thousand (a message of a conversation page) and are mostly absent: an absent
// member costs one pointer, not the size of its record, so a page of records stays small
// and cheap to build, move and free.
//
// It reads like std::optional (has_value, *, ->, value, value_or, emplace, reset,
// made from and assigned a value, anything the value is made from, an optional or
// std::nullopt) and compares by value, also with anything the value compares with. Copies are
// deep; moves take the box. Not for small members: std::optional keeps those inline, with
// no allocation.
#ifndef VELTO_CLIENT_CORE_BOXED_H_
#define VELTO_CLIENT_CORE_BOXED_H_

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

namespace velto {

template <typename T>
class Boxed {
  // What the converting constructor, assignment and comparison take: not a Boxed, an
  // optional, std::nullopt or T itself, which have their own. Checked first in their
  // constraints, so that comparing two values never asks about the comparison itself.
  template <typename U>
  static constexpr bool kIsOther =
      !std::is_same_v<std::remove_cvref_t<U>, Boxed> &&
      !std::is_same_v<std::remove_cvref_t<U>, T> &&
      !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> &&
      !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
      !std::is_same_v<std::remove_cvref_t<U>, std::in_place_t>;

 public:
  using value_type = T;

  Boxed() noexcept = default;
  Boxed(std::nullopt_t) noexcept {}  // NOLINT: reads like an optional
  Boxed(T value)                     // NOLINT: reads like an optional
      : value_(new T(std::move(value))) {}
  Boxed(std::optional<T> value)  // NOLINT: reads like an optional
      : value_(value ? new T(std::move(*value)) : nullptr) {}
  // From anything T is made from, as std::optional<T> is: implicit where the conversion to T
  // is ("text" for a Boxed<std::string>).
  template <typename U>
    requires(kIsOther<U>) && std::is_constructible_v<T, U&&>
  explicit(!std::is_convertible_v<U&&, T>) Boxed(U&& value)  // NOLINT: reads like an optional
      : value_(new T(std::forward<U>(value))) {}

  Boxed(const Boxed& other) : value_(other.value_ ? new T(*other.value_) : nullptr) {}
  Boxed(Boxed&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  Boxed& operator=(const Boxed& other) {
    if (this != &other) {
      T* copy = other.value_ ? new T(*other.value_) : nullptr;
      delete std::exchange(value_, copy);
    }
    return *this;
  }
  Boxed& operator=(Boxed&& other) noexcept {
    if (this != &other) delete std::exchange(value_, std::exchange(other.value_, nullptr));
    return *this;
  }
  Boxed& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }
  Boxed& operator=(T value) {
    emplace(std::move(value));
    return *this;
  }
  Boxed& operator=(std::optional<T> value) {
    if (value) {
      emplace(std::move(*value));
    } else {
      reset();
    }
    return *this;
  }
  template <typename U>
    requires(kIsOther<U>) && std::is_constructible_v<T, U&&> && std::is_assignable_v<T&, U&&>
  Boxed& operator=(U&& value) {
    if (value_) {
      *value_ = std::forward<U>(value);
    } else {
      value_ = new T(std::forward<U>(value));
    }
    return *this;
  }
  ~Boxed() { delete value_; }

  [[nodiscard]] bool has_value() const noexcept { return value_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }

  // The value, which must be there. From a box about to go, the value itself (moved out), so
  // that no reference into the box outlives it; a const one about to go has none.
  [[nodiscard]] T& operator*() & noexcept { return *value_; }
  [[nodiscard]] const T& operator*() const& noexcept { return *value_; }
  [[nodiscard]] T operator*() && { return std::move(*value_); }
  const T& operator*() const&& = delete;  // would dangle
  [[nodiscard]] T* operator->() & noexcept { return value_; }
  [[nodiscard]] const T* operator->() const& noexcept { return value_; }
  const T* operator->() const&& = delete;  // would dangle

  // The value; throws std::bad_optional_access when there is none. From a box about to go,
  // the value itself (moved out), as operator* gives it.
  [[nodiscard]] const T& value() const& {
    if (!value_) throw std::bad_optional_access();
    return *value_;
  }
  [[nodiscard]] T& value() & {
    if (!value_) throw std::bad_optional_access();
    return *value_;
  }
  [[nodiscard]] T value() && {
    if (!value_) throw std::bad_optional_access();
    return std::move(*value_);
  }
  const T& value() const&& = delete;  // would dangle
  template <typename U>
  [[nodiscard]] T value_or(U&& fallback) const {
    return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
  }

  // A copy as a std::optional.
  [[nodiscard]] std::optional<T> optional() const {
    return value_ ? std::optional<T>(*value_) : std::nullopt;
  }
  // As a std::optional, where one is wanted: a copy, or from a Boxed about to go, its value
  // moved out.
  operator std::optional<T>() const& { return optional(); }  // NOLINT: reads like an optional
  operator std::optional<T>() && {                           // NOLINT: reads like an optional
    return value_ ? std::optional<T>(std::move(*value_)) : std::nullopt;
  }

  template <typename... Args>
  T& emplace(Args&&... args) & {
    if (value_) {
      *value_ = T(std::forward<Args>(args)...);
    } else {
      value_ = new T(std::forward<Args>(args)...);
    }
    return *value_;
  }
  void reset() noexcept { delete std::exchange(value_, nullptr); }

  friend bool operator==(const Boxed& a, const Boxed& b) {
    if (!a.value_ || !b.value_) return !a.value_ && !b.value_;
    return *a.value_ == *b.value_;
  }
  friend bool operator==(const Boxed& a, std::nullopt_t) noexcept { return !a.value_; }
  friend bool operator==(const Boxed& a, const T& b) { return a.value_ && *a.value_ == b; }
  // Against anything the value compares with, as std::optional<T> compares.
  template <typename U>
    requires(kIsOther<U>) && requires(const T& value, const U& other) {
      { value == other } -> std::convertible_to<bool>;
    }
  friend bool operator==(const Boxed& a, const U& b) {
    return a.value_ && *a.value_ == b;
  }
  friend bool operator==(const Boxed& a, const std::optional<T>& b) {
    if (!a.value_ || !b) return !a.value_ && !b;
    return *a.value_ == *b;
  }

 private:
  // Owned: a plain pointer rather than std::unique_ptr, whose header (with <ostream>) every
  // record header holding a Boxed would otherwise carry.
  T* value_ = nullptr;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_BOXED_H_
