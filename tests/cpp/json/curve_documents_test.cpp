// SPDX-License-Identifier: MIT
// Documents of node sets, interpolation schemes and node curves.
#include "json/documents/curve_documents.hpp"

#include <gtest/gtest.h>

#include <string>

#include "autodiff/dual.hpp"
#include "json/json_test_support.hpp"

namespace korb::json {
namespace {

using test::expect_messages;
using test::MessageCase;
using test::outcome;
using test::quote;
using test::read_ok;

using curves::DiscountCurve;
using curves::Interpolator;
using curves::LineCurve;
using curves::NodeCurveFields;
using curves::Nodes;

// Tests the JSON documents of node sets, interpolation schemes, and the two node curve types,
// DiscountCurve and LineCurve, whose documents have the same shape. Curves are built from
// NodeCurveFields with from_fields, written with to_json, and read back through read_ok.
// expect_same_curve then compares them field by field, using real node values and only the variant
// index of the interpolator. kEur is the exact text expected for eur_fields. The message tables
// pin the error text and column for malformed input, including checks that run only after the
// whole curve has been read.
constexpr const char* kEur =
    R"({"nodes":{"2024-01-01":1.0,"2025-01-01":0.95},"interpolator":"log_linear",)"
    R"("convention":"Act360","modifier":"ModifiedFollowing","calendar":null,"id":"eur"})";

Date d(int y, int m, int day) { return Date::from_ymd(y, m, day); }

// Only nodes, interpolator and id are set here. Act360, ModifiedFollowing and the null calendar in
// kEur therefore come from the defaults of NodeCurveFields.
NodeCurveFields eur_fields() {
  NodeCurveFields f;
  f.nodes = Nodes({d(2024, 1, 1), d(2025, 1, 1)}, std::vector<double>{1.0, 0.95});
  f.interpolator = curves::LogLinear{};
  f.id = "eur";
  return f;
}

// The real parts are taken so that double nodes and Dual nodes compare as plain numbers.
std::vector<double> reals(const Nodes& nodes) {
  std::vector<double> out;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    out.push_back(autodiff::real(nodes.get_value_at_index(i)));
  return out;
}

// Interpolators are compared only by which alternative they hold, not by their parameters or
// tables.
void expect_same_curve(const NodeCurveFields& a, const NodeCurveFields& b) {
  EXPECT_EQ(a.nodes.dates(), b.nodes.dates());
  EXPECT_EQ(reals(a.nodes), reals(b.nodes));
  EXPECT_EQ(a.interpolator.index(), b.interpolator.index());
  EXPECT_EQ(a.convention, b.convention);
  EXPECT_EQ(a.modifier, b.modifier);
  EXPECT_EQ(a.calendar, b.calendar);
  EXPECT_EQ(a.id, b.id);
}

TEST(NodeCurveDocument, WritesAndReadsEveryForm) {
  const NodeCurveFields eur = eur_fields();
  // Both curve types write byte-identical text for the same fields.
  EXPECT_EQ(to_json(DiscountCurve::from_fields(eur).value()), kEur);
  EXPECT_EQ(to_json(LineCurve::from_fields(eur_fields()).value()), kEur);
  // The second form reorders the keys, writes 1 as an integer and omits the calendar key. The
  // third is the six-element array form in field order. All three must read to the same fields.
  const std::string forms[] = {
      kEur,
      R"({"id":"eur","modifier":"ModifiedFollowing","convention":"Act360",)"
      R"("interpolator":"log_linear","nodes":{"2024-01-01":1,"2025-01-01":0.95}})",
      R"([{"2024-01-01":1.0,"2025-01-01":0.95},"log_linear","Act360","ModifiedFollowing",null,"eur"])",
  };
  for (const std::string& text : forms) {
    SCOPED_TRACE(text);
    expect_same_curve(read_ok<DiscountCurve>(text).fields(), eur);
    expect_same_curve(read_ok<LineCurve>(text).fields(), eur);
  }

  // A calendar, a first discount factor other than 1 and other enum values are kept as written.
  NodeCurveFields other = eur_fields();
  // The first discount factor is 0.99, so reading must not force the first node to 1.
  other.nodes = Nodes({d(2024, 1, 1), d(2024, 7, 1)}, std::vector<double>{0.99, 0.97});
  other.interpolator = curves::FlatBackward{};
  other.convention = calendar::DayCountConvention::Act365_25;
  other.modifier = calendar::Adjuster::Preceding;
  // new_named is dereferenced directly, so this test assumes the "tgt" calendar is known.
  other.calendar = *calendar::BusinessCalendar::new_named("tgt");
  // The quotes and the tab in the id check that string escaping survives a round trip.
  other.id = "a \"quoted\"\tid";
  const DiscountCurve back =
      read_ok<DiscountCurve>(to_json(DiscountCurve::from_fields(other).value()));
  expect_same_curve(back.fields(), other);
  EXPECT_EQ(to_json(back), to_json(DiscountCurve::from_fields(other).value()));
}

TEST(NodeCurveDocument, DualNodesAreWrittenAsTheirRealParts) {
  NodeCurveFields f = eur_fields();
  const auto vars = autodiff::VarSet::from_names({"eur0", "eur1"});
  // Each Dual carries a gradient over the variables eur0 and eur1 with one of its two entries set
  // to 1.0.
  f.nodes = Nodes({d(2024, 1, 1), d(2025, 1, 1)},
                  std::vector<Dual>{Dual{vars, {1.0, 0.0}, 1.0}, Dual{vars, {0.0, 1.0}, 0.95}});
  // The gradients are dropped on writing, so the text equals kEur. The read nodes are then checked
  // to have kind 0.
  EXPECT_EQ(to_json(DiscountCurve::from_fields(f).value()), kEur);
  EXPECT_EQ(read_ok<DiscountCurve>(to_json(DiscountCurve::from_fields(f).value())).nodes().kind(),
            0u);
}

TEST(NodesDocument, KeepsTheDocumentOrder) {
  // A repeated date keeps its first position but takes the later value, 0.95. Dates are not
  // sorted, so 2025 stays before 2024. Reading Nodes alone accepts this, while a curve document
  // refuses unsorted or empty nodes.
  const Nodes nodes = read_ok<Nodes>(R"({"2025-01-01":0.9,"2024-01-01":1.0,"2025-01-01":0.95})");
  EXPECT_EQ(nodes.dates(), (std::vector<Date>{d(2025, 1, 1), d(2024, 1, 1)}));
  EXPECT_EQ(reals(nodes), (std::vector<double>{0.95, 1.0}));
  // An empty map reads and writes as {}.
  EXPECT_EQ(to_json(read_ok<Nodes>("{}")), "{}");
}

TEST(InterpolatorDocument, NamesAndMessages) {
  // Each scheme name round-trips as a quoted string, and interpolator_name returns the same name.
  for (const char* name :
       {"log_linear", "linear", "linear_zero_rate", "flat_forward", "flat_backward",
        "natural_cubic", "log_cubic", "hermite", "monotone_cubic", "convex_monotone"}) {
    SCOPED_TRACE(name);
    const std::string text = quote(name);
    EXPECT_EQ(to_json(read_ok<Interpolator>(text)), text);
    EXPECT_EQ(curves::interpolator_name(read_ok<Interpolator>(text)), name);
  }
  // A document names every scheme but the spline, which it writes as an object.
  const std::string names =
      ". Use: 'log_linear', 'linear', 'linear_zero_rate', 'flat_forward', 'flat_backward', "
      "'natural_cubic', 'log_cubic', 'hermite', 'monotone_cubic', 'convex_monotone'";
  // Names are matched case sensitively, and "spline" is not accepted as a string. null, an array,
  // or a spline object with an unknown end condition or without log_transform fails as the
  // untagged enum as a whole. Syntax errors keep their own message, and 128 nested brackets reach
  // the depth limit at column 128.
  const MessageCase cases[] = {
      {R"("spline")", "Unknown interpolator: spline" + names + " at line 1 column 8"},
      {R"("LOG_LINEAR")", "Unknown interpolator: LOG_LINEAR" + names + " at line 1 column 12"},
      {"null",
       "data did not match any variant of untagged enum InterpolatorRepr at line 1 column 4"},
      {R"(["log_linear"])",
       "data did not match any variant of untagged enum InterpolatorRepr at line 1 column 14"},
      {R"({"type":"spline","endpoint":"not_a_knot","local_interp":"linear","log_transform":true})",
       "data did not match any variant of untagged enum InterpolatorRepr at line 1 column 86"},
      {R"({"type":"spline","endpoint":"Natural","local_interp":"linear"})",
       "data did not match any variant of untagged enum InterpolatorRepr at line 1 column 62"},
      // Syntax errors inside the value keep their own message and place.
      {R"({"type":"spline",})", "trailing comma at line 1 column 18"},
      {"[1,[2,{\"a\":tru}]]", "expected ident at line 1 column 15"},
      {std::string(128, '[') + std::string(128, ']'),
       "recursion limit exceeded at line 1 column 128"},
  };
  expect_messages<Interpolator>(cases);
}

// The fallback index follows the order of the names list above: log_linear is 0 and flat_forward
// is 3.
TEST(InterpolatorDocument, Spline) {
  struct Case {
    const char* text;
    bool log;
    std::size_t fallback;
    curves::SplineEndpoint endpoint;
  };
  // The second case shows that the type text is not checked, an empty string being accepted, and
  // that unknown keys such as x are ignored. The third and fourth cases show that a cubic fallback
  // or an unknown name becomes log_linear, index 0.
  const Case cases[] = {
      {R"({"type":"spline","endpoint":"NotAKnot","local_interp":"log_linear","log_transform":true})",
       true, 0, curves::SplineEndpoint::NotAKnot},
      // Any type text, the object form of the end condition, unknown keys, other fallbacks.
      {R"({"x":[1],"log_transform":false,"local_interp":"flat_forward","type":"",)"
       R"("endpoint":{"Natural":null}})",
       false, 3, curves::SplineEndpoint::Natural},
      {R"({"type":"spline","endpoint":"Natural","local_interp":"natural_cubic","log_transform":false})",
       false, 0, curves::SplineEndpoint::Natural},
      {R"({"type":"spline","endpoint":"Natural","local_interp":"nonsense","log_transform":false})",
       false, 0, curves::SplineEndpoint::Natural},
  };
  const char* written[] = {
      R"({"type":"spline","endpoint":"NotAKnot","local_interp":"log_linear","log_transform":true})",
      R"({"type":"spline","endpoint":"Natural","local_interp":"flat_forward","log_transform":false})",
      R"({"type":"spline","endpoint":"Natural","local_interp":"log_linear","log_transform":false})",
      R"({"type":"spline","endpoint":"Natural","local_interp":"log_linear","log_transform":false})",
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.text);
    const Interpolator read = read_ok<Interpolator>(c.text);
    ASSERT_TRUE(std::holds_alternative<curves::Spline>(read));
    const auto& spline = std::get<curves::Spline>(read);
    EXPECT_EQ(spline.log, c.log);
    ASSERT_TRUE(spline.fallback.has_value());
    EXPECT_EQ(spline.fallback->index(), c.fallback);
    EXPECT_EQ(spline.spline.endpoint, c.endpoint);
    // A spline read from a document has order 4 and no knots. Its tables are filled only by a
    // later rebuild from the nodes.
    EXPECT_EQ(spline.spline.k, 4u);
    EXPECT_TRUE(spline.spline.t.empty());
    // The written array shows each case rewritten in canonical key order with its resolved
    // fallback.
    EXPECT_EQ(to_json(read), written[i]);
  }
}

// The document holds only the scheme name, so reading must rebuild the tables from the nodes. Only
// then can the discount factor on 2025-06-15, between the third and fourth nodes, match the
// original exactly.
TEST(NodeCurveDocument, TablesAreRebuiltOnReading) {
  NodeCurveFields f = eur_fields();
  f.nodes = Nodes({d(2024, 1, 1), d(2024, 7, 1), d(2025, 1, 1), d(2026, 1, 1), d(2027, 1, 1)},
                  std::vector<double>{1.0, 0.98, 0.96, 0.93, 0.9});
  const Date between = d(2025, 6, 15);
  for (const char* scheme : {"natural_cubic", "log_cubic", "hermite", "monotone_cubic"}) {
    SCOPED_TRACE(scheme);
    NodeCurveFields g = f;
    // rebuild_interpolator fills the tables of a scheme read by name from the five nodes before
    // the curve is built.
    g.interpolator = curves::rebuild_interpolator(read_ok<Interpolator>(quote(scheme)), g.nodes);
    const DiscountCurve curve = DiscountCurve::from_fields(g).value();
    const DiscountCurve back = read_ok<DiscountCurve>(to_json(curve));
    EXPECT_EQ(autodiff::real(back.discount_factor(between)),
              autodiff::real(curve.discount_factor(between)));
  }
  // The LineCurve case uses a natural spline with a flat_forward fallback and no log transform.
  f.interpolator = curves::build_spline(f.nodes, std::nullopt, curves::SplineEndpoint::Natural,
                                        curves::FlatForward{}, false);
  const LineCurve line = LineCurve::from_fields(f).value();
  const LineCurve back = read_ok<LineCurve>(to_json(line));
  EXPECT_EQ(autodiff::real(back.discount_factor(between)),
            autodiff::real(line.discount_factor(between)));
}

TEST(NodeCurveDocument, Messages) {
  const std::string rest =
      R"("interpolator":"linear","convention":"Act360","modifier":"Following","id":"x"})";
  // Empty input is reported at column 0. A repeated date inside nodes is accepted, but a second
  // nodes key is refused at column 48, the end of that key.
  const MessageCase cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"null", "invalid type: null, expected struct DiscountCurve at line 1 column 4"},
      {R"({"nodes":{"2024-01-01":1.0}})", "missing field `interpolator` at line 1 column 28"},
      {R"({"nodes":[],)" + rest, "invalid type: sequence, expected a map at line 1 column 9"},
      {R"({"nodes":{"2024-01-01":null},)" + rest,
       "invalid type: null, expected float64 at line 1 column 27"},
      {R"({"nodes":{"24-1-1 x":1},)" + rest, "trailing input at line 1 column 20"},
      {R"({"nodes":{"2024-01-01":1,"2024-01-01":2},"nodes":{},)" + rest,
       "duplicate field `nodes` at line 1 column 48"},
      {R"({"modifier":"following"})",
       "unknown variant `following`, expected one of `Actual`, `Following`, "
       "`ModifiedFollowing`, `Preceding`, `ModifiedPreceding` at line 1 column 23"},
      {R"([{"2024-01-01":1.0},"linear","Act360","Following",null])",
       "invalid length 5, expected struct DiscountCurve with 6 elements at line 1 column 55"},
      {R"({"interpolator":"spline"})",
       "Unknown interpolator: spline. Use: 'log_linear', 'linear', 'linear_zero_rate', "
       "'flat_forward', 'flat_backward', 'natural_cubic', 'log_cubic', 'hermite', "
       "'monotone_cubic', 'convex_monotone' at line 1 column 24"},
      // The curve's own object counts towards the depth of the values read.
      {R"({"interpolator":)" + std::string(127, '[') + std::string(127, ']') + "}",
       "recursion limit exceeded at line 1 column 143"},
      // Nodes that no curve query could search.
      {R"({"nodes":{},)" + rest,
       "invalid length 0, expected at least one node at line 1 column 11"},
      {R"({"nodes":{"2024-01-01":1.0},"interpolator":"natural_cubic","convention":"Act360",)"
       R"("modifier":"Following","id":"x"})",
       "invalid length 1, expected at least 2 nodes for the interpolator natural_cubic at line 1 "
       "column 113"},
      {R"({"nodes":{"2024-01-01":1.0},"interpolator":)"
       R"({"type":"spline","endpoint":"Natural","local_interp":"linear","log_transform":true},)"
       R"("convention":"Act360","modifier":"Following","id":"x"})",
       "invalid length 1, expected at least 2 nodes for the interpolator spline at line 1 "
       "column 181"},
      {R"({"nodes":{"2025-01-01":0.9,"2024-01-01":1.0},)" + rest,
       "invalid value: node date 2024-01-01 after 2025-01-01, expected node dates in ascending "
       "order at line 1 column 44"},
  };
  expect_messages<DiscountCurve>(cases);
  // A one-element array is refused with the LineCurve name in the message.
  EXPECT_EQ(outcome<LineCurve>(R"([{"2024-01-01":1.0}])"),
            "invalid length 1, expected struct LineCurve with 6 elements at line 1 column 20");
}

}  // namespace
}  // namespace korb::json
