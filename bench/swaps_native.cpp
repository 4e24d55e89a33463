// Annual fixed-for-overnight swaps of 1 to 30 years on a 35-node log-linear discount curve: npv on
// float nodes, npv and par rate on Dual nodes of one 35-variable set, and npv on Dual2 nodes of
// that set, by the closed form over stretches of constant rate and by the literal walk (one
// Dual2 daily rate per business day), per swap and per business day of the float legs.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "cashflows/rfr_rate.hpp"
#include "instruments/instrument.hpp"
#include "instruments/rates/swap_legs.hpp"
#include "marketcurves/node_curves.hpp"

using namespace korb;
using korb::bench::Clock;

using korb::bench::keep;
using korb::bench::ns_per_call;

namespace {

// A curve that answers every query of `inner` but offers no stretches of constant rate, so that
// the overnight rates take the literal walk.
class DailyOnly final : public curves::CurveQuery {
 public:
  explicit DailyOnly(const curves::CurveQuery& inner) : inner_(inner) {}
  Number discount_factor(Date d) const override { return inner_.discount_factor(d); }
  Number zero_rate(Date a, Date b) const override { return inner_.zero_rate(a, b); }
  Number forward_rate(Date a, Date b) const override { return inner_.forward_rate(a, b); }
  std::optional<Date> first_date() const override { return inner_.first_date(); }
  std::unique_ptr<curves::CurveQuery> clone() const override {
    return std::make_unique<DailyOnly>(inner_);
  }

 private:
  const curves::CurveQuery& inner_;
};

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::atoi(argv[1]) : 5;
  // "float" as the second argument times the float npv alone, for a profiler.
  const bool float_only = argc > 2 && std::string(argv[2]) == "float";
  constexpr int kNodes = 35;
  const Date d0 = Date::from_ymd(2025, 1, 2);
  std::vector<Date> dates{d0};
  for (int m : {3, 6, 9}) dates.push_back(d0.add_days(static_cast<int32_t>(30.44 * m)));
  for (int y = 1; y <= 31; ++y) dates.push_back(Date::from_ymd(2025 + y, 1, 2));
  std::vector<double> dfs;
  for (std::size_t i = 0; i < dates.size(); ++i)
    dfs.push_back(std::exp(-(0.03 + 0.0004 * static_cast<double>(i)) *
                           static_cast<double>(days_between(d0, dates[i])) / 360.0));

  curves::NodeCurveFields f;
  f.nodes = curves::Nodes(dates, dfs);
  f.interpolator = curves::LogLinear{};
  f.convention = calendar::DayCountConvention::Act360;
  curves::DiscountCurve float_curve = curves::DiscountCurve::from_fields(f).value();

  std::vector<std::string> names;
  for (int i = 0; i < kNodes; ++i) names.push_back("n" + std::to_string(i));
  const autodiff::VarsPtr vars = autodiff::VarSet::from_distinct(names);
  std::vector<Dual> duals;
  for (int i = 0; i < kNodes; ++i) {
    std::vector<double> g(kNodes, 0.0);
    g[static_cast<std::size_t>(i)] = 1.0;
    duals.push_back(Dual{vars, g, dfs[static_cast<std::size_t>(i)]});
  }
  f.nodes = curves::Nodes(dates, duals);
  curves::DiscountCurve dual_curve = curves::DiscountCurve::from_fields(f).value();
  std::vector<Dual2> duals2;
  for (const Dual& d : duals)
    duals2.push_back(Dual2{vars, d.dual, std::vector<double>(kNodes * kNodes, 0.0), d.real});
  f.nodes = curves::Nodes(dates, duals2);
  curves::DiscountCurve dual2_curve = curves::DiscountCurve::from_fields(f).value();
  const DailyOnly dual2_daily(dual2_curve);

  std::vector<instruments::Instrument> swaps;
  std::size_t days = 0;
  const auto cal = calendar::BusinessCalendar::weekends_only();
  for (int y = 1; y <= 30; ++y) {
    instruments::rates::SwapTerms t;
    t.effective = Date::from_ymd(2025, 1, 6);
    t.termination = Date::from_ymd(2025 + y, 1, 6);
    t.fixed_rate = 3.5;
    instruments::rates::SwapLegs legs = instruments::rates::build_swap_legs(t).value();
    for (Date d = t.effective; d < legs.float_leg.periods.back().end; d = d.add_days(1))
      days += cal.is_business_day(d) ? 1 : 0;
    swaps.push_back(instruments::rates::InterestRateSwap{
        std::move(legs.fixed_leg), std::move(legs.float_leg), {}, {}, {}});
  }
  const double n = static_cast<double>(swaps.size());
  const double per_day = static_cast<double>(days) / n;
  std::printf("%zu swaps of 1 to 30 years, %.0f business days per swap on average\n", swaps.size(),
              per_day);

  auto run = [&](const char* label, auto price, int r) {
    const double ns = ns_per_call(
        [&] {
          for (const auto& s : swaps) {
            Number v = price(s);
            keep(v);
          }
        },
        r);
    std::printf("  %-34s %9.1f us/swap  %6.1f ns/day\n", label, ns / n / 1e3, ns / n / per_day);
    return ns;
  };
  const instruments::PricingCurves fc{float_curve, float_curve};
  const instruments::PricingCurves dc{dual_curve, dual_curve};
  const double t_float = run(
      "npv, float nodes", [&](const auto& s) { return instruments::npv(s, fc); }, reps * 4);
  if (float_only) return 0;
  const double t_dual = run(
      "npv, Dual nodes", [&](const auto& s) { return instruments::npv(s, dc); }, reps);
  run(
      "par rate, Dual nodes", [&](const auto& s) { return instruments::rate(s, dc); }, reps);
  std::printf("  Dual npv / float npv %.2f\n", t_dual / t_float);
  const instruments::PricingCurves d2c{dual2_curve, dual2_curve};
  const instruments::PricingCurves d2l{dual2_daily, dual2_daily};
  const double t_dual2 = run(
      "npv, Dual2 nodes", [&](const auto& s) { return instruments::npv(s, d2c); }, reps);
  const double t_dual2_literal = run(
      "npv, Dual2 nodes, literal walk", [&](const auto& s) { return instruments::npv(s, d2l); }, 1);
  std::printf("  Dual2 npv: literal walk / closed form %.1fx\n", t_dual2_literal / t_dual2);
  return 0;
}
