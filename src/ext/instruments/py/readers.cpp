// SPDX-License-Identifier: MIT
#include "instruments/py/readers.hpp"

#include "core/option_table.hpp"
#include "marketcurves/composite.hpp"
#include "marketcurves/node_curves.hpp"
#include "marketcurves/py/curve_copy.hpp"
#include "pybind/errors.hpp"

namespace korb::instruments::py {

using calendar::Adjuster;
using calendar::DayCountConvention;
using calendar::Frequency;
using calendar::StubInference;
using korb::py::raise_value_error;
using korb::py::value_or_raise;

namespace {

const OptionTable<Adjuster> kAdjusters{
    Normalise::Lower,
    {{"none", Adjuster::Actual},
     {"actual", Adjuster::Actual},
     {"f", Adjuster::Following},
     {"fol", Adjuster::Following},
     {"following", Adjuster::Following},
     {"mf", Adjuster::ModifiedFollowing},
     {"modfollowing", Adjuster::ModifiedFollowing},
     {"mod_following", Adjuster::ModifiedFollowing},
     {"modified_following", Adjuster::ModifiedFollowing},
     {"p", Adjuster::Preceding},
     {"pre", Adjuster::Preceding},
     {"preceding", Adjuster::Preceding},
     {"mp", Adjuster::ModifiedPreceding},
     {"modpreceding", Adjuster::ModifiedPreceding},
     {"mod_preceding", Adjuster::ModifiedPreceding},
     {"modified_preceding", Adjuster::ModifiedPreceding}},
    "Unknown adjuster: '",
    "'."};

const OptionTable<DayCountConvention> kDayCounts{
    Normalise::LowerDropSeparators,
    {{"act360", DayCountConvention::Act360},
     {"actual360", DayCountConvention::Act360},
     {"act365f", DayCountConvention::Act365F},
     {"act365fixed", DayCountConvention::Act365F},
     {"actual365fixed", DayCountConvention::Act365F},
     {"act36525", DayCountConvention::Act365_25},
     {"act365.25", DayCountConvention::Act365_25},
     {"act364", DayCountConvention::Act364},
     {"actual364", DayCountConvention::Act364},
     {"actact", DayCountConvention::ActActISDA},
     {"actactisda", DayCountConvention::ActActISDA},
     {"actualactual", DayCountConvention::ActActISDA},
     {"30360", DayCountConvention::Thirty360},
     {"30/360", DayCountConvention::Thirty360},
     {"thirty360", DayCountConvention::Thirty360},
     {"30e360", DayCountConvention::ThirtyE360},
     {"30e/360", DayCountConvention::ThirtyE360},
     {"thirtye360", DayCountConvention::ThirtyE360},
     {"30e360isda", DayCountConvention::ThirtyE360ISDA},
     {"30e/360isda", DayCountConvention::ThirtyE360ISDA},
     {"bus252", DayCountConvention::Bus252},
     {"bus/252", DayCountConvention::Bus252},
     {"1", DayCountConvention::One},
     {"one", DayCountConvention::One},
     {"1/1", DayCountConvention::One}},
    "Unknown day count convention: '",
    "'."};

const OptionTable<Frequency> kFrequencies{
    Normalise::Lower,
    {{"d", Frequency::Daily},
     {"daily", Frequency::Daily},
     {"m", Frequency::Monthly},
     {"1m", Frequency::Monthly},
     {"monthly", Frequency::Monthly},
     {"q", Frequency::Quarterly},
     {"3m", Frequency::Quarterly},
     {"quarterly", Frequency::Quarterly},
     {"s", Frequency::SemiAnnual},
     {"6m", Frequency::SemiAnnual},
     {"semiannual", Frequency::SemiAnnual},
     {"semi_annual", Frequency::SemiAnnual},
     {"a", Frequency::Annual},
     {"1y", Frequency::Annual},
     {"12m", Frequency::Annual},
     {"annual", Frequency::Annual},
     {"z", Frequency::ZeroCoupon},
     {"zero", Frequency::ZeroCoupon},
     {"zerocoupon", Frequency::ZeroCoupon},
     {"zero_coupon", Frequency::ZeroCoupon}},
    "Unknown frequency: '",
    "'. Use: 'd', 'm', 'q', 's', 'a', 'z'."};

const OptionTable<StubInference> kStubs{Normalise::LowerDropSeparators,
                                        {{"shortfront", StubInference::ShortFront},
                                         {"longfront", StubInference::LongFront},
                                         {"shortback", StubInference::ShortBack},
                                         {"longback", StubInference::LongBack}},
                                        "",
                                        ""};

constexpr const char* kNotACurve =
    "curve must be a DiscountCurve, LineCurve, CreditImpliedCurve, CompositeCurve, "
    "FXImpliedCurve, NelsonSiegel, NelsonSiegelSvensson, SmithWilson, or FittedBondCurve";

}  // namespace

Adjuster parse_adjuster(const std::string& text) {
  return value_or_raise(parse_option(kAdjusters, text));
}

DayCountConvention parse_day_count(const std::string& text) {
  return value_or_raise(parse_option(kDayCounts, text));
}

Frequency parse_frequency(const std::string& text) {
  return value_or_raise(parse_option(kFrequencies, text));
}

StubInference parse_stub(const std::string& text) {
  auto stub = parse_option(kStubs, text);
  return stub ? *stub : StubInference::ShortFront;
}

calendar::BusinessCalendar build_calendar(const std::optional<std::string>&) {
  return calendar::BusinessCalendar::weekends_only();
}

curves::CurveBox extract_curve_ref(nb::handle h) {
  using curves::py::copy_if_instance;
  curves::CurveBox curve = curves::py::copy_first_match(
      h, {copy_if_instance<curves::DiscountCurve>, copy_if_instance<curves::LineCurve>,
          copy_if_instance<curves::CompositeCurve>});
  if (!curve) raise_value_error(kNotACurve);
  return curve;
}

CurvePair parse_curves(nb::handle curves) {
  PyObject* o = curves.ptr();
  if (PyDict_Check(o)) {
    PyObject* disc = PyDict_GetItemString(o, "disc");
    if (disc == nullptr) raise_value_error("curve dict must have 'disc' key");
    PyObject* forecast = PyDict_GetItemString(o, "forecast");
    if (forecast == nullptr) raise_value_error("curve dict must have 'forecast' key");
    CurvePair pair;
    pair.disc = extract_curve_ref(nb::handle(disc));
    pair.forecast = extract_curve_ref(nb::handle(forecast));
    return pair;
  }
  const bool pair_form = (PyList_Check(o) && PyList_Size(o) == 2) ||
                         (PyTuple_Check(o) && PyTuple_Size(o) == 2);
  if (pair_form) {
    nb::object first = nb::steal(PySequence_GetItem(o, 0));
    nb::object second = nb::steal(PySequence_GetItem(o, 1));
    if (!first.is_valid() || !second.is_valid()) throw nb::python_error();
    CurvePair pair;
    pair.forecast = extract_curve_ref(first);
    pair.disc = extract_curve_ref(second);
    return pair;
  }
  CurvePair pair;
  pair.disc = extract_curve_ref(curves);
  pair.forecast = extract_curve_ref(curves);
  return pair;
}

}  // namespace korb::instruments::py
