// SPDX-License-Identifier: MIT
// Python classes NelsonSiegel and NelsonSiegelSvensson.

#include <nanobind/stl/string.h>

#include "json/documents/parametric_documents.hpp"
#include "marketcurves/nelson_siegel.hpp"
#include "marketcurves/py/curve_queries.hpp"
#include "marketcurves/py/json_methods.hpp"
#include "marketcurves/py/parametric_py.hpp"
#include "marketcurves/py/readers.hpp"
#include "marketcurves/py/transform_args.hpp"
#include "marketcurves/smith_wilson.hpp"
#include "marketcurves/transforms.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/module_tree.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;
using nb::arg;

namespace {

constexpr const char* kShiftDoc = "Shift: add bp/10000 to beta0 (parallel bump).";
constexpr const char* kTranslateDoc = "Translate: shift base_date forward by N days.";
constexpr const char* kRollDoc =
    "Roll: shift base_date forward (same as translate for parametric curves).";

// The arguments after the parameters, converted for their types in signature order.
struct Tail {
  Date base_date;
  std::string convention;
  std::string id;
};

Tail read_tail(nb::handle base_date, nb::handle convention, nb::handle id) {
  Tail t;
  t.base_date = read_date(base_date, "base_date");
  t.convention = read_str(convention, "convention");
  t.id = read_str(id, "id");
  return t;
}

// Queries, transforms, JSON members and repr shared by the two classes.
template <class Curve, class Cls, class Shift, class Translate>
void add_members(Cls& cls, const char* kind, Shift shift, Translate translate) {
  add_date_queries<Curve>(cls);
  cls.def(
         "shift", [shift](const Curve& p, nb::handle bp) { return shift(p, read_bp(bp)); },
         arg("bp"), nb::sig("def shift($self, bp)"), kShiftDoc)
      .def(
          "translate",
          [translate](const Curve& p, nb::handle days) { return translate(p, read_days(days)); },
          arg("days"), nb::sig("def translate($self, days)"), kTranslateDoc)
      .def(
          "roll",
          [translate](const Curve& p, nb::handle days) { return translate(p, read_days(days)); },
          arg("days"), nb::sig("def roll($self, days)"), kRollDoc);
  add_json_methods<Curve>(cls);
  cls.def("__repr__", [kind](const Curve& p) { return std::string(kind) + "(id='" + p.id + "')"; });
}

}  // namespace

void register_nelson_siegel(nb::handle module) {
  auto ns = nb::class_<NelsonSiegel>(
      module, "NelsonSiegel", nb::is_final(),
      "NelsonSiegel(beta0, beta1, beta2, tau, base_date, convention=\"act365f\", id=\"\")\n--\n\n");
  ns.def(
      "__init__",
      [](NelsonSiegel* self, nb::handle beta0, nb::handle beta1, nb::handle beta2, nb::handle tau,
         nb::handle base_date, nb::handle convention, nb::handle id) {
        Tail t = read_tail(base_date, convention, id);
        Number b0 = parse_number(beta0);
        Number b1 = parse_number(beta1);
        Number b2 = parse_number(beta2);
        Number tu = parse_number(tau);
        const auto dc = parse_day_count(t.convention);
        new (self)
            NelsonSiegel(NelsonSiegel::create(std::move(b0), std::move(b1), std::move(b2),
                                              std::move(tu), dc, t.base_date, std::move(t.id)));
      },
      arg("beta0"), arg("beta1"), arg("beta2"), arg("tau"), arg("base_date"),
      arg("convention") = "act365f", arg("id") = "");
  add_members<NelsonSiegel>(ns, "NelsonSiegel", transforms::shift_nelson_siegel,
                            transforms::translate_nelson_siegel);
  add_class(module, ns);

  auto nss = nb::class_<NelsonSiegelSvensson>(
      module, "NelsonSiegelSvensson", nb::is_final(),
      "NelsonSiegelSvensson(beta0, beta1, beta2, beta3, tau1, tau2, base_date, "
      "convention=\"act365f\", id=\"\")\n--\n\n");
  nss.def(
      "__init__",
      [](NelsonSiegelSvensson* self, nb::handle beta0, nb::handle beta1, nb::handle beta2,
         nb::handle beta3, nb::handle tau1, nb::handle tau2, nb::handle base_date,
         nb::handle convention, nb::handle id) {
        Tail t = read_tail(base_date, convention, id);
        Number b0 = parse_number(beta0);
        Number b1 = parse_number(beta1);
        Number b2 = parse_number(beta2);
        Number b3 = parse_number(beta3);
        Number t1 = parse_number(tau1);
        Number t2 = parse_number(tau2);
        const auto dc = parse_day_count(t.convention);
        new (self) NelsonSiegelSvensson(NelsonSiegelSvensson::create(
            std::move(b0), std::move(b1), std::move(b2), std::move(b3), std::move(t1),
            std::move(t2), dc, t.base_date, std::move(t.id)));
      },
      arg("beta0"), arg("beta1"), arg("beta2"), arg("beta3"), arg("tau1"), arg("tau2"),
      arg("base_date"), arg("convention") = "act365f", arg("id") = "");
  add_members<NelsonSiegelSvensson>(nss, "NelsonSiegelSvensson",
                                    transforms::shift_nelson_siegel_svensson,
                                    transforms::translate_nelson_siegel_svensson);
  add_class(module, nss);
}

}  // namespace korb::curves::py
