// SPDX-License-Identifier: MIT
// Python class SmithWilson.

#include "core/format.hpp"
#include "json/documents/parametric_documents.hpp"
#include "marketcurves/nelson_siegel.hpp"
#include "marketcurves/py/curve_members.hpp"
#include "marketcurves/py/parametric_py.hpp"
#include "marketcurves/py/readers.hpp"
#include "marketcurves/smith_wilson.hpp"
#include "marketcurves/transforms.hpp"
#include "pybind/classes.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/params.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

// Five required arguments, then `convention`, which defaults to the text "act365f" and is read by
// parse_day_count like any other day count, and `id`, the curve's name.
constexpr Params kSmithWilsonParams{
    "SmithWilson",
    {required("dates"), required("rates"), required("ufr"), required("alpha"),
     required("base_date"), with_str("convention", "act365f"), with_str("id", "")}};

// Reads every argument first, then parses the day count, then leaves all checking of the values to
// SmithWilson::build. Build refuses unequal lengths, an empty list, an alpha that is not above 0,
// a non-finite rate, ufr or alpha, bus252, a date at time 0 or two dates at one time, and weights
// that take a discount factor to 0 or below. Each refusal reaches Python through value_or_raise.
SmithWilson make_smith_wilson(const Arguments& a) {
  const std::vector<Date> ds = a.read("dates", read_date_list);
  const std::vector<double> rs = a.read("rates", read_float_list);
  const double u = a.as_float("ufr");
  const double alpha = a.as_float("alpha");
  const Date base = a.as_date("base_date");
  const std::string dc_text = a.as_str("convention");
  std::string name = a.as_str("id");
  const auto dc = parse_day_count(dc_text);
  return value_or_raise(SmithWilson::build(ds, rs, {u, alpha, dc, base, std::move(name)}));
}

// Shows only the id, ufr and alpha, not the market dates or rates.
std::string smith_wilson_repr(const SmithWilson& c) {
  return "SmithWilson(id='" + c.id() + "', ufr=" + format_positional(c.ufr()) +
         ", alpha=" + format_positional(c.alpha()) + ")";
}

}  // namespace

void register_smith_wilson(nb::handle module) {
  using Curve = SmithWilson;
  ClassBuilder<Curve> cls(
      module, "SmithWilson",
      "A Smith-Wilson curve through the continuously compounded zero `rates` (decimals) at\n"
      "`dates`, tending to the ultimate forward rate `ufr` (decimal) at speed `alpha` (positive).\n"
      "Floats only: its answers carry no derivatives. Rates whose weights take a discount\n"
      "factor to 0 or below anywhere after the base date (at a market date, between two, or\n"
      "beyond the last) are refused with ValueError, as is such a document; so is the\n"
      "`convention` bus252, whose year fractions need a calendar that the curve does not have.");
  cls.final().doc_style(DocStyle::Plain).init<kSmithWilsonParams, make_smith_wilson>();
  // Shift, translate and roll each return a new curve; roll is bound to the same transform as
  // translate, so roll(d) and translate(d) always agree.
  add_date_queries(cls)
      .method<kShiftParams, shift_method<Curve, transforms::shift_smith_wilson>>(
          "A new curve refitted to its own zero rates plus bp/10000 (`bp` in basis points, from\n"
          "-10000 to 10000); ufr and alpha kept.")
      .method<kTranslateParams, days_method<Curve, transforms::translate_smith_wilson>>(
          "A new curve with its base date and market dates moved by `days` (whole days),\n"
          "refitted to the same rates.")
      .method<kRollParams, days_method<Curve, transforms::translate_smith_wilson>>(
          "The same as translate(days).");
  add_json_members(cls).repr<smith_wilson_repr>().finish();
}

}  // namespace korb::curves::py
