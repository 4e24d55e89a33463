// SPDX-License-Identifier: MIT
#include "instruments/fx/py/readers.hpp"

#include <optional>
#include <string>

#include "instruments/py/readers.hpp"
#include "marketcurves/fx/py/fx_py.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"

namespace korb::instruments::fx::py {

namespace nb = nanobind;

const korb::fx::FXRates& fx_rates_of(const korb::py::Arguments& a) {
  return korb::fx::py::read_fx_rates(a.object("fx_rates"), "fx_rates");
}

instruments::py::BorrowedCurve curve_of(const korb::py::Arguments& a, const char* name) {
  return instruments::py::borrow_curve_ref(a.object(name));
}

namespace {

// The kind of a curve's figures: 0 float, 1 Dual, 2 Dual2.
std::size_t curve_kind(const curves::CurveQuery& curve) {
  const std::optional<Date> first = curve.first_date();
  if (!first) return 0;
  const Date probe = first->ordinal() <= Date::kMaxOrdinal - 365 ? first->add_days(365) : *first;
  return curve.discount_factor(probe).index();
}

}  // namespace

void check_dual_kinds(std::initializer_list<NamedCurve> curves, const korb::fx::FXRates* fx_rates) {
  const char* first_of_kind[3] = {nullptr, nullptr, nullptr};
  for (const NamedCurve& c : curves) {
    if (c.curve == nullptr) continue;
    const std::size_t k = curve_kind(*c.curve);
    if (first_of_kind[k] == nullptr) first_of_kind[k] = c.name;
  }
  if (fx_rates != nullptr) {
    for (const Number& r : fx_rates->rates()) {
      if (first_of_kind[r.index()] == nullptr) first_of_kind[r.index()] = "fx_rates";
    }
  }
  if (first_of_kind[1] != nullptr && first_of_kind[2] != nullptr) {
    korb::py::raise_type_error(std::string("Cannot mix Dual and Dual2 types: ") + first_of_kind[2] +
                               " is Dual2 and " + first_of_kind[1] + " is Dual");
  }
}

std::map<Date, double> read_fixings(nb::handle h, const char* name) {
  std::map<Date, double> out;
  for (auto& [date, value] :
       korb::py::read_dict(h, name, korb::py::read_date, korb::py::read_float))
    out.insert_or_assign(date, value);
  return out;
}

}  // namespace korb::instruments::fx::py
