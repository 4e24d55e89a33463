// SPDX-License-Identifier: MIT
#pragma once

// Members shared by the curve classes whose queries take Python dates only.

#include <nanobind/nanobind.h>

#include "core/date.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"

namespace korb::curves::py {

/// Adds discount_factor(date), zero_rate(start, end) and forward_rate(start, end), each taking
/// dates only and returning a float, Dual or Dual2.
template <class Curve, class Cls>
void add_date_queries(Cls& cls) {
  namespace nb = nanobind;
  using korb::py::number_to_py;
  using korb::py::read_date;
  cls.def(
         "discount_factor",
         [](const Curve& c, nb::handle date) {
           return number_to_py(c.discount_factor(read_date(date, "date")));
         },
         nb::arg("date"), nb::sig("def discount_factor($self, date)"))
      .def(
          "zero_rate",
          [](const Curve& c, nb::handle start, nb::handle end) {
            const Date s = read_date(start, "start");
            return number_to_py(c.zero_rate(s, read_date(end, "end")));
          },
          nb::arg("start"), nb::arg("end"), nb::sig("def zero_rate($self, start, end)"))
      .def(
          "forward_rate",
          [](const Curve& c, nb::handle start, nb::handle end) {
            const Date s = read_date(start, "start");
            return number_to_py(c.forward_rate(s, read_date(end, "end")));
          },
          nb::arg("start"), nb::arg("end"), nb::sig("def forward_rate($self, start, end)"));
}

}  // namespace korb::curves::py
