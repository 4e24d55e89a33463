// SPDX-License-Identifier: MIT
// Python class IRImpliedCurve.

#include "calendar/py/calendar_py.hpp"
#include "core/format.hpp"
#include "instruments/bucket_delta.hpp"
#include "instruments/py/extract.hpp"
#include "marketcurves/checking_curve.hpp"
#include "marketcurves/credit.hpp"
#include "marketcurves/fx_implied.hpp"
#include "marketcurves/implied.hpp"
#include "marketcurves/py/curve_copy.hpp"
#include "marketcurves/py/curve_members.hpp"
#include "marketcurves/py/implied_py.hpp"
#include "marketcurves/py/node_curves_py.hpp"
#include "marketcurves/py/readers.hpp"
#include "pybind/classes.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

constexpr Params kIRImpliedParams{"IRImpliedCurve",
                                  {required("source"), required("ref_date"), required("tenors"),
                                   required("calendar"), with_str("convention", "act365f")}};
constexpr Params kBucketDeltaParams{"bucket_delta", {required("instrument")}};
constexpr Params kTenorLabelsParams{"tenor_labels"};

// Returns the native curve of a DiscountCurve or LineCurve object (it lives as long as the call
// that passed it), checked: a discount factor its day count cannot give raises ValueError.
BorrowedCurve read_source(nb::handle h) {
  if (const DiscountCurve* c = as_discount_curve(h)) return BorrowedCurve(*c, h);
  if (const LineCurve* c = as_line_curve(h)) return BorrowedCurve(*c, h);
  raise_value_error("source must be a DiscountCurve or LineCurve");
}

// Reads an instrument object, or the instrument held in its `_inner` attribute; an object with
// neither raises TypeError naming the argument.
instruments::Instrument read_instrument(nb::handle h) {
  if (auto inst = instruments::py::try_extract_instrument(h)) return std::move(*inst);
  PyObject* inner = PyObject_GetAttrString(h.ptr(), "_inner");
  if (inner == nullptr) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw nb::python_error();
    clear_conversion_error();
    raise_argument_error("instrument", "expected an instrument of the instruments submodule, not " +
                                           py_type_name(h));
  }
  return instruments::py::extract_instrument(nb::steal(inner));
}

// Returns the bucket deltas as a polars DataFrame with the columns tenor, date and delta.
nb::object bucket_delta_frame(const IRImpliedCurve& curve, const Arguments& a) {
  const instruments::Instrument inst = read_instrument(a.object("instrument"));
  // The instrument is valued on this curve alone, without FX rates or a second leg.
  value_or_raise(instruments::check_market(inst, instruments::Pricing::Npv, nullptr, false));
  if (curve.may_refuse_queries()) {
    // The deltas price on a discount curve of the same nodes and day count, which asks what
    // this curve would: one trial pricing finds a year fraction the day count cannot give.
    const CheckingCurve checking(curve, "IRImpliedCurve");
    instruments::npv(inst, instruments::PricingCurves{checking, checking});
    value_or_raise(Result<void>(checking.result()));
  }
  const std::vector<instruments::BucketDeltaRow> rows = instruments::bucket_delta(curve, inst);
  nb::list tenors, dates, deltas;
  for (const instruments::BucketDeltaRow& r : rows) {
    tenors.append(nb::str(r.tenor.c_str(), r.tenor.size()));
    dates.append(date_to_py(r.date));
    deltas.append(nb::float_(r.delta));
  }
  nb::module_ polars = nb::module_::import_("polars");
  nb::dict columns;
  columns["tenor"] = tenors;
  columns["date"] = dates;
  columns["delta"] = deltas;
  return polars.attr("DataFrame")(columns);
}

IRImpliedCurve make_ir_implied(const Arguments& a) {
  const Date ref = a.as_date("ref_date");
  const std::vector<std::string> texts = a.read("tenors", read_str_list);
  const calendar::BusinessCalendar cal = calendar::py::build_calendar(
      calendar::py::read_calendar_argument(a.object("calendar"), "calendar"));
  const std::string dc_text = a.as_str("convention");
  const auto dc = parse_day_count(dc_text);
  const BorrowedCurve source = read_source(a.object("source"));
  return value_or_raise(IRImpliedCurve::from_curve(source.get(), ref, texts, cal, dc));
}

nb::object tenor_labels(const IRImpliedCurve& c, const Arguments&) {
  nb::list out;
  for (const std::string& s : c.tenor_labels()) out.append(nb::str(s.c_str(), s.size()));
  return out;
}

std::string ir_implied_repr(const IRImpliedCurve& c) {
  std::string list = "[";
  const auto& labels = c.tenor_labels();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i) list += ", ";
    append_quoted(list, labels[i], QuoteStyle::Display);
  }
  return "IRImpliedCurve(id='" + c.id() + "', tenors=" + list + "])";
}

}  // namespace

void register_ir_implied_curve(nb::handle module) {
  ClassBuilder<IRImpliedCurve> cls(
      module, "IRImpliedCurve",
      "A log-linear discount curve sampled from `source` (a DiscountCurve or LineCurve) at\n"
      "`ref_date` (1.0) and `ref_date` plus each of `tenors` on `calendar`; keeps no reference\n"
      "to the source. `calendar`: one of the twenty calendar names that\n"
      "calendar.BusinessCalendar takes (such as 'NYC'), a BusinessCalendar, or None for Saturday\n"
      "and Sunday only, as the instruments take it; an unknown name raises ValueError. A sampled\n"
      "discount factor must be finite and above 0 with a finite inverse (the interpolation\n"
      "takes its logarithm): one that underflows to 0 or overflows, such as a tenor centuries\n"
      "out, raises ValueError naming the tenor.");
  cls.final().doc_style(DocStyle::Plain).init<kIRImpliedParams, make_ir_implied>();
  // The deltas only read the curve: a shared borrow, so other readers of the curve keep working
  // while the DataFrame is built (which runs Python code that may release the interpreter).
  add_date_queries(cls)
      .method<kBucketDeltaParams, bucket_delta_frame>(
          "The derivative of the instrument's present value by each sampled discount factor\n"
          "(not a DV01: per unit of discount factor), pricing on this curve alone; a polars\n"
          "DataFrame of the columns tenor, date and delta, one row per node from \"0D\".")
      .method<kTenorLabelsParams, tenor_labels>(
          "The labels of the nodes: \"0D\" for `ref_date`, then each tenor as given.")
      .repr<ir_implied_repr>()
      .finish();
}

}  // namespace korb::curves::py
