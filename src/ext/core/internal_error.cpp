// SPDX-License-Identifier: MIT
#include "core/internal_error.hpp"

namespace korb {

// Always throws and never returns, as its [[noreturn]] declaration requires.
void internal_error(std::string message) { throw InternalError(std::move(message)); }

void index_out_of_bounds(std::size_t index, std::size_t length) {
  // For example: "index out of bounds: the len is 3 but the index is 5".
  internal_error("index out of bounds: the len is " + std::to_string(length) +
                 " but the index is " + std::to_string(index));
}

}  // namespace korb
