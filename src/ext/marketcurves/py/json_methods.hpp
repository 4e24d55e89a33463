// SPDX-License-Identifier: MIT
#pragma once

// The JSON methods of the curve classes: `to_json` and the static `from_json(s)`.

#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>

#include <string>

#include "json/codec.hpp"
#include "pybind/convert.hpp"
#include "pybind/errors.hpp"

namespace korb::curves::py {

/// Adds `to_json` (the curve's document) and `from_json(s)` (a new object from a document,
/// its derived tables rebuilt by the reader; a reading error is a ValueError) to `cls`.
template <class Curve, class Cls>
void add_json_methods(Cls& cls) {
  cls.def(
         "to_json", [](const Curve& c) { return json::to_json(c); },
         nanobind::sig("def to_json($self)"))
      .def_static(
          "from_json",
          [](nanobind::handle s) {
            const std::string text = korb::py::read_str(s, "s");
            return korb::py::value_or_raise(json::from_json<Curve>(text));
          },
          nanobind::arg("s"), nanobind::sig("def from_json(s)"));
}

}  // namespace korb::curves::py
