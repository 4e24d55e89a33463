// SPDX-License-Identifier: MIT
#pragma once

// The one way to bind a class: a builder over CPython's raw slots, whose constructor and methods
// read their arguments through parameter tables (pybind/params.hpp) and whose docstrings carry
// the text signatures of those tables.
//
//   struct PyDeposit { DepositInstrument deposit; };
//
//   constexpr Params kDepositParams{"PyDeposit", {required("effective"), ...}};
//   constexpr Params kNpvParams{"npv", {required("curves")}};
//
//   PyDeposit make_deposit(const Arguments& a) { ... a.as_date("effective") ... }
//   nb::object deposit_npv(const PyDeposit& self, const Arguments& a) { ... a.object("curves") }
//   std::string deposit_repr(const PyDeposit&) { return "Deposit(...)"; }
//
//   ClassBuilder<PyDeposit>(module, "PyDeposit", "A simple-interest deposit.")
//       .init<kDepositParams, make_deposit>()     // "PyDeposit(effective, ...)\n--\n\n" + doc
//       .method<kNpvParams, deposit_npv>()        // npv.__text_signature__ == "($self, curves)"
//       .repr<deposit_repr>()
//       .finish();                                // creates the type and lists it in __all__
//
// Functions return nb::object, a new PyObject*, double, bool, std::string, Number or Date.
// Every member borrows its object for its call (pybind/instance.hpp): `method`, `str`, `repr`,
// `unary` and `getter` take a shared borrow and read the value as `const W&`; `exclusive_method`
// takes the exclusive borrow and gets `W&` to change it. A borrow is taken after the arguments
// are bound and before they are converted, so that Python code run by a conversion (a
// `__float__`, a property) which calls back into the object meets the borrow.
// A method with an empty table takes no arguments (METH_NOARGS); `str`, and `unary` for number
// slots such as `Py_nb_negative`, take self alone. An object made by `__new__` alone raises
// TypeError from every member ("X object is not initialized"); a second `__init__` raises
// TypeError. Calling a `final()` class builds the instance in one vectorcall; other classes run
// `__new__` then `__init__`, so that a Python subclass's `__init__` is honoured. C++ exceptions
// become Python exceptions at the slot.

#include <nanobind/nanobind.h>

#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "autodiff/number.hpp"
#include "core/date.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/function.hpp"
#include "pybind/instance.hpp"
#include "pybind/module_tree.hpp"
#include "pybind/params.hpp"

namespace korb::py {

namespace nb = nanobind;

/// The type slot through which nanobind gives a class its own vectorcall (`Py_tp_vectorcall`,
/// which Python headers before 3.14 do not name).
inline constexpr int kTypeVectorcallSlot = 82;

/// Converts the result of a bound function into a new reference.
inline PyObject* result_to_py(nb::object&& o) { return o.release().ptr(); }
inline PyObject* result_to_py(PyObject* o) { return o; }
inline PyObject* result_to_py(double x) { return PyFloat_FromDouble(x); }
inline PyObject* result_to_py(bool b) { return PyBool_FromLong(b ? 1 : 0); }
inline PyObject* result_to_py(const std::string& s) {
  return PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size()));
}
inline PyObject* result_to_py(Number&& x) { return number_to_py(std::move(x)).release().ptr(); }
inline PyObject* result_to_py(Date d) { return date_to_py(d).release().ptr(); }

/// The slot functions the builder installs; each wraps one bound function.
namespace slots {

template <class W, const auto& P, auto F>
int init(PyObject* self, PyObject* args, PyObject* kwargs) {
  return guarded_init([&] { init_instance<W>(self, F(bind(P, args, kwargs))); });
}

// The call of a final class: binds the vectorcall arguments, builds the value, then the instance
// (no argument tuple, no separate `__new__` and `__init__`; the result is the one `init` gives).
template <class W, const auto& P, auto F>
PyObject* construct(PyObject* type, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
  return guarded([&] {
    // The value is built in its place in the instance (no move of it); an instance whose value
    // failed is not ready, so dropping it runs no destructor.
    nb::object self = nb::inst_alloc(type);
    new (nb::inst_ptr<Bound<W>>(self))
        Bound<W>{F(bind(P, args, PyVectorcall_NARGS(nargsf), kwnames)), BorrowFlag()};
    nb::inst_mark_ready(self);
    return self.release().ptr();
  });
}

// A method borrows its object (`Borrow`, shared or exclusive) after its arguments are bound and
// before they are converted, and keeps the borrow until its result is converted.
template <class W, const auto& P, auto F, class Borrow>
PyObject* method(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&] {
    const Arguments a = bind(P, args, nargs, kwnames);
    const Borrow borrow(self);
    return result_to_py(F(borrow.value(), a));
  });
}

template <class W, const auto& P, auto F, class Borrow>
PyObject* method_noargs(PyObject* self, PyObject*) {
  return guarded([&] {
    const Borrow borrow(self);
    return result_to_py(F(borrow.value(), Arguments(P)));
  });
}

template <const auto& P, auto F>
PyObject* static_method(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&] { return result_to_py(F(bind(P, args, nargs, kwnames))); });
}

// A slot of one argument, self: `__repr__`, `__str__`, `__neg__`, `__float__`.
template <class W, auto F>
PyObject* unary(PyObject* self) {
  return guarded([&] {
    const SharedBorrow<W> borrow(self);
    return result_to_py(F(borrow.value()));
  });
}

// The same as a METH_NOARGS method, which stands beside the slot under the slot's name.
template <class W, auto F>
PyObject* unary_method(PyObject* self, PyObject*) {
  return unary<W, F>(self);
}

template <class W, auto F>
PyObject* getter(PyObject* self, void*) {
  return guarded([&] {
    const SharedBorrow<W> borrow(self);
    return result_to_py(F(borrow.value()));
  });
}

}  // namespace slots

/// The name and docstring (as CPython writes those of its slot wrappers) of a unary number slot.
struct UnarySlotName {
  int slot;
  const char* name;
  const char* doc;
};

inline constexpr UnarySlotName kUnarySlotNames[] = {
    {Py_nb_negative, "__neg__", "__neg__($self, /)\n--\n\n-self"},
    {Py_nb_positive, "__pos__", "__pos__($self, /)\n--\n\n+self"},
    {Py_nb_absolute, "__abs__", "__abs__($self, /)\n--\n\nabs(self)"},
    {Py_nb_invert, "__invert__", "__invert__($self, /)\n--\n\n~self"},
    {Py_nb_int, "__int__", "__int__($self, /)\n--\n\nint(self)"},
    {Py_nb_float, "__float__", "__float__($self, /)\n--\n\nfloat(self)"},
};

// The position of `slot` in kUnarySlotNames, or -1 (an index: pointers into the table are not
// constant expressions under the sanitizers).
consteval int unary_slot_index(int slot) {
  for (std::size_t i = 0; i < std::size(kUnarySlotNames); ++i)
    if (kUnarySlotNames[i].slot == slot) return static_cast<int>(i);
  return -1;
}

/// How a method's docstring is written.
enum class DocStyle {
  TextSignature,  ///< "name($self, a)\n--\n\n" + body: `__text_signature__` and `__doc__` apart
  Plain,  ///< `__doc__` is "name($self, a)" (+ "\n\n" + body), beside the same `__text_signature__`
};

/// The tables a class keeps for its life (CPython keeps pointers into them).
struct ClassTables {
  std::deque<std::string> docs;
  std::vector<PyMethodDef> methods;
  std::vector<PyGetSetDef> getset;

  const char* keep(std::string doc) { return docs.emplace_back(std::move(doc)).c_str(); }
};

/// Builds one Python class over the native wrapper `W` (see the comment at the top).
template <class W>
class ClassBuilder {
 public:
  ClassBuilder(nb::handle module, const char* name, const char* doc = "")
      : module_(module), name_(name), doc_(doc), tables_(new ClassTables) {}

  /// The constructor: `F(const Arguments&)` returns the native value.
  template <const auto& P, auto F>
  ClassBuilder& init() {
    class_doc_ = signature_doc(P, false, doc_);
    slots_.push_back({Py_tp_init, reinterpret_cast<void*>(&slots::init<W, P, F>)});
    construct_ = reinterpret_cast<void*>(&slots::construct<W, P, F>);
    return *this;
  }

  /// A method named by its table: `F(const W&, const Arguments&)`, under a shared borrow.
  template <const auto& P, auto F>
  ClassBuilder& method(std::string_view doc = "") {
    return add_method<P, F, SharedBorrow<W>>(doc);
  }

  /// A method that changes its object: `F(W&, const Arguments&)`, under the exclusive borrow.
  template <const auto& P, auto F>
  ClassBuilder& exclusive_method(std::string_view doc = "") {
    return add_method<P, F, ExclusiveBorrow<W>>(doc);
  }

  /// A static method named by its table: `F(const Arguments&)`.
  template <const auto& P, auto F>
  ClassBuilder& static_method(std::string_view doc = "") {
    const ParamTable t = P;
    const char* d = tables_->keep(member_doc(t, false, doc, style_));
    tables_->methods.push_back({t.func, fn_cast(&slots::static_method<P, F>),
                                METH_FASTCALL | METH_KEYWORDS | METH_STATIC, d});
    return *this;
  }

  /// `__repr__`: `F(const W&)` returns the text.
  template <auto F>
  ClassBuilder& repr() {
    slots_.push_back({Py_tp_repr, reinterpret_cast<void*>(&slots::unary<W, F>)});
    return *this;
  }

  /// `__str__`: `F(const W&)` returns the text.
  template <auto F>
  ClassBuilder& str() {
    return unary<Py_tp_str, F>();
  }

  /// A slot that takes self alone and returns an object, such as `Py_nb_negative` or
  /// `Py_nb_float`: `F(const W&)`. A number slot also gets its method (`__float__`), which
  /// CPython would otherwise give as a wrapper of the slot that builds an object per call.
  template <int Slot, auto F>
  ClassBuilder& unary() {
    slots_.push_back({Slot, reinterpret_cast<void*>(&slots::unary<W, F>)});
    constexpr int i = unary_slot_index(Slot);
    if constexpr (i >= 0) {
      const UnarySlotName& n = kUnarySlotNames[i];
      tables_->methods.push_back(
          {n.name, fn_cast(&slots::unary_method<W, F>), METH_NOARGS | METH_COEXIST, n.doc});
    }
    return *this;
  }

  /// A read-only property: `F(const W&)`.
  template <auto F>
  ClassBuilder& getter(const char* name, const char* doc = nullptr) {
    tables_->getset.push_back({name, &slots::getter<W, F>, nullptr, doc, nullptr});
    return *this;
  }

  /// A raw slot, for behaviour the builder does not cover (number or comparison slots).
  ClassBuilder& slot(int id, void* fn) {
    slots_.push_back({id, fn});
    return *this;
  }

  /// How the docstrings of the methods added from here on are written.
  ClassBuilder& doc_style(DocStyle style) {
    style_ = style;
    return *this;
  }

  /// Refuses Python subclasses.
  ClassBuilder& final() {
    final_ = true;
    return *this;
  }

  /// Creates the class in `module` and lists it in `__all__`; returns the type.
  nb::object finish() {
    ClassTables& t = *tables_;
    if (!t.methods.empty()) {
      t.methods.push_back({nullptr, nullptr, 0, nullptr});
      slots_.push_back({Py_tp_methods, t.methods.data()});
    }
    if (!t.getset.empty()) {
      t.getset.push_back({nullptr, nullptr, nullptr, nullptr, nullptr});
      slots_.push_back({Py_tp_getset, t.getset.data()});
    }
    // Calling a final class builds the instance in one step; a class that Python code may
    // subclass keeps `__new__` then `__init__`, so that a subclass's own `__init__` runs.
    if (final_ && construct_ != nullptr) slots_.push_back({kTypeVectorcallSlot, construct_});
    slots_.push_back({0, nullptr});
    const char* doc = t.keep(class_doc_.empty() ? std::string(doc_) : class_doc_);
    nb::object type;
    if (final_) {
      type =
          nb::class_<Bound<W>>(module_, name_, nb::is_final(), nb::type_slots(slots_.data()), doc);
    } else {
      type = nb::class_<Bound<W>>(module_, name_, nb::type_slots(slots_.data()), doc);
    }
    add_class(module_, type);
    tables_ = nullptr;  // owned by the type from here on, for the life of the process
    return type;
  }

 private:
  template <const auto& P, auto F, class Borrow>
  ClassBuilder& add_method(std::string_view doc) {
    const ParamTable t = P;
    const char* d = tables_->keep(member_doc(t, true, doc, style_));
    if (t.size == 0) {
      tables_->methods.push_back(
          {t.func, fn_cast(&slots::method_noargs<W, P, F, Borrow>), METH_NOARGS, d});
    } else {
      tables_->methods.push_back(
          {t.func, fn_cast(&slots::method<W, P, F, Borrow>), METH_FASTCALL | METH_KEYWORDS, d});
    }
    return *this;
  }

  template <class Fn>
  static PyCFunction fn_cast(Fn f) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f));
  }

  // Both styles lead with the text signature that `inspect.signature` reads; the plain style
  // then repeats it as the first line of what `__doc__` shows.
  static std::string member_doc(const ParamTable& t, bool method, std::string_view body,
                                DocStyle style) {
    if (style == DocStyle::TextSignature) return signature_doc(t, method, body);
    std::string shown = text_signature(t, method);
    if (!body.empty()) shown += "\n\n" + std::string(body);
    return signature_doc(t, method, shown);
  }

  nb::handle module_;
  const char* name_;
  const char* doc_;
  std::string class_doc_;
  std::vector<PyType_Slot> slots_;
  bool final_ = false;
  void* construct_ = nullptr;
  DocStyle style_ = DocStyle::TextSignature;
  ClassTables* tables_;
};

/// Adds a module-level function named by its table, `F(const Arguments&)`, with the docstring
/// "name(a, b=...)\n--\n\n" + `doc`, and lists it in the module's `__all__`.
template <const auto& P, auto F>
void add_function(nb::handle module, std::string_view doc = "") {
  const ParamTable t = P;
  auto* tables = new ClassTables;  // kept for the life of the process, as CPython needs
  const char* d = tables->keep(signature_doc(t, false, doc));
  tables->methods.push_back(
      {t.func,
       reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&slots::static_method<P, F>)),
       METH_FASTCALL | METH_KEYWORDS, d});
  add_function(module, tables->methods.front());
}

}  // namespace korb::py
