// SPDX-License-Identifier: MIT
// The names of the business-day adjusters: aliases, canonical names and messages.

#include "calendar/adjuster.hpp"
#include "core/option_table.hpp"

namespace korb::calendar {
namespace {

using Forms = std::vector<std::pair<std::string_view, Adjuster>>;

// Lower case; the canonical name of each adjuster comes first.
const Forms kCalendarForms{{"actual", Adjuster::Actual},
                           {"following", Adjuster::Following},
                           {"modified_following", Adjuster::ModifiedFollowing},
                           {"preceding", Adjuster::Preceding},
                           {"modified_preceding", Adjuster::ModifiedPreceding},
                           {"none", Adjuster::Actual},
                           {"fol", Adjuster::Following},
                           {"mf", Adjuster::ModifiedFollowing},
                           {"modfollowing", Adjuster::ModifiedFollowing},
                           {"mod_following", Adjuster::ModifiedFollowing},
                           {"pre", Adjuster::Preceding},
                           {"mp", Adjuster::ModifiedPreceding},
                           {"modpreceding", Adjuster::ModifiedPreceding},
                           {"mod_preceding", Adjuster::ModifiedPreceding}};

// The one-letter aliases of the instrument classes.
const Forms kInstrumentForms{{"f", Adjuster::Following}, {"p", Adjuster::Preceding}};

// A miss lists the canonical names only.
const OptionTable<Adjuster> kCalendar{Normalise::Lower, kCalendarForms, "Unknown adjuster: '", "'"};
const OptionTable<Adjuster> kInstruments{
    Normalise::Lower, join_forms(kCalendarForms, kInstrumentForms), "Unknown adjuster: '", "'"};

}  // namespace

Result<Adjuster> parse_adjuster(std::string_view text, AdjusterAliases aliases) {
  return parse_option(aliases == AdjusterAliases::Calendar ? kCalendar : kInstruments, text);
}

std::string_view to_string(Adjuster adjuster) { return option_name(kCalendar, adjuster); }

// The JSON tags, in document order.
constexpr JsonTag<Adjuster> kAdjusterTags[] = {
    {Adjuster::Actual, "Actual"},
    {Adjuster::Following, "Following"},
    {Adjuster::ModifiedFollowing, "ModifiedFollowing"},
    {Adjuster::Preceding, "Preceding"},
    {Adjuster::ModifiedPreceding, "ModifiedPreceding"},
};

std::span<const JsonTag<Adjuster>> json_tags(EnumTags<Adjuster>) { return kAdjusterTags; }

}  // namespace korb::calendar
