// SPDX-License-Identifier: MIT
// Documents of the credit default swap.
#include "json/documents/credit_documents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "calendar/schedule.hpp"

namespace korb::json {
namespace {

using instruments::credit::CreditDefaultSwap;

Date d(int y, int m, int day) { return Date::from_ymd(y, m, day); }

CreditDefaultSwap one_period_cds() {
  const auto schedule =
      calendar::Schedule::try_new(d(2025, 3, 20), d(2025, 6, 20), calendar::Frequency::Quarterly,
                                  calendar::BusinessCalendar::weekends_only(),
                                  calendar::Adjuster::ModifiedFollowing, std::nullopt, std::nullopt,
                                  std::nullopt, calendar::StubInference::ShortFront)
          .value();
  instruments::credit::CdsTerms t;
  t.notional = 2.5e6;
  t.fixed_rate = 62.5;
  t.currency = "eur";
  return instruments::credit::build_cds(schedule, t);
}

template <class T>
std::string outcome(std::string_view text) {
  const auto read = from_json<T>(text);
  return read ? "ok" : read.error();
}

TEST(CreditDefaultSwapDocument, WritesEveryCopyAndReadsItBack) {
  const CreditDefaultSwap cds = one_period_cds();
  const std::string text = to_json(cds);
  EXPECT_EQ(text,
            R"({"premium_leg":{"periods":[{"start":"2025-03-20","end":"2025-06-20",)"
            R"("payment":"2025-06-20","notional":2500000.0,"convention":"Act360",)"
            R"("premium_accrued":true,"fixed_rate":62.5,"recovery_rate":0.4}],)"
            R"("notional":2500000.0,"fixed_rate":62.5,"currency":"eur"},)"
            R"("protection_leg":{"periods":[{"start":"2025-03-20","end":"2025-06-20",)"
            R"("payment":"2025-06-20","notional":2500000.0,"convention":"Act360",)"
            R"("recovery_rate":0.4}],"notional":2500000.0,"recovery_rate":0.4,"currency":"eur"},)"
            R"("recovery_rate":0.4,"notional":2500000.0,"fixed_rate":62.5,"currency":"eur"})");
  const auto back = from_json<CreditDefaultSwap>(text);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, cds);
  EXPECT_EQ(to_json(*back), text);
}

TEST(CreditDefaultSwapDocument, Messages) {
  const std::string legs = R"({"periods":[],"notional":1.0,"fixed_rate":1.0,"currency":"USD"},)"
                           R"({"periods":[],"notional":1.0,"recovery_rate":0.4,"currency":"USD"})";
  struct Case {
    std::string text, message;
  } cases[] = {
      {"[" + legs + ",0.4,1.0,1.0,\"USD\"]", "ok"},
      {"[" + legs + ",0.4,1.0,1.0]",
       "invalid length 5, expected struct CreditDefaultSwap with 6 elements at line 1 column 144"},
      {R"({"recovery_rate":0.4})", "missing field `premium_leg` at line 1 column 21"},
      {R"([[[],1.0,1.0],{}])",
       "invalid length 3, expected struct CreditPremiumLeg with 4 elements at line 1 column 13"},
      {"[" + legs + ",null,1.0,1.0,\"USD\"]",
       "invalid type: null, expected float64 at line 1 column 136"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome<CreditDefaultSwap>(c.text), c.message);
  }
  // A non-finite number is written as null and then cannot be read back.
  CreditDefaultSwap cds = one_period_cds();
  cds.recovery_rate = std::numeric_limits<double>::quiet_NaN();
  const std::string text = to_json(cds);
  EXPECT_NE(text.find(R"("recovery_rate":null,"notional")"), std::string::npos);
  EXPECT_NE(outcome<CreditDefaultSwap>(text), "ok");
}

}  // namespace
}  // namespace korb::json
