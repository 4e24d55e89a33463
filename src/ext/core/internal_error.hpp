// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <utility>

#include "core/result.hpp"

namespace korb {

/// The one exception type of conditions the library treats as fatal; reaches Python as the
/// module's internal-error exception.
class InternalError : public std::exception {
 public:
  explicit InternalError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

/// Throws InternalError with the given message.
[[noreturn]] void internal_error(std::string message);

/// Returns the value of a result that cannot fail for the caller's input, else throws the
/// internal error with its message.
template <class T>
T value_or_internal(Result<T> result) {
  if (!result) internal_error(result.error());
  return std::move(result).value();
}

/// Throws InternalError for an index at or past the length of a sequence.
[[noreturn]] void index_out_of_bounds(std::size_t index, std::size_t length);

/// Returns `index` when it lies below `length`, else throws the internal error.
inline std::size_t checked_index(std::size_t index, std::size_t length) {
  if (index >= length) index_out_of_bounds(index, length);
  return index;
}

}  // namespace korb
