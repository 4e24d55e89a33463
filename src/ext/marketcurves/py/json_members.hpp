// SPDX-License-Identifier: MIT
#pragma once

// The JSON members shared by the curve classes that have a document.

#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>

#include <string>

#include "json/codec.hpp"
#include "pybind/convert.hpp"
#include "pybind/errors.hpp"

namespace korb::curves::py {

/// Adds to_json(), which returns the curve's document, and the static from_json(s), which
/// reads one into a new object or raises the reader's message as ValueError. The document's
/// codec must be declared before this is instantiated.
template <class Curve, class Cls>
void add_json(Cls& cls) {
  namespace nb = nanobind;
  cls.def(
         "to_json", [](const Curve& c) { return json::to_json(c); }, nb::sig("def to_json($self)"))
      .def_static(
          "from_json",
          [](nb::handle s) {
            const std::string text = korb::py::read_str(s, "s");
            return korb::py::value_or_raise(json::from_json<Curve>(text));
          },
          nb::arg("s"), nb::sig("def from_json(s)"));
}

}  // namespace korb::curves::py
