// SPDX-License-Identifier: MIT
// Python class CompositeCurve.

#include "marketcurves/py/composite_py.hpp"

#include <string>
#include <vector>

#include "json/documents/layered_documents.hpp"
#include "marketcurves/fx/py/fx_py.hpp"
#include "marketcurves/py/curve_members.hpp"
#include "marketcurves/py/node_curves_py.hpp"
#include "marketcurves/transforms.hpp"
#include "pybind/classes.hpp"
#include "pybind/convert.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"
#include "pybind/params.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

// `curves` must be given, and `id` may be None.
constexpr Params kCompositeParams{"CompositeCurve", {required("curves"), with_none("id")}};

// Copies every element of a sequence whose first element fixed the member class.
template <class Curve>
std::vector<Curve> collect(nb::handle seq, const Curve* (*as)(nb::handle), const char* message) {
  // The first element already matched, so `as` returns null only for a later element of another
  // class. That element raises ValueError with `message`.
  std::vector<Curve> members;
  for_each_item(seq, [&](nb::handle item) {
    const Curve* c = as(item);
    if (c == nullptr) raise_value_error(message);
    members.push_back(*c);
  });
  return members;
}

// Members that answer with first- and with second-order duals cannot be multiplied or added
// together. Documents and transforms give float members, so the constructor alone meets them.
void check_member_kinds(const CompositeCurveType& members) {
  // Each member is labelled by its position, e.g. "curves[2]" for the third, so the dual-kind
  // check can name the members that clash.
  std::visit(
      [](const auto& curves) {
        std::vector<std::string> names;
        std::vector<fx::py::NamedCurve> named;
        names.reserve(curves.size());
        // All names are built before any pair takes a name's address, so the vector of names no
        // longer grows once the pairs are formed.
        for (std::size_t i = 0; i < curves.size(); ++i)
          names.push_back("curves[" + std::to_string(i) + "]");
        for (std::size_t i = 0; i < curves.size(); ++i) named.push_back({names[i], &curves[i]});
        fx::py::check_dual_kinds(named, nullptr);
      },
      members);
}

CompositeCurve make_composite(const Arguments& a) {
  nb::object seq = read_sequence(a.object("curves"), "curves");
  std::string name = a.optional_str("id").value_or("composite");
  // An empty sequence is rejected before item 0 is read, because the first item decides the member
  // class.
  if (PySequence_Size(seq.ptr()) == 0) raise_value_error("curves list must not be empty");
  // `PySequence_GetItem` returns a new reference, which `steal` takes over. A null result means a
  // Python error is set, and it is rethrown.
  nb::object first = nb::steal(PySequence_GetItem(seq.ptr(), 0));
  if (!first.is_valid()) throw nb::python_error();
  CompositeCurveType members;
  // DiscountCurve is tested before LineCurve. A first item of any other class raises ValueError.
  if (as_discount_curve(first)) {
    members = collect<DiscountCurve>(
        seq, as_discount_curve,
        "All curves in CompositeCurve must be the same type (DiscountCurve)");
  } else if (as_line_curve(first)) {
    members = collect<LineCurve>(seq, as_line_curve,
                                 "All curves in CompositeCurve must be the same type (LineCurve)");
  } else {
    raise_value_error("curves must contain DiscountCurve or LineCurve objects");
  }
  // Kinds are checked before `from_fields`, so mixed dual orders raise before any composite is
  // built.
  check_member_kinds(members);
  return value_or_raise(CompositeCurve::from_fields({std::move(members), std::move(name)}));
}

std::string composite_repr(const CompositeCurve& c) {
  // Example: an id of "composite" with three members gives "CompositeCurve(id='composite',
  // n_curves=3)".
  return "CompositeCurve(id='" + c.id() + "', n_curves=" + std::to_string(c.size()) + ")";
}

}  // namespace

const CompositeCurve* as_composite_curve(nb::handle h) {
  return korb::py::instance_if<CompositeCurve>(h);
}

void register_composite(nb::handle module) {
  using Curve = CompositeCurve;
  ClassBuilder<Curve> cls(
      module, "CompositeCurve",
      "Several curves of one kind combined: DiscountCurve members multiply their discount\n"
      "factors, LineCurve members add their zero rates, so members of Dual and of Dual2 values\n"
      "cannot be combined (TypeError). `id` None gives \"composite\".");
  // The class is final. Construction reads `kCompositeParams` and hands them to `make_composite`.
  cls.final().doc_style(DocStyle::Plain).init<kCompositeParams, make_composite>();
  // Shift and translate delegate to the transforms, which return new composites and leave this one
  // unchanged.
  add_date_queries(cls)
      .method<kShiftParams, shift_method<Curve, transforms::shift_composite_curve>>(
          "A new composite of the members each shifted by `bp` basis points (from -10000 to\n"
          "10000).")
      .method<kTranslateParams, days_method<Curve, transforms::translate_composite_curve>>(
          "A new composite of the members each translated by `days` (whole days).");
  // `finish` comes last, after every member is added.
  add_json_members(cls).repr<composite_repr>().finish();
}

}  // namespace korb::curves::py
