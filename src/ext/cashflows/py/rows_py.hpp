// SPDX-License-Identifier: MIT
#pragma once

// The Python class CashflowRow, through which every cashflow table reaches Python.

#include <nanobind/nanobind.h>

#include <vector>

#include "cashflows/cashflow_row.hpp"

namespace korb::cashflows::py {

/// The object behind the Python class CashflowRow: one row, never changed.
struct PyCashflowRow {
  CashflowRow row;
};

/// Moves each row, in order, into a new CashflowRow object of a new list.
nanobind::list rows_into_py_list(std::vector<korb::cashflows::CashflowRow>&& rows);

/// Adds the class CashflowRow to the submodule `cashflows`.
void add_cashflow_row_class(nanobind::handle module);

}  // namespace korb::cashflows::py
