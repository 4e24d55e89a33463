// SPDX-License-Identifier: MIT
// Python classes NelsonSiegel and NelsonSiegelSvensson.

#include <utility>

#include "json/documents/parametric_documents.hpp"
#include "marketcurves/nelson_siegel.hpp"
#include "marketcurves/py/curve_members.hpp"
#include "marketcurves/py/parametric_py.hpp"
#include "marketcurves/py/readers.hpp"
#include "marketcurves/smith_wilson.hpp"
#include "marketcurves/transforms.hpp"
#include "pybind/classes.hpp"
#include "pybind/params.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

// The trailing arguments shared by both classes; join places them after each class's own
// parameters.
constexpr Param kParametricTail[] = {required("base_date"), with_str("convention", "act365f"),
                                     with_str("id", "")};
// build_parametric reads table entries 0 to N-1 as the fields' leading numbers, so these four
// names must stay first and in the order of NelsonSiegel's fields.
constexpr Params kNelsonSiegelParams{
    "NelsonSiegel", join({required("beta0"), required("beta1"), required("beta2"), required("tau")},
                         kParametricTail)};
// The same rule with six leading entries: beta0 to beta3, then tau1 and tau2, in the order of
// NelsonSiegelSvensson's fields.
constexpr Params kSvenssonParams{"NelsonSiegelSvensson",
                                 join({required("beta0"), required("beta1"), required("beta2"),
                                       required("beta3"), required("tau1"), required("tau2")},
                                      kParametricTail)};

// One text for both classes' shift, which is bound to each class's own transform.
constexpr const char* kShiftDoc =
    "A new curve with bp/10000 added to beta0: every zero rate up by `bp` basis points\n"
    "(from -10000 to 10000).";
constexpr const char* kTranslateDoc =
    "A new curve with its base date moved by `days` (whole days), the parameters kept.";
// roll is bound to the same Translate function as translate (see add_parametric_class), so for a
// given `days` the two return equal curves.
constexpr const char* kRollDoc = "The same as translate(days): the base date moved by `days`.";
constexpr const char* kNelsonSiegelDoc =
    "A Nelson-Siegel curve: the zero rate from `base_date`, t years on, is\n"
    "beta0 + beta1 f1(t / tau) + beta2 f2(t / tau), continuously compounded; betas are decimals,\n"
    "tau in years (positive). Parameters may be floats or duals. Dates before `base_date` take\n"
    "the same formula with t below 0, whose terms grow as exp(-t / tau): a query whose\n"
    "discount factor there is not finite and above zero (some decades back) raises ValueError,\n"
    "as does one after it where betas so large (hundreds, in decimals) overflow the formula.";
constexpr const char* kSvenssonDoc =
    "A Nelson-Siegel-Svensson curve: Nelson-Siegel on tau1 plus beta3 f2(t / tau2); betas are\n"
    "decimals of the continuously compounded zero rate, tau1 and tau2 in years (positive).\n"
    "Dates before `base_date` take the same formula with t below 0: a query whose discount\n"
    "factor there is not finite and above zero (some decades back) raises ValueError, as does\n"
    "one after it where betas so large (hundreds, in decimals) overflow the formula.";

// The arguments after the parameters, converted for their types in signature order.
struct Tail {
  Date base_date;
  std::string convention;
  std::string id;
};

// Each read converts one argument for its type, and a wrong type raises at that name. The
// convention stays text here and is parsed after the parameters.
Tail read_tail(const Arguments& a) {
  Tail t;
  t.base_date = a.as_date("base_date");
  t.convention = a.as_str("convention");
  t.id = a.as_str("id");
  return t;
}

// Reads the arguments after the parameters for their types, then the curve's parameters (the
// leading entries of its table, one per index) in signature order, then parses the day count.
template <class Curve, std::size_t... I>
Curve build_parametric(const Arguments& a, std::index_sequence<I...>) {
  // The tail is read before the expansion, so a wrong-typed base_date, convention or id raises
  // before any parameter is converted.
  Tail t = read_tail(a);
  using Fields = std::decay_t<decltype(std::declval<Curve>().fields())>;
  // A braced list is evaluated from left to right: the parameters are read in order, then the
  // day count is parsed; each field is built in its place.
  return value_or_raise(
      Curve::build(Fields{parse_number(a.object(a.table().names[I]))...,
                          parse_day_count(t.convention), t.base_date, std::move(t.id)}));
}

// N is set when the class is registered: 4 expands to table names 0..3 (beta0, beta1, beta2, tau),
// and 6 to the Svensson parameters.
template <class Curve, std::size_t N>
Curve make_parametric(const Arguments& a) {
  return build_parametric<Curve>(a, std::make_index_sequence<N>());
}

// Only the id is shown; the parameters do not appear in the repr.
std::string nelson_siegel_repr(const NelsonSiegel& c) {
  return "NelsonSiegel(id='" + c.id() + "')";
}
std::string svensson_repr(const NelsonSiegelSvensson& c) {
  return "NelsonSiegelSvensson(id='" + c.id() + "')";
}

// Queries, transforms, JSON members and repr shared by the two classes.
template <class Curve, auto Make, const auto& P, auto Shift, auto Translate, auto Repr>
void add_parametric_class(nb::handle module, const char* name, const char* doc) {
  // Make builds the object from the arguments of P; Shift and Translate are the transform
  // functions wrapped into the methods below.
  ClassBuilder<Curve> cls(module, name, doc);
  cls.final().doc_style(DocStyle::Plain).template init<P, Make>();
  // The three methods wrap Shift or Translate so that each call returns a new object of the
  // receiver's class.
  add_date_queries(cls)
      .template method<kShiftParams, shift_method<Curve, Shift>>(kShiftDoc)
      .template method<kTranslateParams, days_method<Curve, Translate>>(kTranslateDoc)
      .template method<kRollParams, days_method<Curve, Translate>>(kRollDoc);
  // The JSON members are added after the methods, and the repr is set last before finish.
  add_json_members(cls).template repr<Repr>().finish();
}

}  // namespace

// Registers both parametric classes. Each pairs a make_parametric with its parameter count (4 or
// 6) and the matching Params table, so the leading names and the count agree.
void register_nelson_siegel(nb::handle module) {
  add_parametric_class<NelsonSiegel, make_parametric<NelsonSiegel, 4>, kNelsonSiegelParams,
                       transforms::shift_nelson_siegel, transforms::translate_nelson_siegel,
                       nelson_siegel_repr>(module, "NelsonSiegel", kNelsonSiegelDoc);
  add_parametric_class<NelsonSiegelSvensson, make_parametric<NelsonSiegelSvensson, 6>,
                       kSvenssonParams, transforms::shift_nelson_siegel_svensson,
                       transforms::translate_nelson_siegel_svensson, svensson_repr>(
      module, "NelsonSiegelSvensson", kSvenssonDoc);
}

}  // namespace korb::curves::py
