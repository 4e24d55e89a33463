// SPDX-License-Identifier: MIT
#include "marketcurves/py/readers.hpp"

#include <algorithm>

#include "autodiff/py/dual_py.hpp"
#include "calendar/tenor.hpp"
#include "json/documents/layered_documents.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/options.hpp"

namespace korb::curves::py {

using namespace korb::py;
using autodiff::py::as_dual;
using autodiff::py::as_dual2;

namespace {

enum class NodeKind { Float, Dual, Dual2 };

NodeKind kind_of(nb::handle first) {
  if (as_dual(first)) return NodeKind::Dual;
  if (as_dual2(first)) return NodeKind::Dual2;
  return NodeKind::Float;
}

const char* kind_name(NodeKind kind) {
  switch (kind) {
    case NodeKind::Float:
      return "a float";
    case NodeKind::Dual:
      return "a Dual";
    case NodeKind::Dual2:
      return "a Dual2";
  }
  return "a float";
}

// Refuses a number of a kind other than `kind`, the kind of the first value: `where()` names
// the value ("the value on 2030-01-06", "value 3"), built only for the message.
template <class Where>
void refuse_mixed_kinds(nb::handle v, NodeKind kind, Where where) {
  NodeKind other = NodeKind::Float;
  if (as_dual(v)) {
    other = NodeKind::Dual;
  } else if (as_dual2(v)) {
    other = NodeKind::Dual2;
  } else if (!PyFloat_Check(v.ptr()) && !PyLong_Check(v.ptr())) {
    return;  // not a number: the reader of the kind refuses it
  }
  if (other == kind) return;
  raise_value_error(std::string("nodes must all be of one kind (float, Dual or Dual2): the first "
                                "value is ") +
                    kind_name(kind) + ", " + where() + " " + kind_name(other));
}

template <class D>
D read_dual(nb::handle h, const D* (*as)(nb::handle), const char* what) {
  const D* d = as(h);
  if (d == nullptr)
    raise_argument_error("nodes", std::string("expected ") + what + ", not " + py_type_name(h));
  return *d;
}

// The node values of one kind, in order; the first value decides the kind.
struct NodeValueList {
  NodeKind kind;
  std::vector<double> f;
  std::vector<Dual> d;
  std::vector<Dual2> d2;

  // Makes room for `n` values of the list's kind.
  void reserve(std::size_t n) {
    switch (kind) {
      case NodeKind::Float:
        f.reserve(n);
        break;
      case NodeKind::Dual:
        d.reserve(n);
        break;
      case NodeKind::Dual2:
        d2.reserve(n);
        break;
    }
  }

  // `read_float` reads a float node and raises the caller's own error for anything else; a
  // value of another number kind than the first is refused as mixed, `where()` naming it.
  template <class ReadFloat, class Where>
  void push(nb::handle v, ReadFloat read_float, Where where) {
    refuse_mixed_kinds(v, kind, where);
    switch (kind) {
      case NodeKind::Float:
        f.push_back(read_float(v));
        break;
      case NodeKind::Dual:
        d.push_back(read_dual<Dual>(v, as_dual, "Dual"));
        break;
      case NodeKind::Dual2:
        d2.push_back(read_dual<Dual2>(v, as_dual2, "Dual2"));
        break;
    }
  }

  Nodes into_nodes(std::vector<Date> dates) && {
    switch (kind) {
      case NodeKind::Float:
        return Nodes(std::move(dates), std::move(f));
      case NodeKind::Dual:
        return Nodes(std::move(dates), std::move(d));
      case NodeKind::Dual2:
        return Nodes(std::move(dates), std::move(d2));
    }
    return Nodes();
  }
};

Nodes parse_dict(nb::handle dict) {
  const Py_ssize_t size = PyDict_Size(dict.ptr());
  if (size == 0) raise_value_error("nodes dict must not be empty");
  // Room for every entry up front (a dict that changes size while it is read raises).
  const auto n = static_cast<std::size_t>(std::max<Py_ssize_t>(size, 0));
  std::vector<Date> dates;
  dates.reserve(n);
  std::optional<NodeValueList> values;
  for_each_dict_entry(dict, [&](nb::handle key, nb::handle v) {
    if (!values) {
      values.emplace(NodeValueList{kind_of(v), {}, {}, {}});
      values->reserve(n);
    }
    dates.push_back(read_date(key, "nodes"));
    values->push(
        v,
        [](nb::handle x) {
          auto r = try_float(x);
          if (!r) raise_value_error("Node value must be float, Dual, or Dual2");
          return *r;
        },
        [&] { return "the value on " + dates.back().to_string(); });
  });
  return std::move(*values).into_nodes(std::move(dates));
}

Nodes parse_lists(nb::handle dates_obj, nb::handle values_obj) {
  nb::object seq = read_sequence(dates_obj, "nodes");
  std::vector<Date> dates;
  for_each_item(seq, [&](nb::handle item) { dates.push_back(read_date(item, "nodes")); });
  if (dates.empty()) raise_value_error("dates list must not be empty");
  nb::object seq_values = read_sequence(values_obj, "nodes");
  const auto length_error = [&](std::size_t m) {
    raise_value_error("dates and values must have the same length (nodes: " +
                      std::to_string(dates.size()) + " dates, " + std::to_string(m) + " values)");
  };
  // An empty values sequence has no first value to fix the kind.
  const Py_ssize_t given = PySequence_Size(seq_values.ptr());
  if (given < 0) throw nb::python_error();
  if (given == 0) length_error(0);
  nb::object first = nb::steal(PySequence_GetItem(seq_values.ptr(), 0));
  if (!first.is_valid()) throw nb::python_error();
  NodeValueList values{kind_of(first), {}, {}, {}};
  std::size_t m = 0;
  for_each_item(seq_values, [&](nb::handle item) {
    values.push(
        item, [](nb::handle x) { return read_float(x, "nodes"); },
        [&] { return "value " + std::to_string(m); });
    ++m;
  });
  if (m != dates.size()) length_error(m);
  return std::move(values).into_nodes(std::move(dates));
}

using calendar::Adjuster;
using calendar::DayCountConvention;

}  // namespace

Nodes parse_nodes(nb::handle nodes) {
  PyObject* o = nodes.ptr();
  if (PyDict_Check(o)) return parse_dict(nodes);
  const bool pair =
      (PyTuple_Check(o) && PyTuple_Size(o) == 2) || (PyList_Check(o) && PyList_Size(o) == 2);
  if (!pair)
    raise_value_error("nodes must be a dict {date: value, ...} or a tuple/list of (dates, values)");
  nb::object first = nb::steal(PySequence_GetItem(o, 0));
  nb::object second = nb::steal(PySequence_GetItem(o, 1));
  if (!first.is_valid() || !second.is_valid()) throw nb::python_error();
  return parse_lists(first, second);
}

Number parse_number(nb::handle value) {
  if (const Dual* d = as_dual(value)) return *d;
  if (const Dual2* d = as_dual2(value)) return *d;
  if (auto f = try_float(value)) return *f;
  raise_value_error("Parameter must be float, Dual, or Dual2");
}

InterpolationScheme parse_interpolation(const std::string& text) {
  return value_or_raise(
      parse_interpolation_scheme(text, SchemeAliases::Arguments, SchemeMessage::Listed));
}

SplineEndpoint parse_endpoint(const std::string& text) {
  return value_or_raise(parse_spline_endpoint(text));
}

calendar::DayCountConvention parse_day_count(const std::string& text) {
  return value_or_raise(calendar::parse_day_count(text, calendar::DayCountAliases::Arguments));
}

calendar::Adjuster parse_adjuster(const std::string& text) {
  return value_or_raise(calendar::parse_adjuster(text));
}

Date parse_date_or_tenor(nb::handle value, Date base, const calendar::BusinessCalendar* cal,
                         calendar::Adjuster modifier) {
  if (auto d = try_date(value)) return *d;
  if (!PyUnicode_Check(value.ptr()))
    raise_value_error("Expected a date or a tenor string (e.g. '1Y', '6M')");
  const calendar::Tenor tenor = value_or_raise(calendar::Tenor::parse(read_str(value, "tenor")));
  return value_or_raise(tenor.add_adjusted(base, cal, modifier));
}

CurveContainer parse_curve_container_json(const std::string& text) {
  // The documents of the three node curves have the same keys, so an untagged document reads
  // as discount factors; the tagged form keeps a line or forward curve what it is.
  if (auto curve = json::from_json<DiscountCurve>(text)) return CurveContainer{std::move(*curve)};
  if (auto tagged = json::from_json<CurveContainer>(text)) return std::move(*tagged);
  raise_value_error(
      "Could not parse base curve JSON. Must be a valid DiscountCurve, LineCurve, or "
      "ForwardCurve JSON.");
}

}  // namespace korb::curves::py
