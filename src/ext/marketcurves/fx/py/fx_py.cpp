// SPDX-License-Identifier: MIT
// Python classes FXPair and FXRates.

#include "marketcurves/fx/py/fx_py.hpp"

#include <nanobind/stl/string.h>

#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"
#include "pybind/module_tree.hpp"

namespace korb::fx::py {

using namespace korb::py;

FXPair read_pair(nb::handle h, const char* name) {
  return value_or_raise(FXPair::from_str(read_str(h, name)));
}

const FXRates& read_fx_rates(nb::handle h, const char* name) {
  const PyFXRates* rates = instance_if<PyFXRates>(h);
  if (rates == nullptr) raise_argument_error(name, "expected FXRates, not " + py_type_name(h));
  return rates->value;
}

std::string currency_list_form(const std::vector<std::string>& codes) {
  std::string s = "[";
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i) s += ", ";
    s += "\"" + codes[i] + "\"";
  }
  return s + "]";
}

namespace {

constexpr const char* kEmptyRates = "fx_rates dict must not be empty";

nb::str to_py(const std::string& s) { return nb::str(s.c_str(), s.size()); }

}  // namespace

void add_pair_and_rates(nb::handle module) {
  using nb::arg;

  auto pair = nb::class_<PyFXPair>(module, "FXPair", nb::is_final(), "FXPair(pair_str)\n--\n\n");
  pair.def(
          "__init__",
          [](PyFXPair* self, nb::handle pair_str) {
            new (self) PyFXPair{read_pair(pair_str, "pair_str")};
          },
          arg("pair_str"))
      .def_prop_ro("lhs", [](const PyFXPair& p) { return to_py(p.value.lhs()); })
      .def_prop_ro("rhs", [](const PyFXPair& p) { return to_py(p.value.rhs()); })
      .def(
          "invert", [](const PyFXPair& p) { return PyFXPair{p.value.inverted()}; },
          nb::sig("def invert($self)"))
      .def("__str__", [](const PyFXPair& p) { return to_py(p.value.to_string()); })
      .def("__repr__",
           [](const PyFXPair& p) { return to_py("FXPair('" + p.value.to_string() + "')"); });
  for (const char* name : {"lhs", "rhs"}) set_property_doc(pair, name, "");
  add_class(module, pair);

  auto rates = nb::class_<PyFXRates>(module, "FXRates", nb::is_final(),
                                     "FXRates(fx_rates, settlement)\n--\n\n");
  rates
      .def(
          "__init__",
          [](PyFXRates* self, nb::handle fx_rates, nb::handle settlement) {
            // The dict is visited in its own order, which fixes the order of the currencies,
            // the pairs and the FX variables.
            const auto entries = read_dict(fx_rates, "fx_rates", read_str, read_float);
            const Date settle = read_date(settlement, "settlement");
            std::vector<std::pair<FXPair, double>> quotes;
            quotes.reserve(entries.size());
            for (const auto& [text, rate] : entries)
              quotes.emplace_back(value_or_raise(FXPair::from_str(text)), rate);
            if (quotes.empty()) raise_value_error(kEmptyRates);
            new (self) PyFXRates{FXRates::from_quotes(quotes, settle)};
          },
          arg("fx_rates"), arg("settlement"))
      .def(
          "rate",
          [](const PyFXRates& r, nb::handle pair) {
            return number_to_py(r.value.rate(read_pair(pair, "pair")));
          },
          arg("pair"), nb::sig("def rate($self, pair)"))
      .def(
          "convert",
          [](const PyFXRates& r, nb::handle value, nb::handle domestic, nb::handle foreign) {
            const double v = read_float(value, "value");
            const std::string dom = read_str(domestic, "domestic");
            const std::string fgn = read_str(foreign, "foreign");
            return number_to_py(r.value.convert(v, dom, fgn));
          },
          arg("value"), arg("domestic"), arg("foreign"),
          nb::sig("def convert($self, value, domestic, foreign)"))
      .def(
          "convert_positions",
          [](const PyFXRates& r, nb::handle positions, nb::handle base) {
            auto amounts = read_dict(positions, "positions", read_str, read_float);
            const std::string b = read_str(base, "base");
            std::vector<std::pair<std::string, Number>> items;
            items.reserve(amounts.size());
            for (auto& [code, amount] : amounts) items.emplace_back(std::move(code), amount);
            return number_to_py(r.value.convert_positions(items, b));
          },
          arg("positions"), arg("base"), nb::sig("def convert_positions($self, positions, base)"))
      .def(
          "restate",
          [](const PyFXRates& r, nb::handle new_pairs) {
            const auto texts = read_str_list(new_pairs, "new_pairs");
            std::vector<FXPair> pairs;
            pairs.reserve(texts.size());
            for (const std::string& t : texts) pairs.push_back(value_or_raise(FXPair::from_str(t)));
            return PyFXRates{r.value.restate(pairs)};
          },
          arg("new_pairs"), nb::sig("def restate($self, new_pairs)"))
      .def_prop_ro("currencies",
                   [](const PyFXRates& r) {
                     nb::list out;
                     for (const std::string& c : r.value.currencies()) out.append(to_py(c));
                     return out;
                   })
      .def_prop_ro("settlement",
                   [](const PyFXRates& r) { return date_to_py(r.value.settlement()); })
      .def("__repr__", [](const PyFXRates& r) {
        return to_py("FXRates(currencies=" + currency_list_form(r.value.currencies()) +
                     ", settlement=" + r.value.settlement().to_string() + ")");
      });
  for (const char* name : {"currencies", "settlement"}) set_property_doc(rates, name, "");
  add_class(module, rates);
}

}  // namespace korb::fx::py
