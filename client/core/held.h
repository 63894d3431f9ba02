// Held<T>: a member of type T that a light header can hold while it only declares T. The
// value lives on the heap, and Held's operations that need T whole (making, copying and
// freeing it) are compiled once, in T's own source, which includes
// client/core/internal/held_members.h and instantiates `template class Held<T>;`.
//
// For a record whose header must stay light and whose member's type brings heavy headers
// (ChatAPI's CoreClient, with <memory>, <filesystem> and <functional>). Not for members
// that are cheap to define: hold those by value.
#ifndef VELTO_CLIENT_CORE_HELD_H_
#define VELTO_CLIENT_CORE_HELD_H_

namespace velto {

// A value of T: made from a T, copied deeply, and read through * and -> like a pointer that
// is never null. A moved-from Held holds a copy of the value still (a move copies), so it
// stays usable. Thread safety and equality: those of T.
template <typename T>
class Held {
 public:
  Held(const T& value);  // NOLINT: stands for the T it holds
  Held(T&& value);       // NOLINT: stands for the T it holds
  Held(const Held& other);
  Held(Held&& other);
  Held& operator=(const Held& other);
  Held& operator=(Held&& other);
  ~Held();

  [[nodiscard]] T& operator*() noexcept { return *value_; }
  [[nodiscard]] const T& operator*() const noexcept { return *value_; }
  [[nodiscard]] T* operator->() noexcept { return value_; }
  [[nodiscard]] const T* operator->() const noexcept { return value_; }

 private:
  T* value_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_HELD_H_
