// SPDX-License-Identifier: MIT
// The Python class CashflowRow.

#include "cashflows/py/rows_py.hpp"

#include <optional>
#include <string>
#include <utility>

#include "cashflows/py/class_py.hpp"
#include "core/format.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"

namespace korb::cashflows::py {

using namespace korb::py;

namespace {

nb::object column_to_py(const std::string& x) { return nb::steal(str_to_py(x)); }
nb::object column_to_py(Date x) { return date_to_py(x); }
nb::object column_to_py(double x) { return nb::steal(PyFloat_FromDouble(x)); }
// A dual column is copied: the object handed out shares only the variable-name set.
nb::object column_to_py(const Number& x) { return number_to_py(x); }

template <class T>
nb::object column_to_py(const std::optional<T>& x) {
  return x ? column_to_py(*x) : nb::none();
}

template <auto Column>
PyObject* get_column(PyObject* self, void*) {
  return guarded([&] {
    const CashflowRow& row = instance_value<PyCashflowRow>(self).row;
    nb::object value = column_to_py(row.*Column);
    if (!value.is_valid()) throw nb::python_error();
    return value.release().ptr();
  });
}

template <auto Column>
PyGetSetDef column(const char* name) {
  return {name, &get_column<Column>, nullptr, "", nullptr};
}

const PyGetSetDef kColumns[] = {
    column<&CashflowRow::period_type>("period_type"),
    column<&CashflowRow::start>("start"),
    column<&CashflowRow::end>("end"),
    column<&CashflowRow::payment>("payment"),
    column<&CashflowRow::currency>("currency"),
    column<&CashflowRow::notional>("notional"),
    column<&CashflowRow::fixing_rate>("fixing_rate"),
    column<&CashflowRow::rate>("rate"),
    column<&CashflowRow::spread>("spread"),
    column<&CashflowRow::dcf>("dcf"),
    column<&CashflowRow::cashflow>("cashflow"),
    column<&CashflowRow::df>("df"),
    column<&CashflowRow::npv>("npv"),
    column<&CashflowRow::settlement_amount>("settlement_amount"),
    column<&CashflowRow::fx_rate>("fx_rate"),
    column<&CashflowRow::settlement_currency_label>("settlement_currency_label"),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyObject* row_repr(PyObject* self) {
  return guarded([&] {
    const CashflowRow& row = instance_value<PyCashflowRow>(self).row;
    return str_to_py("CashflowRow(type='" + row.period_type + "', payment=" +
                     row.payment.to_string() + ", notional=" + format_plain(row.notional) + ")");
  });
}

// Rows are made only by the library: calling the class fails as for any type without __new__.
PyObject* row_new(PyTypeObject* type, PyObject*, PyObject*) {
  return guarded([&]() -> PyObject* {
    nb::handle t(reinterpret_cast<PyObject*>(type));
    const std::string name = nb::cast<std::string>(nb::str(t.attr("__module__"))) + "." +
                             nb::cast<std::string>(nb::str(t.attr("__name__")));
    raise_type_error("cannot create '" + name + "' instances");
  });
}

// CPython keeps the tables' pointers and never writes through them.
const PyType_Slot kSlots[] = {
    {Py_tp_new, reinterpret_cast<void*>(&row_new)},
    {Py_tp_repr, reinterpret_cast<void*>(&row_repr)},
    {Py_tp_getset, const_cast<PyGetSetDef*>(kColumns)},
    {0, nullptr},
};

}  // namespace

nb::list rows_into_py_list(std::vector<CashflowRow>&& rows) {
  std::vector<CashflowRow> table = std::move(rows);
  nb::list out = nb::steal<nb::list>(PyList_New(static_cast<Py_ssize_t>(table.size())));
  if (!out.is_valid()) throw nb::python_error();
  for (std::size_t i = 0; i < table.size(); ++i) {
    PyObject* row = new_instance(PyCashflowRow{std::move(table[i])});
    // PyList_SetItem takes the reference, also when it fails.
    if (PyList_SetItem(out.ptr(), static_cast<Py_ssize_t>(i), row) != 0) throw nb::python_error();
  }
  return out;
}

void add_cashflow_row_class(nb::handle module) {
  add_slot_class<PyCashflowRow>(module, "CashflowRow", "", kSlots);
}

}  // namespace korb::cashflows::py
