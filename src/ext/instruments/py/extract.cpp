// SPDX-License-Identifier: MIT
#include "instruments/py/extract.hpp"

#include <iterator>
#include <string>

#include "instruments/credit/py/callable_bond_py.hpp"
#include "instruments/credit/py/cds_py.hpp"
#include "instruments/credit/py/credit_py.hpp"
#include "instruments/fx/py/fx_py.hpp"
#include "instruments/rates/py/rates_py.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"

namespace korb::instruments::py {

namespace nb = nanobind;

namespace {

// "instrument must be a supported instrument type (PyInterestRateSwap, ..., NDIRS or NDXCS)":
// the classes in the order of the kinds.
[[noreturn]] void raise_not_an_instrument() {
  // Joins the class names with ", " and puts " or " before the last one, so three names A, B, C
  // give "A, B or C"; with the 16 kinds, i = 0 adds no separator, i = 1 to 14 add ", " and i = 15
  // adds " or ".
  std::string names;
  const std::size_t n = std::size(kInstrumentClassNames);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) names += i + 1 == n ? " or " : ", ";
    names += kInstrumentClassNames[i];
  }
  korb::py::raise_value_error("instrument must be a supported instrument type (" + names + ")");
}

// Wraps `korb::py::instance_if` so that each test in `try_extract_instrument` reads as one short
// call.
template <class Py>
const Py* instance_of(nb::handle h) {
  return korb::py::instance_if<Py>(h);
}

}  // namespace

// Any object that matches none of the classes gives nullopt. The record is copied out of the
// Python object into the variant, and the three non-deliverable kinds are wrapped around the
// record they hold.
std::optional<Instrument> try_extract_instrument(nb::handle h) {
  using namespace rates::py;
  using namespace fx::py;
  // The classes are tried in a fixed order; the first match wins.
  if (const auto* x = instance_of<PyNDIRSInstrument>(h)) return Instrument(fx::NDIRSKind{x->swap});
  if (const auto* x = instance_of<PyInterestRateSwap>(h)) return Instrument(x->swap);
  if (const auto* x = instance_of<PyForwardRateAgreement>(h)) return Instrument(x->fra);
  if (const auto* x = instance_of<PyZeroCouponSwap>(h)) return Instrument(x->swap);
  if (const auto* x = instance_of<PySingleBasisSwap>(h)) return Instrument(x->swap);
  if (const auto* x = instance_of<PyOvernightIndexedSwap>(h)) return Instrument(x->swap);
  if (const auto* x = instance_of<PyDeposit>(h)) return Instrument(x->deposit);
  if (const auto* x = instance_of<PyIRFuture>(h)) return Instrument(x->future);
  if (const auto* x = instance_of<credit::py::PyBondInstrument>(h)) return Instrument(x->bond);
  if (const auto* x = instance_of<credit::py::PyCDS>(h)) return Instrument(x->cds());
  if (const auto* x = instance_of<PyNDXCSInstrument>(h)) return Instrument(fx::NDXCSKind{x->swap});
  if (const auto* x = instance_of<PyXCS>(h)) return Instrument(x->swap);
  if (const auto* x = instance_of<PyFXForwardInst>(h)) return Instrument(x->forward);
  if (const auto* x = instance_of<credit::py::PyAssetSwap>(h)) return Instrument(x->asw);
  if (const auto* x = instance_of<credit::py::PyCallableBond>(h)) return Instrument(x->callable);
  if (const auto* x = instance_of<PyNDFInstrument>(h)) return Instrument(fx::NDFKind{x->forward});
  return std::nullopt;
}

Instrument extract_instrument(nb::handle h) {
  // Moves the record out of the optional so that it is not copied a second time.
  if (std::optional<Instrument> inst = try_extract_instrument(h)) return std::move(*inst);
  // Never returns: `raise_not_an_instrument` is [[noreturn]], which is why no value follows.
  raise_not_an_instrument();
}

}  // namespace korb::instruments::py
