// SPDX-License-Identifier: MIT
#include "pybind/function.hpp"

#include <array>
#include <string>
#include <vector>

#include "pybind/errors.hpp"
#include "pybind/module_tree.hpp"

namespace korb::py {

namespace {

// The text is copied out as UTF-8. A str that cannot be encoded, such as one with a lone
// surrogate, throws the pending UnicodeEncodeError.
std::string str_of(PyObject* s) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(s, &size);
  if (data == nullptr) throw nb::python_error();
  return std::string(data, static_cast<std::size_t>(size));
}

// Whether the name `name` is the `size` bytes at `text`.
bool same_text(const char* name, const char* text, std::size_t size) {
  // Matching "rate" against the 5 bytes "rates" stops at i = 4 on the name's NUL, and 4 != 5, so
  // there is no match. A key with a NUL byte inside can never match, because the name ends there.
  std::size_t i = 0;
  while (i < size && name[i] != '\0' && name[i] == text[i]) ++i;
  return i == size && name[i] == '\0';
}

}  // namespace

// Arguments are bound in three steps: the positional ones into their slots first, then each
// keyword by name, then a check that every required slot was filled. `out` must hold at least
// names.size() entries.
void bind_arguments(const char* func, std::span<const char* const> names, std::size_t n_required,
                    PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    std::span<PyObject*> out, std::size_t n_positional_only,
                    std::size_t n_positional) {
  // The callable's name as messages show it, built only when one is raised.
  const auto fn = [func] { return std::string(func) + "()"; };
  const std::size_t n = names.size();
  const auto npos = static_cast<std::size_t>(nargs);
  // With 3 names, n_positional 2 and 3 positional arguments, this raises "takes at most 2
  // positional arguments (3 given)". When n_positional covers every name, only the next check
  // applies.
  if (n_positional < n && npos > n_positional) {
    raise_type_error(fn() + " takes at most " + std::to_string(n_positional) +
                     " positional arguments (" + std::to_string(nargs) + " given)");
  }
  if (npos > n) {
    raise_type_error(fn() + " takes at most " + std::to_string(n) + " arguments (" +
                     std::to_string(nargs) + " given)");
  }
  // The slots past the positional arguments are cleared, so a null slot means the parameter was
  // not given; the checks below rely on that.
  for (std::size_t i = 0; i < npos; ++i) out[i] = args[i];
  for (std::size_t i = npos; i < n; ++i) out[i] = nullptr;

  const Py_ssize_t nkw = kwnames == nullptr ? 0 : PyTuple_Size(kwnames);
  for (Py_ssize_t k = 0; k < nkw; ++k) {
    PyObject* key = PyTuple_GetItem(kwnames, k);
    if (key == nullptr) throw nb::python_error();
    if (!PyUnicode_Check(key)) raise_type_error("keywords must be strings");
    // The key's text is taken once (str objects keep it) and compared with each name in place.
    std::size_t p = n;
    Py_ssize_t size = 0;
    if (const char* text = PyUnicode_AsUTF8AndSize(key, &size)) {
      p = 0;
      while (p < n && !same_text(names[p], text, static_cast<std::size_t>(size))) ++p;
    } else {
      PyErr_Clear();  // not encodable, so no parameter's name: reported as unexpected below
    }
    if (p == n)
      raise_type_error(fn() + " got an unexpected keyword argument '" + str_of(key) + "'");
    // For example, with n_positional_only 1, passing the first parameter by keyword is refused
    // here, naming it.
    if (p < n_positional_only) {
      raise_type_error(fn() + " got some positional-only arguments passed as keyword arguments: '" +
                       names[p] + "'");
    }
    if (out[p] != nullptr) {
      raise_type_error("argument for " + fn() + " given by name ('" + names[p] +
                       "') and position (" + std::to_string(p + 1) + ")");
    }
    // In the vectorcall layout, keyword values follow the nargs positional ones, in the order of
    // kwnames.
    out[p] = args[nargs + k];
  }
  // This is a shortcut: with no keywords, nargs positional arguments fill the first nargs slots,
  // so they already cover every required one.
  if (nkw == 0 && npos >= n_required) return;
  for (std::size_t p = 0; p < n_required; ++p) {
    if (out[p] == nullptr) {
      raise_type_error(fn() + " missing required argument '" + names[p] + "' (pos " +
                       std::to_string(p + 1) + ")");
    }
  }
}

void bind_tuple_arguments(const char* func, std::span<const char* const> names,
                          std::size_t n_required, PyObject* args, PyObject* kwargs,
                          std::span<PyObject*> out, std::size_t n_positional_only,
                          std::size_t n_positional) {
  const Py_ssize_t nargs = PyTuple_Size(args);
  if (nargs < 0) throw nb::python_error();
  const Py_ssize_t nkw = kwargs == nullptr ? 0 : PyDict_Size(kwargs);
  if (nkw < 0) throw nb::python_error();
  // The values in vectorcall order, positional then keyword; the tuple and the dict keep every
  // one alive for the call. Short calls need no allocation.
  const auto total = static_cast<std::size_t>(nargs + nkw);
  // Calls with up to 16 arguments use this stack array; longer ones fall to the vector below.
  std::array<PyObject*, 16> inline_values;
  std::vector<PyObject*> more;
  PyObject** values = inline_values.data();
  if (total > inline_values.size()) {
    more.resize(total);
    values = more.data();
  }
  // PyTuple_GetItem returns borrowed references, which the args tuple keeps alive.
  for (Py_ssize_t i = 0; i < nargs; ++i) values[i] = PyTuple_GetItem(args, i);
  nb::object kwnames;
  if (nkw > 0) {
    kwnames = nb::steal(PyTuple_New(nkw));
    if (!kwnames.is_valid()) throw nb::python_error();
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    Py_ssize_t pos = 0;
    Py_ssize_t k = 0;
    // The k < nkw bound keeps the writes within the tuple and within the values array, both sized
    // from the dict length read above.
    while (k < nkw && PyDict_Next(kwargs, &pos, &key, &value)) {
      // PyDict_Next gives borrowed references, and PyTuple_SetItem steals one, so the key is
      // increfed first. The value stays borrowed, kept alive by the dict.
      Py_INCREF(key);
      PyTuple_SetItem(kwnames.ptr(), k, key);  // steals the new reference
      values[nargs + k] = value;
      ++k;
    }
  }
  // When there are no keywords, kwnames stays empty and null is passed, which bind_arguments reads
  // as zero keywords.
  bind_arguments(func, names, n_required, values, nargs,
                 kwnames.is_valid() ? kwnames.ptr() : nullptr, out, n_positional_only,
                 n_positional);
}

void bind_arguments(const char* func, std::span<const char* const> names, std::size_t n_required,
                    nb::args args, nb::kwargs kwargs, std::span<PyObject*> out,
                    std::size_t n_positional_only) {
  // Here every parameter may be given by position, since n_positional keeps its default.
  bind_tuple_arguments(func, names, n_required, args.ptr(), kwargs.ptr(), out, n_positional_only);
}

void add_function(nb::handle module, const PyMethodDef& def) {
  // CPython keeps the pointer and never writes through it; the definitions are constant tables.
  nb::str module_name = qualified_module_name(module);
  PyObject* f = PyCFunction_NewEx(const_cast<PyMethodDef*>(&def), module.ptr(), module_name.ptr());
  if (f == nullptr) throw nb::python_error();
  // The function is added under its own ml_name, and add_object takes over the new reference.
  add_object(module, def.ml_name, nb::steal(f));
}

}  // namespace korb::py
