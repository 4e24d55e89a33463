// SPDX-License-Identifier: MIT
#pragma once

namespace korb {

/// Combines lambdas into one visitor for std::visit.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Clang before 17 deduces no aggregate template arguments without a guide.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace korb
