// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace korb {

/// Holds the error message of a failed operation.
struct Error {
  std::string message;
};

/// Returns an Error holding the given message, for `return unexpected(...)`.
inline Error unexpected(std::string message) { return Error{std::move(message)}; }

/// Lets the members of `C` alone call a constructor that takes it: a factory returning a Result
/// builds its class in place in the result through such a constructor, which is public to the
/// result yet closed to everyone else.
template <class C>
class FactoryKey {
  friend C;
  FactoryKey() = default;
};

/// Holds either a value or the message of an expected failure (bad input, no convergence).
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : data_(std::in_place_index<1>, std::move(error)) {}
  /// Builds the value in its place from `args` (no move of a finished value).
  template <class... Args>
  explicit Result(std::in_place_t, Args&&... args)
      : data_(std::in_place_index<0>, std::forward<Args>(args)...) {}

  bool has_value() const { return data_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return std::get<0>(data_); }
  const T& value() const& { return std::get<0>(data_); }
  T&& value() && { return std::get<0>(std::move(data_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const std::string& error() const { return std::get<1>(data_).message; }

 private:
  std::variant<T, Error> data_;
};

/// A Result without a value: success or an error message.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error.message)), failed_(true) {}

  bool has_value() const { return !failed_; }
  explicit operator bool() const { return has_value(); }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
  bool failed_ = false;
};

}  // namespace korb
