// SPDX-License-Identifier: MIT
// The names of the day-count conventions: aliases, canonical names and messages.

#include "calendar/day_count.hpp"
#include "core/option_table.hpp"

namespace korb::calendar {
namespace {

using Forms = std::vector<std::pair<std::string_view, DayCountConvention>>;

// Lower case without blanks, "_" or "-" ("/" and "." stay, so "act/360" is not an alias); the
// canonical name of each convention comes first.
const Forms kArgumentForms{{"act360", DayCountConvention::Act360},
                           {"act365f", DayCountConvention::Act365F},
                           {"act365.25", DayCountConvention::Act365_25},
                           {"act364", DayCountConvention::Act364},
                           {"actactisda", DayCountConvention::ActActISDA},
                           {"30/360", DayCountConvention::Thirty360},
                           {"30e/360", DayCountConvention::ThirtyE360},
                           {"30e/360isda", DayCountConvention::ThirtyE360ISDA},
                           {"bus252", DayCountConvention::Bus252},
                           {"one", DayCountConvention::One},
                           {"actual360", DayCountConvention::Act360},
                           {"act365fixed", DayCountConvention::Act365F},
                           {"actual365fixed", DayCountConvention::Act365F},
                           {"act36525", DayCountConvention::Act365_25},
                           {"actual364", DayCountConvention::Act364},
                           {"actact", DayCountConvention::ActActISDA},
                           {"actualactual", DayCountConvention::ActActISDA},
                           {"30360", DayCountConvention::Thirty360},
                           {"thirty360", DayCountConvention::Thirty360},
                           {"30e360", DayCountConvention::ThirtyE360},
                           {"thirtye360", DayCountConvention::ThirtyE360},
                           {"30e360isda", DayCountConvention::ThirtyE360ISDA},
                           {"bus/252", DayCountConvention::Bus252},
                           {"1", DayCountConvention::One},
                           {"1/1", DayCountConvention::One}};

// The aliases only the calendar functions and stored documents accept.
const Forms kMoreForms{{"actualactualactual", DayCountConvention::ActActISDA},
                       {"thirtye360isda", DayCountConvention::ThirtyE360ISDA},
                       {"business252", DayCountConvention::Bus252}};

// A miss lists the canonical names only.
constexpr std::string_view kUnknown = "Unknown day count convention: '";

// Holds every alias, the argument forms followed by the three extra ones. Input is lower-cased
// with blanks, "_" and "-" dropped before matching, so "ACT_360" finds "act360". A miss is wrapped
// between `kUnknown` and the closing quote.
const OptionTable<DayCountConvention> kAll{Normalise::LowerDropSeparators,
                                           join_forms(kArgumentForms, kMoreForms), kUnknown, "'"};
// Holds only the argument forms. Because `day_count_names` lists from this table, a miss under
// either table can list the same ten canonical names.
const OptionTable<DayCountConvention> kArguments{Normalise::LowerDropSeparators, kArgumentForms,
                                                 kUnknown, "'"};

}  // namespace

// The alias set decides what matches. For example, "business252" parses under All but is a miss
// under Arguments.
Result<DayCountConvention> parse_day_count(std::string_view text, DayCountAliases aliases) {
  return parse_option(aliases == DayCountAliases::All ? kAll : kArguments, text);
}

// Looked up in the full table, whose first form for each convention is its canonical name, so
// Act365F gives "act365f" whichever alias was parsed.
std::string_view to_string(DayCountConvention convention) { return option_name(kAll, convention); }

// The canonical names come from the argument table, the ones `parse_day_count` lists on a miss.
std::vector<std::string_view> day_count_names() { return listed_names(kArguments); }

// The JSON tags, in document order.
constexpr JsonTag<DayCountConvention> kDayCountConventionTags[] = {
    {DayCountConvention::Act360, "Act360"},
    {DayCountConvention::Act365F, "Act365F"},
    {DayCountConvention::Act365_25, "Act365_25"},
    {DayCountConvention::Act364, "Act364"},
    {DayCountConvention::ActActISDA, "ActActISDA"},
    {DayCountConvention::Thirty360, "Thirty360"},
    {DayCountConvention::ThirtyE360, "ThirtyE360"},
    {DayCountConvention::ThirtyE360ISDA, "ThirtyE360ISDA"},
    {DayCountConvention::Bus252, "Bus252"},
    {DayCountConvention::One, "One"},
};

// The array has static storage, so the returned span stays valid; its order follows the enum
// declaration.
std::span<const JsonTag<DayCountConvention>> json_tags(EnumTags<DayCountConvention>) {
  return kDayCountConventionTags;
}

}  // namespace korb::calendar
