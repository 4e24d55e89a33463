// SPDX-License-Identifier: MIT
#include "json/documents/solver_documents.hpp"

namespace korb::json {
namespace {

// Declared here, after `Codec<solver::Solver>`, since "pre_solvers" nests the solver's own form.
constexpr auto solver_layout() {
  using solver::Solver;
  return record(
      "Solver", required("curves", &Solver::curves), required("instruments", &Solver::instruments),
      required("weights", &Solver::weights), required("func_tol", &Solver::func_tol),
      required("grad_tol", &Solver::grad_tol), required("max_iter", &Solver::max_iter),
      defaulted("algorithm", &Solver::algorithm), required("pre_solvers", &Solver::pre_solvers),
      optional("fx_rates", &Solver::fx_rates));
}

}  // namespace

void Codec<solver::Solver>::write(Writer& w, const solver::Solver& v) {
  write_record(w, v, solver_layout());
}

// A solver's document nests its deepest entry (an instrument, its legs, their periods and
// calendars) some 11 containers deep, and each level of pre-solvers adds two (the list and the
// solver): the limit on pre-solvers keeps every solver's document readable, with room to spare
// for deeper entries.
constexpr int kDeepestEntry = 11;
static_assert(2 * static_cast<int>(solver::kMaxPreSolverDepth) + 2 * kDeepestEntry <=
              Reader::kMaxDepth);

// Every curve read, at every depth of the pre-solvers, has its derived state rebuilt by the
// curve's own reader; what is left is to refuse tolerances below 0, pre-solvers that hold too many
// solvers or nest too deep, and weights of the wrong count or below 0. Each pre-solver was checked
// when it was read, so a document that nests too many is refused as soon as one of its solvers
// holds too many.
Status Codec<solver::Solver>::read(Reader& r, solver::Solver& v) {
  static constexpr auto layout = solver_layout();
  if (auto s = read_checked(r, v, layout); !s) return s;
  if (auto tolerances = solver::check_tolerances(v); !tolerances)
    return r.error(tolerances.error());
  if (auto nested = solver::check_nesting(v); !nested) return r.error(nested.error());
  // No weights at all stands for a unit weight per instrument, as a solver built without
  // weights writes them.
  if (!v.weights.empty()) {
    if (auto w = solver::check_weights(v.weights, v.instruments.size()); !w)
      return r.error(w.error());
  }
  return {};
}

}  // namespace korb::json
