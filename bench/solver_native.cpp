// Calibration of a 35-node log-linear discount curve to 3 deposits and 32 par overnight swaps
// (1-30Y, 40Y, 50Y), the curve of bench_solver.py, without Python: one solve from default nodes
// (cold), one from the calibrated curve after a 1 bp change of one quote (warm), and one pass
// (every instrument priced on Dual nodes, Jacobian rows included) on its own, beside the same
// pass in plain Number arithmetic.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.hpp"
#include "instruments/instrument.hpp"
#include "instruments/rates/swap_legs.hpp"
#include "marketcurves/node_curves.hpp"
#include "solver/curve_ref.hpp"
#include "solver/solver.hpp"

using namespace korb;
using korb::bench::keep;
using korb::bench::ns_per_call;

namespace {

Date add_months(Date d, int m) {
  const int months = d.month() - 1 + m;
  return Date::from_ymd(d.year() + months / 12, months % 12 + 1, d.day());
}

// Modified following on a weekend-only calendar (no month end is reached from the 2nd).
Date adjusted(Date d) {
  const auto cal = calendar::BusinessCalendar::weekends_only();
  return cal.is_business_day(d) ? d : cal.next_business_day(d);
}

// A curve that answers through the Number forms of `inner` alone: its view without node terms.
class NumberForms final : public curves::CurveQuery {
 public:
  explicit NumberForms(const curves::CurveQuery& inner) : inner_(inner) {}
  Number discount_factor(Date d) const override { return inner_.discount_factor(d); }
  Number zero_rate(Date a, Date b) const override { return inner_.zero_rate(a, b); }
  Number forward_rate(Date a, Date b) const override { return inner_.forward_rate(a, b); }
  std::optional<Date> first_date() const override { return inner_.first_date(); }
  std::optional<curves::LogLinearView> log_linear_view() const override {
    const std::optional<curves::LogLinearView> view = inner_.log_linear_view();
    if (!view) return std::nullopt;
    return view->without_node_terms();
  }
  std::unique_ptr<curves::CurveQuery> clone() const override {
    return std::make_unique<NumberForms>(inner_);
  }

 private:
  const curves::CurveQuery& inner_;
};

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::atoi(argv[1]) : 20;
  const Date base = Date::from_ymd(2025, 1, 2);
  std::vector<int> years;
  for (int y = 1; y <= 30; ++y) years.push_back(y);
  years.push_back(40);
  years.push_back(50);

  std::vector<Date> nodes{base};
  std::vector<instruments::Instrument> insts;
  std::vector<double> targets;
  for (int m : {3, 6, 9}) {
    const Date end = add_months(base, m);
    nodes.push_back(adjusted(end));
    insts.push_back(instruments::rates::DepositInstrument{base, end});
    targets.push_back(0.0300 + 0.0005 * (m / 3 - 1));
  }
  for (int y : years) {
    const Date end = Date::from_ymd(base.year() + y, base.month(), base.day());
    nodes.push_back(adjusted(end));
    instruments::rates::SwapTerms t;
    t.effective = base;
    t.termination = end;
    instruments::rates::SwapLegs legs = instruments::rates::build_swap_legs(t).value();
    insts.push_back(instruments::rates::InterestRateSwap{
        std::move(legs.fixed_leg), std::move(legs.float_leg), {}, {}, {}});
    targets.push_back(3.15 + 0.03 * std::log(static_cast<double>(y)));
  }

  curves::NodeCurveFields f;
  f.nodes = curves::Nodes(nodes, std::vector<double>(nodes.size(), 1.0));
  f.interpolator = curves::LogLinear{};
  f.convention = calendar::DayCountConvention::Act360;
  f.id = "usd";
  const solver::CurveRef start{curves::DiscountCurve::from_fields(f).value()};

  auto make_solver = [&](const solver::CurveRef& curve, const std::vector<double>& quotes) {
    solver::Solver s;
    s.curves = {curve};
    for (std::size_t i = 0; i < insts.size(); ++i)
      s.instruments.push_back(solver::InstrumentEntry{insts[i], quotes[i], 0, {}, "", "USD"});
    return s;
  };

  solver::Solver cold = make_solver(start, targets);
  const solver::SolverResult r = cold.iterate();
  std::printf("%zu instruments, %zu nodes: %s after %llu passes\n", insts.size(), nodes.size(),
              r.status.c_str(), static_cast<unsigned long long>(r.iterations));
  const solver::CurveRef calibrated = cold.curves[0];
  std::vector<double> bumped = targets;
  bumped[20] += 0.01;
  solver::SolverResult warm_result = make_solver(calibrated, bumped).iterate();
  std::printf("warm start: %s after %llu passes\n", warm_result.status.c_str(),
              static_cast<unsigned long long>(warm_result.iterations));

  const double t_cold = ns_per_call(
      [&] {
        solver::Solver s = make_solver(start, targets);
        solver::SolverResult x = s.iterate();
        keep(x);
      },
      reps);
  const double t_warm = ns_per_call(
      [&] {
        solver::Solver s = make_solver(calibrated, bumped);
        solver::SolverResult x = s.iterate();
        keep(x);
      },
      reps);

  // One pass: Dual nodes written, every instrument priced.
  solver::Solver pass = make_solver(calibrated, bumped);
  const autodiff::VarsPtr vars = pass.build_var_names();
  const double t_nodes =
      ns_per_call([&] { solver::write_dual_nodes(pass.curves[0], vars, 0); }, reps * 10);
  const double t_pass = ns_per_call(
      [&] {
        for (const solver::InstrumentEntry& e : pass.instruments) {
          Number x = solver::entry_rate(e, pass.curves, nullptr);
          keep(x);
        }
      },
      reps * 10);
  // The same pass through the Number forms of the curve alone (no node terms): the rates'
  // gradients, which the node-by-node sums reproduce.
  const curves::CurveQuery& dual_curve = solver::as_query(pass.curves[0]);
  const NumberForms dense(dual_curve);
  double gap = 0.0;
  for (const solver::InstrumentEntry& e : pass.instruments) {
    const Number a =
        instruments::rate(e.instrument, instruments::PricingCurves{dual_curve, dual_curve});
    const Number b = instruments::rate(e.instrument, instruments::PricingCurves{dense, dense});
    const std::vector<double>& ga = std::get<Dual>(a).dual;
    const std::vector<double>& gb = std::get<Dual>(b).dual;
    double scale = 0.0, worst = 0.0;
    for (std::size_t i = 0; i < gb.size(); ++i) {
      scale = std::max(scale, std::abs(gb[i]));
      worst = std::max(worst, std::abs(ga[i] - gb[i]));
    }
    gap = std::max(gap, worst / scale);
  }
  const double t_dense = ns_per_call(
      [&] {
        for (const solver::InstrumentEntry& e : pass.instruments) {
          Number x = instruments::rate(e.instrument, instruments::PricingCurves{dense, dense});
          keep(x);
        }
      },
      reps * 10);
  std::printf("calibration, cold   %10.1f us\n", t_cold / 1e3);
  std::printf("calibration, warm   %10.1f us\n", t_warm / 1e3);
  // What the warm solve spends besides pricing its passes: setup, the steps' linear algebra and
  // the node writes.
  const double passes = static_cast<double>(warm_result.iterations);
  std::printf("warm solve less its passes' pricing %8.1f us (%.0f passes)\n",
              (t_warm - passes * t_pass) / 1e3, passes);
  std::printf("one pass: dual nodes written %8.1f us, instruments priced %8.1f us\n", t_nodes / 1e3,
              t_pass / 1e3);
  std::printf(
      "the same pass in Number arithmetic %8.1f us; Jacobian rows agree to %.1e of the row\n",
      t_dense / 1e3, gap);
  return 0;
}
