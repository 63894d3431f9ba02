// The operations of Held<T> (client/core/held.h) that need T whole. Only the source of T
// includes this, after T's own header, and instantiates `template class Held<T>;` there.
#ifndef VELTO_CLIENT_CORE_INTERNAL_HELD_MEMBERS_H_
#define VELTO_CLIENT_CORE_INTERNAL_HELD_MEMBERS_H_

#include <utility>

#include "client/core/held.h"

namespace velto {

template <typename T>
Held<T>::Held(const T& value) : value_(new T(value)) {}

template <typename T>
Held<T>::Held(T&& value) : value_(new T(std::move(value))) {}

template <typename T>
Held<T>::Held(const Held& other) : value_(new T(*other.value_)) {}

template <typename T>
Held<T>::Held(Held&& other) : value_(new T(*other.value_)) {}

template <typename T>
Held<T>& Held<T>::operator=(const Held& other) {
  if (this != &other) *value_ = *other.value_;
  return *this;
}

template <typename T>
Held<T>& Held<T>::operator=(Held&& other) {
  return *this = static_cast<const Held&>(other);
}

template <typename T>
Held<T>::~Held() {
  delete value_;
}

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_INTERNAL_HELD_MEMBERS_H_
