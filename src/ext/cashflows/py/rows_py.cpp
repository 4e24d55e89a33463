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

// One overload per column type picks the conversion; the steal overloads take a new reference that
// is null when CPython fails, and column() checks for that null.
nb::object column_to_py(const std::string& x) { return nb::steal(result_to_py(x)); }
nb::object column_to_py(Date x) { return date_to_py(x); }
nb::object column_to_py(double x) { return nb::steal(PyFloat_FromDouble(x)); }
// A dual column is copied: the object handed out shares only the variable-name set.
nb::object column_to_py(const Number& x) { return number_to_py(x); }

// An empty optional becomes None and a full one goes to the overload of its held type; for example
// df on a row built without a curve reads None.
template <class T>
nb::object column_to_py(const std::optional<T>& x) {
  return x ? column_to_py(*x) : nb::none();
}

// Column is a pointer to a data member, so each getter below instantiates its own reader of w.row;
// an invalid object means a Python error is already set, and rethrowing it lets that error reach
// the caller.
template <auto Column>
nb::object column(const PyCashflowRow& w) {
  nb::object value = column_to_py(w.row.*Column);
  if (!value.is_valid()) throw nb::python_error();
  return value;
}

// Shows only the kind, the payment date and the notional, the last through format_positional, so a
// Fixed row reads CashflowRow(type='Fixed', payment=..., notional=...).
std::string row_repr(const PyCashflowRow& w) {
  const CashflowRow& row = w.row;
  return "CashflowRow(type='" + row.period_type + "', payment=" + row.payment.to_string() +
         ", notional=" + format_positional(row.notional) + ")";
}

// Rows are made only by the library: calling the class fails as for any type without __new__.
PyObject* row_new(PyTypeObject* type, PyObject*, PyObject*) {
  // The type's __module__ and __name__ give the qualified name in the message; raise_type_error
  // throws, so the lambda never returns normally and the call's outcome is what guarded gives for
  // that exception.
  return guarded([&]() -> PyObject* {
    nb::handle t(reinterpret_cast<PyObject*>(type));
    const std::string name = nb::cast<std::string>(nb::str(t.attr("__module__"))) + "." +
                             nb::cast<std::string>(nb::str(t.attr("__name__")));
    raise_type_error("cannot create '" + name + "' instances");
  });
}

}  // namespace

nb::list rows_into_py_list(std::vector<CashflowRow>&& rows) {
  // The rows are moved into a local vector, so the caller's vector no longer owns them after this
  // call, even when a later step throws.
  std::vector<CashflowRow> table = std::move(rows);
  // PyList_New leaves every slot null; if a step below fails, the list is released with its
  // unfilled slots still null, which CPython's list deallocation skips.
  nb::list out = nb::steal<nb::list>(PyList_New(static_cast<Py_ssize_t>(table.size())));
  // A failed allocation leaves a Python error set, which is rethrown as nb::python_error.
  if (!out.is_valid()) throw nb::python_error();
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Each row is moved out of the table into its own instance, so table[i] is left moved-from and
    // is not read again.
    PyObject* row = new_instance(PyCashflowRow{std::move(table[i])});
    // PyList_SetItem takes the reference, also when it fails.
    if (PyList_SetItem(out.ptr(), static_cast<Py_ssize_t>(i), row) != 0) throw nb::python_error();
  }
  // The list holds one reference to each row, in the order of the input vector.
  return out;
}

// The columns of amounts: the flow, its discounting and its settlement in another currency.
ClassBuilder<PyCashflowRow>& add_amount_columns(ClassBuilder<PyCashflowRow>& cls) {
  // Returns the same builder so that add_cashflow_row_class can chain finish() onto it;
  // add_cashflow_row_class calls this after registering the date and rate columns, so these amount
  // columns follow them.
  return cls
      .getter<column<&CashflowRow::cashflow>>(
          "cashflow",
          "The undiscounted amount, signed for the holder: negative is paid, positive received\n"
          "(a \"CreditProtection\" row holds the loss given default, (1 - recovery) x notional,\n"
          "received on default only). But a \"Deposit\" row holds the interest alone, positive\n"
          "for a positive notional (which pays it); an \"IRFuture\" row the undiscounted value\n"
          "(F - R) x notional x dcf; a \"PIKAccrual\" row the coupon added to the notional, which\n"
          "is not paid.")
      .getter<column<&CashflowRow::df>>(
          "df",
          "The discount factor at payment on the curve that discounts the row; None without a\n"
          "curve and on \"PIKAccrual\" rows; 1.0 on \"IRFuture\" rows, which are not discounted.")
      .getter<column<&CashflowRow::npv>>(
          "npv",
          "The present value of the row in its currency: cashflow x df, but on a settled row\n"
          "(one with a settlement_amount) settlement_amount x df, in the settlement currency. A\n"
          "\"CreditPremium\" row weights the discounted premium by the survival probability to\n"
          "its payment (adding, with premium_accrued, the premium accrued up to a default in the\n"
          "period); a \"CreditProtection\" row holds the loss given default times the\n"
          "probability of default within the period, discounted. None without a curve and on\n"
          "\"IRFuture\" and \"PIKAccrual\" rows.")
      .getter<column<&CashflowRow::settlement_amount>>(
          "settlement_amount",
          "The amount in the settlement currency, the cashflow converted at fx_rate, on every\n"
          "row of an NDIRS and on the rows of an NDXCS's non-deliverable leg; None on the other\n"
          "rows (an NDF's included).")
      .getter<column<&CashflowRow::fx_rate>>(
          "fx_rate",
          "The FX rate that converts the amount (its date's fixing, else the forward), on the\n"
          "rows with a settlement_amount; else None.")
      .getter<column<&CashflowRow::settlement_currency_label>>(
          "settlement_currency_label",
          "The settlement currency as the instrument was given it, on the rows with a\n"
          "settlement_amount; else None.");
}

void add_cashflow_row_class(nb::handle module) {
  // Every column is a read-only getter over the stored row with no setter, which keeps each row
  // unchanged once it is built.
  ClassBuilder<PyCashflowRow> cls(
      module, "CashflowRow",
      "One row of a cashflow table: the dates, rates and signed amount of a period, an\n"
      "exchange or an instrument's flow, with its discount factor and present value when a\n"
      "curve was given. Rows come from the cashflows() methods only; each column says what it\n"
      "holds on each kind of row (`period_type`).");
  // final() forbids subclassing, and the Py_tp_new slot is replaced by row_new, so calling
  // CashflowRow(...) from Python raises TypeError; repr uses row_repr, and the period_type
  // docstring lists the row kinds that the other columns' docstrings refer to.
  cls.final()
      .slot(Py_tp_new, reinterpret_cast<void*>(&row_new))
      .repr<row_repr>()
      .getter<column<&CashflowRow::period_type>>(
          "period_type",
          "The kind of row. Periods and legs: \"Fixed\", \"Float\", \"Cashflow\" (an exchange of\n"
          "notional, a cash amount, a bond's redemption, or a bill's or zero-coupon bond's one\n"
          "flow), \"CreditPremium\", \"CreditProtection\". Instruments add \"Deposit\",\n"
          "\"IRFuture\", \"Caplet\", \"Floorlet\", \"FXForward_Domestic\", \"FXForward_Foreign\",\n"
          "\"NDF_Domestic\", \"NDF_Foreign\" and the bond rows \"StepUp\", \"Amortizing\",\n"
          "\"Principal\", \"PIK\", \"PIKAccrual\", \"SubPeriodFloat\", \"CappedFloored\".")
      .getter<column<&CashflowRow::start>>(
          "start",
          "The start of the accrual period; the payment date of a flow that accrues nothing (an\n"
          "exchange, a cash amount, a coupon bond's redemption, an FX forward or NDF row).")
      .getter<column<&CashflowRow::end>>(
          "end", "The end of the accrual period; the payment date of a flow that accrues nothing.")
      .getter<column<&CashflowRow::payment>>(
          "payment", "The payment date (an FX forward's or NDF's delivery).")
      .getter<column<&CashflowRow::currency>>(
          "currency",
          "The currency of the amount, as the leg or instrument was given it (the pair's\n"
          "lower-case codes on FX forward and NDF rows); empty on the rows of an FRA, a deposit\n"
          "and a future.")
      .getter<column<&CashflowRow::notional>>(
          "notional",
          "The notional the amount is figured on, signed as its leg: a period's notional (a\n"
          "swap's receiving leg is built on minus the notional), a bond's face value, or its\n"
          "outstanding notional on \"Amortizing\", \"Principal\" and PIK rows. An exchange of\n"
          "notional or a cash amount (the \"Cashflow\" rows of legs and swaps) holds minus its\n"
          "amount, a bond's \"Cashflow\" row (its redemption, or a bill's or zero-coupon bond's\n"
          "one flow) the amount itself. \"FXForward_Domestic\" holds the forward's notional (its\n"
          "cashflow is minus it); \"FXForward_Foreign\", \"NDF_Domestic\" and \"NDF_Foreign\"\n"
          "hold the row's own amount, equal to its cashflow.")
      .getter<column<&CashflowRow::fixing_rate>>(
          "fixing_rate",
          "The observed rate without the spread, a decimal, on \"Float\" rows (None on a leg's\n"
          "rows without a curve); on a \"CappedFloored\" row of a fixed period, its fixing with\n"
          "the spread, before the cap and floor; the forward FX rate on \"FXForward_Foreign\"\n"
          "rows and the fixing, else the forward, on \"NDF_Foreign\" rows; None on the other\n"
          "rows.")
      .getter<column<&CashflowRow::rate>>(
          "rate",
          "The coupon rate with the spread, a decimal; 0.0 on rows that pay no coupon\n"
          "(exchanges, cash amounts, redemptions, principal, protection, the first currency's FX\n"
          "rows) and on float rows without a curve. \"Caplet\" and \"Floorlet\" rows hold the\n"
          "forward rate, \"IRFuture\" the rate R it is struck at (convexity adjustment included),\n"
          "\"FXForward_Foreign\" the forward FX rate and \"NDF_Foreign\" the contracted rate.")
      .getter<column<&CashflowRow::spread>>(
          "spread",
          "The spread, a decimal, on float rows (\"Float\", \"SubPeriodFloat\",\n"
          "\"CappedFloored\"); the volatility on \"Caplet\" and \"Floorlet\" rows (lognormal for\n"
          "black76, a normal decimal for bachelier); the convexity adjustment on \"IRFuture\"\n"
          "rows; 0.0 on the other rows.")
      .getter<column<&CashflowRow::dcf>>(
          "dcf",
          "The year fraction of the accrual period; 0.0 on a flow that accrues nothing\n"
          "(exchanges, cash amounts, a coupon bond's redemption, principal, protection, FX "
          "forward\n"
          "and NDF rows).");
  // The amount columns come last, and finish() runs once every slot and getter has been
  // registered.
  add_amount_columns(cls).finish();
}

}  // namespace korb::cashflows::py
