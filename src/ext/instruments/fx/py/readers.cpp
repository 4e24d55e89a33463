// SPDX-License-Identifier: MIT
#include "instruments/fx/py/readers.hpp"

#include "instruments/py/readers.hpp"
#include "marketcurves/fx/py/fx_py.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"

namespace korb::instruments::fx::py {

namespace nb = nanobind;

// Reads the `fx_rates` argument and passes "fx_rates" to the FX-rate reader, so any error it
// raises names that argument.
const korb::fx::FXRates& fx_rates_of(const korb::py::Arguments& a) {
  return korb::fx::py::read_fx_rates(a.object("fx_rates"), "fx_rates");
}

// Borrows the curve of the named argument; the returned holder must stay alive while its curve is
// in use.
instruments::py::BorrowedCurve curve_of(const korb::py::Arguments& a, const char* name) {
  return instruments::py::borrow_curve_ref(a.object(name));
}

std::map<Date, double> read_fixings(nb::handle h, const char* name) {
  std::map<Date, double> out;
  // Every value must be finite; insert_or_assign lets a later entry for a date replace an earlier
  // one, so the map keeps one value per date.
  for (auto& [date, value] : korb::py::read_dated_floats(h, name, NumberRule::Finite))
    out.insert_or_assign(date, value);
  return out;
}

}  // namespace korb::instruments::fx::py
