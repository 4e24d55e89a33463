// SPDX-License-Identifier: MIT
// Small document types declared the way the library's documents are, for the tests and the
// fuzzer.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "json/enum.hpp"
#include "json/record.hpp"

namespace korb::json::samples {

enum class Modifier { Actual, Following, ModifiedFollowing, Preceding, ModifiedPreceding };

// Pairs each enumerator with its JSON text. json_tags below returns this table, and its
// EnumTags<Modifier> parameter only selects the overload for this enum.
constexpr JsonTag<Modifier> kModifierTags[] = {{Modifier::Actual, "Actual"},
                                               {Modifier::Following, "Following"},
                                               {Modifier::ModifiedFollowing, "ModifiedFollowing"},
                                               {Modifier::Preceding, "Preceding"},
                                               {Modifier::ModifiedPreceding, "ModifiedPreceding"}};
// The span views the constexpr array, which has static storage, so it stays valid for as long as
// the caller keeps it.
inline std::span<const JsonTag<Modifier>> json_tags(EnumTags<Modifier>) { return kModifierTags; }

enum class Convention { Act360, Act365F };

constexpr JsonTag<Convention> kConventionTags[] = {{Convention::Act360, "Act360"},
                                                   {Convention::Act365F, "Act365F"}};
inline std::span<const JsonTag<Convention>> json_tags(EnumTags<Convention>) {
  return kConventionTags;
}

enum class Endpoint { NotAKnot, Natural };

constexpr JsonTag<Endpoint> kEndpointTags[] = {{Endpoint::NotAKnot, "NotAKnot"},
                                               {Endpoint::Natural, "Natural"}};
inline std::span<const JsonTag<Endpoint>> json_tags(EnumTags<Endpoint>) { return kEndpointTags; }

/// A calendar-like record: a set of dates and a small integer.
struct Calendar {
  std::set<CivilDate> holidays;
  // As a uint8_t, this field makes the reader refuse any weekmask outside 0 to 255, such as 256 or
  // -1.
  uint8_t weekmask = 0;
  // Defaulted equality lets a test compare a record read back from JSON with the original, member
  // by member.
  friend bool operator==(const Calendar&, const Calendar&) = default;
};

// The JSON record name "BusinessCalendar" differs from the C++ type name, and both fields must be
// present when reading.
constexpr auto json_record(Tag<Calendar>) {
  return record("BusinessCalendar", required("holidays", &Calendar::holidays),
                required("weekmask", &Calendar::weekmask));
}

/// A node-curve-like record: an insertion-ordered date map, enums, an optional record, text.
struct Curve {
  // The nodes are stored as a vector of pairs rather than a map, and json_record reads and writes
  // them through OrderedMapOf<>, which keeps the vector's order.
  std::vector<std::pair<CivilDate, double>> nodes;
  std::string interpolator;
  Convention convention = Convention::Act360;
  Modifier modifier = Modifier::Actual;
  std::optional<Calendar> calendar;
  std::string id;
  friend bool operator==(const Curve&, const Curve&) = default;
};

constexpr auto json_record(Tag<Curve>) {
  // calendar is the only member declared optional(). Every other member is required(), so each of
  // them must be present in the JSON text.
  return record("DiscountCurve", required<OrderedMapOf<>>("nodes", &Curve::nodes),
                required("interpolator", &Curve::interpolator),
                required("convention", &Curve::convention), required("modifier", &Curve::modifier),
                optional("calendar", &Curve::calendar), required("id", &Curve::id));
}

/// A record with a defaulted last field, an integer tuple and a date-value pair.
struct Settings {
  std::tuple<int32_t, uint64_t, bool> flags;
  std::pair<CivilDate, double> fixing;
  std::optional<double> tolerance;
  double step = 0.5;
  friend bool operator==(const Settings&, const Settings&) = default;
};

// The defaulted step gets its value from the lambda, and 0.5 matches step's initializer. tolerance
// is declared optional(), and flags and fixing are required.
constexpr auto json_record(Tag<Settings>) {
  return record("Settings", required("flags", &Settings::flags),
                required("fixing", &Settings::fixing), optional("tolerance", &Settings::tolerance),
                defaulted("step", &Settings::step, [] { return 0.5; }));
}

/// Sum-type alternatives: without payload, with named fields, with one value.
struct LevenbergMarquardt {
  friend bool operator==(const LevenbergMarquardt&, const LevenbergMarquardt&) = default;
};
struct GradientDescent {
  double learning_rate = 0;
  friend bool operator==(const GradientDescent&, const GradientDescent&) = default;
};
struct Fixed {
  double value = 0;
  friend bool operator==(const Fixed&, const Fixed&) = default;
};

// Only GradientDescent has a record, because it is the struct_variant in Algorithm.
// LevenbergMarquardt carries no payload, and Fixed is written through its value member alone.
constexpr auto json_record(Tag<GradientDescent>) {
  return record("GradientDescent", required("learning_rate", &GradientDescent::learning_rate));
}

using Algorithm = std::variant<LevenbergMarquardt, GradientDescent, Fixed>;

}  // namespace korb::json::samples

namespace korb::json {

// Maps each alternative of samples::Algorithm to a tag name and form: a unit variant, a struct
// variant using GradientDescent's record, and a newtype variant holding Fixed::value.
constexpr auto json_tagged_enum(Tag<samples::Algorithm>) {
  using samples::Algorithm;
  return tagged_enum<Algorithm>(
      "Algorithm", {unit_variant<Algorithm, samples::LevenbergMarquardt>("LevenbergMarquardt"),
                    struct_variant<Algorithm, samples::GradientDescent>("GradientDescent"),
                    newtype_variant<Algorithm, &samples::Fixed::value>("Fixed")});
}

}  // namespace korb::json
