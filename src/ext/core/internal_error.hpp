// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <exception>
#include <string>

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

/// Throws InternalError for an index at or past the length of a sequence.
[[noreturn]] void index_out_of_bounds(std::size_t index, std::size_t length);

/// Returns `index` when it lies below `length`, else throws the internal error.
inline std::size_t checked_index(std::size_t index, std::size_t length) {
  if (index >= length) index_out_of_bounds(index, length);
  return index;
}

}  // namespace korb
