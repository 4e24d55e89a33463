// SPDX-License-Identifier: MIT
// The Python class CashflowRow.

#include "cashflows/py/rows_py.hpp"

#include <optional>
#include <string>
#include <utility>

#include "core/format.hpp"
#include "pybind/classes.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"

namespace korb::cashflows::py {

using namespace korb::py;

namespace {

nb::object column_to_py(const std::string& x) { return nb::steal(result_to_py(x)); }
nb::object column_to_py(Date x) { return date_to_py(x); }
nb::object column_to_py(double x) { return nb::steal(PyFloat_FromDouble(x)); }
// A dual column is copied: the object handed out shares only the variable-name set.
nb::object column_to_py(const Number& x) { return number_to_py(x); }

template <class T>
nb::object column_to_py(const std::optional<T>& x) {
  return x ? column_to_py(*x) : nb::none();
}

template <auto Column>
nb::object column(const PyCashflowRow& w) {
  nb::object value = column_to_py(w.row.*Column);
  if (!value.is_valid()) throw nb::python_error();
  return value;
}

std::string row_repr(const PyCashflowRow& w) {
  const CashflowRow& row = w.row;
  return "CashflowRow(type='" + row.period_type + "', payment=" + row.payment.to_string() +
         ", notional=" + format_plain(row.notional) + ")";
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
  ClassBuilder<PyCashflowRow>(
      module, "CashflowRow",
      "One row of a cashflow table: the dates, rates and signed amount of a period or an\n"
      "exchange, with its discount factor and present value when a curve was given. Rows come\n"
      "from the cashflows() methods only.")
      .final()
      .slot(Py_tp_new, reinterpret_cast<void*>(&row_new))
      .repr<row_repr>()
      .getter<column<&CashflowRow::period_type>>(
          "period_type",
          "The kind of row: \"Fixed\", \"Float\", \"Cashflow\" (an exchange), \"CreditPremium\", "
          "...")
      .getter<column<&CashflowRow::start>>("start", "The start of the accrual period.")
      .getter<column<&CashflowRow::end>>("end", "The end of the accrual period.")
      .getter<column<&CashflowRow::payment>>("payment", "The payment date.")
      .getter<column<&CashflowRow::currency>>("currency", "The currency of the amount.")
      .getter<column<&CashflowRow::notional>>(
          "notional", "The period's notional; for an exchange, minus its amount.")
      .getter<column<&CashflowRow::fixing_rate>>(
          "fixing_rate", "The observed float rate without spread, a decimal; None for fixed rows.")
      .getter<column<&CashflowRow::rate>>(
          "rate", "The coupon rate with the spread, a decimal (0.0 for an exchange).")
      .getter<column<&CashflowRow::spread>>("spread", "The spread, a decimal.")
      .getter<column<&CashflowRow::dcf>>("dcf", "The year fraction of the accrual period.")
      .getter<column<&CashflowRow::cashflow>>(
          "cashflow", "The undiscounted amount, signed: negative is paid, positive received.")
      .getter<column<&CashflowRow::df>>(
          "df", "The discount factor at payment; None when no curve was given.")
      .getter<column<&CashflowRow::npv>>(
          "npv", "The present value, cashflow x df; None when no curve was given.")
      .getter<column<&CashflowRow::settlement_amount>>(
          "settlement_amount",
          "The amount in the settlement currency (non-deliverable rows), else None.")
      .getter<column<&CashflowRow::fx_rate>>(
          "fx_rate", "The FX rate that converts the amount (non-deliverable rows), else None.")
      .getter<column<&CashflowRow::settlement_currency_label>>(
          "settlement_currency_label", "The settlement currency (non-deliverable rows), else None.")
      .finish();
}

}  // namespace korb::cashflows::py
