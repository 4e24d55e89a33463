// SPDX-License-Identifier: MIT
// Documents of the credit curve and the FX-implied curve.
#include "json/documents/implied_documents.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autodiff/dual.hpp"
#include "json/json_test_support.hpp"

namespace korb::json {
namespace {

using test::expect_messages;
using test::MessageCase;
using test::read_ok;

using calendar::DayCountConvention;
using curves::CreditImpliedCurve;
using curves::DiscountCurve;
using curves::FXImpliedCurve;
using curves::FXImpliedCurveFields;
using curves::Nodes;

Date d(int y, int m, int day) { return Date::from_ymd(y, m, day); }

// The canonical text, with the Dual node values written as their real parts.
constexpr const char* kCredit =
    R"({"nodes":{"2025-01-01":0.02,"2026-01-01":0.03},"convention":"Act360",)"
    R"("recovery_rate":0.4,"id":"cr"})";

TEST(CreditCurveDocument, WritesRealPartsAndReadsEveryForm) {
  // The nodes hold Duals, so a curve read back must reproduce them as plain doubles.
  const CreditImpliedCurve curve =
      CreditImpliedCurve::build(
          {Nodes({d(2025, 1, 1), d(2026, 1, 1)},
                 std::vector<Dual>{Dual::variable("h0", 0.02), Dual::variable("h1", 0.03)}),
           DayCountConvention::Act360, 0.4, "cr"})
          .value();
  EXPECT_EQ(to_json(curve), kCredit);
  // The canonical text, the same object with its keys reversed and an unpadded date, and the array
  // form in declared field order.
  const std::string forms[] = {
      kCredit,
      R"({"id":"cr","recovery_rate":0.4,"convention":"Act360",)"
      R"("nodes":{"2025-1-1":0.02,"2026-01-01":0.03}})",
      R"([{"2025-01-01":0.02,"2026-01-01":0.03},"Act360",0.4,"cr"])",
  };
  for (const std::string& text : forms) {
    SCOPED_TRACE(text);
    const CreditImpliedCurve back = read_ok<CreditImpliedCurve>(text);
    // The read nodes must report kind 0, and survival probabilities of the read curve must be
    // plain doubles equal to the real parts of the original's.
    EXPECT_EQ(back.nodes().kind(), 0u);
    // Query dates on the first node, between the two nodes and past the last one.
    for (const Date q : {d(2025, 1, 1), d(2025, 8, 1), d(2030, 3, 3)}) {
      EXPECT_EQ(std::get<double>(back.survival_probability(q)),
                autodiff::real(curve.survival_probability(q)));
    }
    // Whatever form it came from, writing the read curve gives the canonical text again.
    EXPECT_EQ(to_json(back), kCredit);
  }
  // The recovery rate is stored, not tested.
  EXPECT_EQ(read_ok<CreditImpliedCurve>(R"([{"2025-01-01":0.02},"Act360",1.5,""])").recovery_rate(),
            1.5);
}

fx::FXRates eur_usd() {
  return fx::FXRates::from_quotes({{fx::FXPair::from_codes("eur", "usd"), 1.1}}, d(2025, 1, 1));
}

// Five-node discount curve whose spline interpolator is built over its nodes; a read must rebuild
// that spline to give equal values between nodes.
DiscountCurve spline_curve(std::vector<double> dfs, DayCountConvention convention) {
  curves::NodeCurveFields f;
  f.nodes = Nodes({d(2025, 1, 1), d(2025, 7, 1), d(2026, 1, 1), d(2027, 1, 1), d(2030, 1, 1)},
                  std::move(dfs));
  f.interpolator = curves::build_spline(f.nodes, std::nullopt, curves::SplineEndpoint::NotAKnot,
                                        curves::LogLinear{}, true);
  f.convention = convention;
  return DiscountCurve::from_fields(std::move(f)).value();
}

FXImpliedCurve fx_curve() {
  FXImpliedCurveFields c;
  c.cashflow_ccy = "USD";
  c.collateral_ccy = "eur";
  c.fx_rates = eur_usd();
  // Mixed-case settlement keys, inserted with usd first. The expected text writes them in key
  // order, "EUR" before "usd", because uppercase letters sort before lowercase ones.
  c.fx_settlements = {{"usd", d(2025, 1, 3)}, {"EUR", d(2025, 1, 3)}};
  c.collateral_curve = spline_curve({1.0, 0.99, 0.98, 0.96, 0.9}, DayCountConvention::Act360);
  c.cashflow_curve = spline_curve({1.0, 0.985, 0.97, 0.94, 0.86}, DayCountConvention::Act365F);
  c.id = "proxy";
  return FXImpliedCurve::from_fields(std::move(c)).value();
}

TEST(FXImpliedCurveDocument, WritesEveryPartAndRebuildsBothCurves) {
  const FXImpliedCurve curve = fx_curve();
  const std::string text = to_json(curve);
  // The nested rates and curves are expected as their own to_json texts, so this pins the key
  // order and the settlements map.
  EXPECT_EQ(text, R"({"cashflow_ccy":"USD","collateral_ccy":"eur","fx_rates":)" +
                      to_json(eur_usd()) +
                      R"(,"fx_settlements":{"EUR":"2025-01-03","usd":"2025-01-03"},)"
                      R"("collateral_curve":)" +
                      to_json(curve.collateral_curve()) + R"(,"cashflow_curve":)" +
                      to_json(curve.cashflow_curve()) + R"(,"id":"proxy"})");
  const FXImpliedCurve back = read_ok<FXImpliedCurve>(text);
  EXPECT_EQ(back.cashflow_ccy(), "USD");
  EXPECT_EQ(back.collateral_ccy(), "eur");
  EXPECT_EQ(back.fx_settlements(), curve.fx_settlements());
  EXPECT_EQ(back.id(), "proxy");
  // Between the nodes only the rebuilt spline tables give the values before writing.
  for (const Date q : {d(2025, 3, 1), d(2026, 6, 15), d(2028, 2, 29)}) {
    SCOPED_TRACE(q.to_string());
    EXPECT_EQ(autodiff::real(back.discount_factor(q)), autodiff::real(curve.discount_factor(q)));
    EXPECT_EQ(autodiff::real(back.zero_rate(d(2025, 2, 1), q)),
              autodiff::real(curve.zero_rate(d(2025, 2, 1), q)));
  }
  // Rewriting the curve read gives back the exact text.
  EXPECT_EQ(to_json(back), text);

  // The array form, settlements in another order, and no settlements at all.
  const std::string array =
      R"(["USD","eur",)" + to_json(eur_usd()) + R"(,{"usd":"2025-01-03","EUR":"2025-1-3"},)" +
      to_json(curve.collateral_curve()) + "," + to_json(curve.cashflow_curve()) + R"(,"proxy"])";
  EXPECT_EQ(to_json(read_ok<FXImpliedCurve>(array)), text);
  // Both currencies are usd and the settlements map is empty. This reads, and its discount factors
  // then equal the cashflow curve's.
  const std::string none = R"(["usd","usd",)" + to_json(eur_usd()) + ",{}," +
                           to_json(curve.collateral_curve()) + "," +
                           to_json(curve.cashflow_curve()) + R"(,""])";
  const FXImpliedCurve same = read_ok<FXImpliedCurve>(none);
  EXPECT_TRUE(same.fx_settlements().empty());
  EXPECT_EQ(std::get<double>(same.discount_factor(d(2026, 6, 15))),
            autodiff::real(curve.cashflow_curve().discount_factor(d(2026, 6, 15))));
}

TEST(ImpliedCurveDocuments, Messages) {
  // The node checks run when the nodes map closes. An empty map fails at column 11, right after
  // {}, and descending dates fail at 46, naming the pair out of order. The plain Curve record, by
  // contrast, keeps its dates unsorted. recovery_rate is required even when the other fields are
  // present.
  const MessageCase credit_cases[] = {
      {"null", "invalid type: null, expected struct CreditImpliedCurve at line 1 column 4"},
      {R"({"nodes":{"2025-01-01":0.02},"convention":"Act360","id":""})",
       "missing field `recovery_rate` at line 1 column 59"},
      {R"([{"2025-01-01":0.02},"Act360",0.4])",
       "invalid length 3, expected struct CreditImpliedCurve with 4 elements at line 1 column 34"},
      // Nodes that a survival probability could not walk in date order.
      {R"({"nodes":{},"convention":"Act360","recovery_rate":0.4,"id":""})",
       "invalid length 0, expected at least one node at line 1 column 11"},
      {R"({"nodes":{"2026-01-01":0.03,"2025-01-01":0.02},"convention":"Act360"})",
       "invalid value: node date 2025-01-01 after 2026-01-01, expected node dates in ascending "
       "order at line 1 column 46"},
      {R"({"nodes":{"2025-01-01":null}})",
       "invalid type: null, expected float64 at line 1 column 27"},
  };
  expect_messages<CreditImpliedCurve>(credit_cases);
  const std::string rates = to_json(eur_usd());
  // A minimal discount curve text, used for both curves of the FX cases.
  const std::string curve =
      R"({"nodes":{"2025-01-01":1.0,"2026-01-01":0.97},"interpolator":"log_linear",)"
      R"("convention":"Act360","modifier":"Following","calendar":null,"id":""})";
  const std::string no_settlements = R"({"cashflow_ccy":"usd","collateral_ccy":"eur","fx_rates":)" +
                                     rates + R"(,"collateral_curve":)" + curve +
                                     R"(,"cashflow_curve":)" + curve + R"(,"id":""})";
  const std::string six = R"(["usd","eur",)" + rates + ",{}," + curve + "," + curve + "]";
  // The missing-settlements error is raised at the closing brace, so its column is the whole
  // text's length. The same holds for the six-element array, which lacks the required id. The
  // nested curve applies the node checks as well, failing at column 29 after its empty nodes map.
  const MessageCase fx_cases[] = {
      {no_settlements,
       "missing field `fx_settlements` at line 1 column " + std::to_string(no_settlements.size())},
      {R"({"fx_settlements":null})", "invalid type: null, expected a map at line 1 column 22"},
      {R"({"fx_settlements":{"usd":20250103}})",
       "invalid type: integer `20250103`, expected a formatted date string at line 1 column 33"},
      {R"({"fx_rates":null})", "invalid type: null, expected struct FXRates at line 1 column 16"},
      {R"({"cashflow_curve":{"nodes":{},"interpolator":"linear"}})",
       "invalid length 0, expected at least one node at line 1 column 29"},
      {six, "invalid length 6, expected struct FXImpliedCurve with 7 elements at line 1 column " +
                std::to_string(six.size())},
  };
  expect_messages<FXImpliedCurve>(fx_cases);
}

}  // namespace
}  // namespace korb::json
