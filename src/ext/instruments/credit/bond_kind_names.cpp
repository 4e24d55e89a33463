// SPDX-License-Identifier: MIT
// The names of the bond variants: aliases, canonical names and the message.

#include "core/option_table.hpp"
#include "instruments/credit/bond_kind.hpp"

namespace korb::instruments::credit {
namespace {

// The canonical names, which a miss lists.
const OptionTable<BondKind> kCanonical{Normalise::Exact,
                                       {{"fixed_rate_bond", BondKind::FixedRate},
                                        {"bill", BondKind::Bill},
                                        {"float_rate_note", BondKind::FloatRateNote},
                                        {"zero_coupon_bond", BondKind::ZeroCoupon},
                                        {"step_up_bond", BondKind::StepUp},
                                        {"amortizing_bond", BondKind::Amortizing},
                                        {"pik_bond", BondKind::PIK},
                                        {"sub_period_frn", BondKind::SubPeriodFRN},
                                        {"capped_floored", BondKind::CappedFloored}},
                                       "",
                                       ""};

// After lower-casing without blanks, "_" or "-". "zerocoupon" names a bill; only
// "zerocouponbond" names the zero-coupon bond.
const OptionTable<BondKind> kKinds{Normalise::LowerDropSeparators,
                                   {{"fixed", BondKind::FixedRate},
                                    {"fixedratebond", BondKind::FixedRate},
                                    {"bill", BondKind::Bill},
                                    {"zerocoupon", BondKind::Bill},
                                    {"frn", BondKind::FloatRateNote},
                                    {"float", BondKind::FloatRateNote},
                                    {"floatratenote", BondKind::FloatRateNote},
                                    {"zerocouponbond", BondKind::ZeroCoupon},
                                    {"stepup", BondKind::StepUp},
                                    {"stepupbond", BondKind::StepUp},
                                    {"amortizing", BondKind::Amortizing},
                                    {"amortizingbond", BondKind::Amortizing},
                                    {"pik", BondKind::PIK},
                                    {"pikbond", BondKind::PIK},
                                    {"subperiod", BondKind::SubPeriodFRN},
                                    {"subperiodfrn", BondKind::SubPeriodFRN},
                                    {"subperiodfloatratenote", BondKind::SubPeriodFRN},
                                    {"cappedfrn", BondKind::CappedFloored},
                                    {"cappedfloored", BondKind::CappedFloored},
                                    {"cappedfloatratenote", BondKind::CappedFloored}},
                                   "Unknown bond variant: '",
                                   "'",
                                   listed_names(kCanonical)};

}  // namespace

// Looks the text up in kKinds, which first lower-cases it and drops blanks, '_' and '-'. So
// "Zero-Coupon" becomes "zerocoupon" and yields Bill, while "zero_coupon_bond" becomes
// "zerocouponbond" and yields ZeroCoupon. A miss reports the text between "Unknown bond variant:
// '" and "'", followed by the names from listed_names(kCanonical). kCanonical is defined above
// kKinds in this file, so it is initialised first and must stay there.
Result<BondKind> parse_bond_kind(std::string_view text) { return parse_option(kKinds, text); }

// Reads kCanonical rather than kKinds, which holds several aliases per kind (FixedRate under both
// "fixed" and "fixedratebond"), so each kind gets exactly one name. Every canonical name, once
// normalised, is a key of kKinds for the same kind: "step_up_bond" becomes "stepupbond" and parses
// back to StepUp.
std::string_view to_string(BondKind kind) { return option_name(kCanonical, kind); }

// Builds the list from kCanonical with the same call that fed kKinds its miss message. So the nine
// names come in table order, "fixed_rate_bond" first and "capped_floored" last, and no alias
// appears among them.
std::vector<std::string_view> bond_kind_names() { return listed_names(kCanonical); }

}  // namespace korb::instruments::credit
