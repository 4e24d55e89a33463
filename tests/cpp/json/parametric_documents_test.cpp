// SPDX-License-Identifier: MIT
// Documents of the Nelson-Siegel, Svensson and Smith-Wilson curves.
#include "json/documents/parametric_documents.hpp"

#include <gtest/gtest.h>

#include <cmath>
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
using curves::NelsonSiegel;
using curves::NelsonSiegelSvensson;
using curves::SmithWilson;

// Base date shared by every curve in these tests; each document writes it as "2024-01-01".
const Date kBase = Date::from_ymd(2024, 1, 1);

/// Returns the real part of a Number that must be a plain float.
double plain(const Number& x) {
  // Index 0 is the plain-float alternative of Number, so a value that reads back as either dual
  // kind fails here before its real part is compared.
  EXPECT_EQ(x.index(), 0u);
  return autodiff::real(x);
}

// Canonical Nelson-Siegel writing: keys in field order, tau written with a decimal point as 2.0,
// and the convention as a bare variant name.
constexpr const char* kNs =
    R"({"beta0":0.04,"beta1":-0.02,"beta2":0.02,"tau":2.0,"convention":"Act365F",)"
    R"("base_date":"2024-01-01","id":"ns"})";
// Canonical Svensson writing, with beta3, tau1 and tau2 after the three shared betas and the
// convention written as "Act360".
constexpr const char* kNss =
    R"({"beta0":0.04,"beta1":-0.02,"beta2":0.02,"beta3":0.01,"tau1":2.0,"tau2":5.0,)"
    R"("convention":"Act360","base_date":"2024-01-01","id":"nss"})";

TEST(NelsonSiegelDocument, WritesRealPartsAndReadsEveryForm) {
  // Fields of both dual kinds (which `build` refuses) are written as their real parts too.
  const NelsonSiegel ns =
      NelsonSiegel::from_fields({Dual::variable("b0", 0.04), Dual2::variable("b1", -0.02), 0.02,
                                 2.0, DayCountConvention::Act365F, kBase, "ns"})
          .value();
  // The b0 and b1 variables are written as their real parts, 0.04 and -0.02, with no derivative
  // information in the text.
  EXPECT_EQ(to_json(ns), kNs);
  // Three inputs that must all read alike: the canonical text; a reversed object with integer tau,
  // an unpadded date, the convention as a tagged object with null, and an unknown key "x"; and the
  // seven-element array in field order.
  const std::string forms[] = {
      kNs,
      R"({"id":"ns","base_date":"2024-1-1","convention":{"Act365F":null},"tau":2,"beta2":0.02,)"
      R"("x":[{}],"beta1":-0.02,"beta0":0.04})",
      R"([0.04,-0.02,0.02,2,"Act365F","2024-01-01","ns"])",
  };
  for (const std::string& text : forms) {
    SCOPED_TRACE(text);
    const NelsonSiegel back = read_ok<NelsonSiegel>(text);
    EXPECT_EQ(plain(back.beta0()), 0.04);
    EXPECT_EQ(plain(back.beta1()), -0.02);
    EXPECT_EQ(plain(back.beta2()), 0.02);
    EXPECT_EQ(plain(back.tau()), 2.0);
    EXPECT_EQ(back.convention(), DayCountConvention::Act365F);
    EXPECT_EQ(back.base_date(), kBase);
    EXPECT_EQ(back.id(), "ns");
    // Whatever form was read, writing it again gives the canonical text.
    EXPECT_EQ(to_json(back), kNs);
  }
}

TEST(NelsonSiegelSvenssonDocument, WritesAndReadsEveryField) {
  const NelsonSiegelSvensson nss =
      NelsonSiegelSvensson::build({0.04, -0.02, 0.02, Dual::variable("b3", 0.01), 2.0, 5.0,
                                   DayCountConvention::Act360, kBase, "nss"})
          .value();
  // beta3, built from a Dual variable, is written as its real part 0.01.
  EXPECT_EQ(to_json(nss), kNss);
  // The nine-element array form, in the same field order as the object keys.
  const std::string array = R"([0.04,-0.02,0.02,0.01,2.0,5.0,"Act360","2024-01-01","nss"])";
  for (const std::string& text : {std::string(kNss), array}) {
    SCOPED_TRACE(text);
    const NelsonSiegelSvensson back = read_ok<NelsonSiegelSvensson>(text);
    EXPECT_EQ(plain(back.beta3()), 0.01);
    EXPECT_EQ(plain(back.tau1()), 2.0);
    EXPECT_EQ(plain(back.tau2()), 5.0);
    EXPECT_EQ(to_json(back), kNss);
  }
}

TEST(SmithWilsonDocument, KeepsTheFittedStateWithoutRefitting) {
  // Market points at 366, 1827 and 3653 days after the base, with ufr 0.042 and alpha 0.1, fitted
  // once by build.
  const SmithWilson sw =
      SmithWilson::build({kBase.add_days(366), kBase.add_days(1827), kBase.add_days(3653)},
                         {0.03, 0.032, 0.035},
                         {0.042, 0.1, DayCountConvention::Act365F, kBase, "sw"})
          .value();
  const std::string text = to_json(sw);
  // Maturities are stored as Act365F year fractions, so 366 days gives 366/365 =
  // 1.0027397260273974.
  EXPECT_TRUE(text.starts_with(R"({"ufr":0.042,"alpha":0.1,"maturities":[1.0027397260273974,)"))
      << text;
  EXPECT_TRUE(text.ends_with(R"(],"convention":"Act365F","base_date":"2024-01-01","id":"sw"})"))
      << text;
  // The fitted zeta weights are written right after the maturities array.
  EXPECT_NE(text.find(R"(],"zeta":[)"), std::string::npos);
  const SmithWilson back = read_ok<SmithWilson>(text);
  // Bit for bit: every float reads back as the value written.
  EXPECT_EQ(back.maturities(), sw.maturities());
  EXPECT_EQ(back.zeta(), sw.zeta());
  EXPECT_EQ(back.ufr(), sw.ufr());
  EXPECT_EQ(back.alpha(), sw.alpha());
  // Dates before the base (-5), at it, at exact maturities and past the last one (20000) must all
  // give identical discount factors, so the stored zeta alone reproduces the fitted curve.
  for (int days : {-5, 0, 100, 366, 2000, 3653, 20000}) {
    SCOPED_TRACE(days);
    EXPECT_EQ(plain(back.discount_factor(kBase.add_days(days))),
              plain(sw.discount_factor(kBase.add_days(days))));
  }
  // Writing the read curve yields the same text, character for character.
  EXPECT_EQ(to_json(back), text);
}

// A document is refused where the builder refuses its parameters (the transforms rebuild the
// curve through the builder); it is read without refitting, whatever its day count.
TEST(ParametricDocuments, ReadWithTheBuildersTests) {
  // The error is placed at column 98, the closing brace, after the whole object has been read.
  const MessageCase ns_cases[] = {
      {R"({"beta0":0.04,"beta1":0,"beta2":0,"tau":0,"convention":"Act365F",)"
       R"("base_date":"2024-01-01","id":""})",
       "tau must be positive, got 0 at line 1 column 98"},
  };
  expect_messages<NelsonSiegel>(ns_cases);
  const MessageCase nss_cases[] = {
      {R"([0.04,0,0,0,-1,-2,"Act365F","2024-01-01",""])",
       "tau1 must be positive at line 1 column 44"},
      {R"([0.04,0,0,0,1,-2,"Act365F","2024-01-01",""])",
       "tau2 must be positive at line 1 column 43"},
  };
  expect_messages<NelsonSiegelSvensson>(nss_cases);
  const MessageCase sw_cases[] = {
      {R"([0.042,-0.5,[1.0],[0.25],"Bus252","2024-01-01",""])",
       "alpha must be positive at line 1 column 50"},
      {R"({"ufr":0.042,"alpha":0.1,"maturities":[],"zeta":[],"convention":"Act365F",)"
       R"("base_date":"2024-01-01","id":""})",
       "Must provide at least one market point at line 1 column 107"},
      // Every query takes a year fraction without a calendar, as the fit refuses bus252.
      {R"([0.042,0.1,[1.0],[0.25],"Bus252","2024-01-01",""])",
       "convention 'bus252' needs a calendar, which SmithWilson does not pass to its year "
       "fractions at line 1 column 49"},
  };
  expect_messages<SmithWilson>(sw_cases);
  // An Act360 document is accepted, and zeta comes back exactly as written rather than refitted.
  const SmithWilson sw =
      read_ok<SmithWilson>(R"([0.042,0.1,[1.0],[0.25],"Act360","2024-01-01",""])");
  EXPECT_EQ(sw.zeta(), std::vector<double>{0.25});
  EXPECT_EQ(sw.convention(), DayCountConvention::Act360);
}

TEST(ParametricDocuments, Messages) {
  // Shared closing fields appended to the Smith-Wilson object cases below.
  const std::string sw_tail = R"(,"convention":"Act365F","base_date":"2024-01-01","id":""})";
  const MessageCase ns_cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"null", "invalid type: null, expected struct NelsonSiegel at line 1 column 4"},
      // A Svensson document lacks only the Nelson-Siegel `tau`.
      {kNss, "missing field `tau` at line 1 column 134"},
      {R"({"beta0":null})", "invalid type: null, expected float64 at line 1 column 13"},
      {R"({"beta0":"0.04"})",
       "invalid type: string \"0.04\", expected float64 at line 1 column 15"},
      {R"([0.04,-0.02,0.02,2.0,"Act365F","2024-01-01"])",
       "invalid length 6, expected struct NelsonSiegel with 7 elements at line 1 column 44"},
      {R"([0.04,-0.02,0.02,2.0,"Act365F","2024-01-01","",1])",
       "trailing characters at line 1 column 48"},
      {R"({"base_date":"2024-02-30"})", "input is out of range at line 1 column 25"},
  };
  expect_messages<NelsonSiegel>(ns_cases);
  const MessageCase nss_cases[] = {
      {kNs, "missing field `beta3` at line 1 column 109"},
      {R"([0.04,-0.02,0.02,0.01,2.0,5.0,"Act360","2024-01-01"])",
       "invalid length 8, expected struct NelsonSiegelSvensson with 9 elements at line 1 "
       "column 52"},
  };
  expect_messages<NelsonSiegelSvensson>(nss_cases);
  const MessageCase sw_cases[] = {
      {R"({"ufr":0.042,"alpha":0.1,"maturities":[1.0])" + sw_tail,
       "missing field `zeta` at line 1 column 100"},
      // Every maturity needs its weight, and every weight its maturity.
      {R"({"ufr":0.042,"alpha":0.1,"maturities":[1.0,2.0],"zeta":[0.5])" + sw_tail,
       "invalid length 1, expected one zeta for each of the 2 maturities at line 1 column 117"},
      {R"([0.042,0.1,[],[0.5],"Act365F","2024-01-01",""])",
       "invalid length 1, expected one zeta for each of the 0 maturities at line 1 column 46"},
      {R"({"ufr":0.042,"alpha":0.1,"maturities":[1.0,null],"zeta":[0.5,0.5])" + sw_tail,
       "invalid type: null, expected float64 at line 1 column 47"},
      {R"({"ufr":0.042,"alpha":0.1,"maturities":{},"zeta":[])" + sw_tail,
       "invalid type: map, expected a sequence at line 1 column 38"},
      {R"([0.042,0.1,[1.0],[0.5],"Act365F","2024-01-01"])",
       "invalid length 6, expected struct SmithWilson with 7 elements at line 1 column 46"},
  };
  expect_messages<SmithWilson>(sw_cases);
}

}  // namespace
}  // namespace korb::json
