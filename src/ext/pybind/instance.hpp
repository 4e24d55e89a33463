// SPDX-License-Identifier: MIT
#pragma once

// Instances of nanobind classes whose constructor and methods are raw CPython slots
// (Py_tp_init, Py_tp_methods, Py_tp_getset), so that their docstrings and text signatures are
// exactly those written in the method tables.
//
// An instance holds a `Bound<T>`: its native value and its borrow flag. Every member of a class
// (method, property, representation, number slot) borrows the value for the length of its call:
// shared by the members that read it, exclusive by the few that change it. A member whose borrow
// conflicts with one held (a method that Python code calls back into while the object is in
// use) raises RuntimeError: "Already mutably borrowed" for a shared borrow while an exclusive one
// is held, "Already borrowed" for an exclusive borrow while any is held.

#include <nanobind/nanobind.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "core/internal_error.hpp"
#include "pybind/convert.hpp"
#include "pybind/errors.hpp"

namespace korb::py {

namespace nb = nanobind;

/// How an instance's native value is in use: free, read by n calls, or held by one call that
/// changes it. Every change happens under the interpreter lock, so a load and a store (no
/// read-modify-write) keep it exact.
class BorrowFlag {
 public:
  // Provided, so that a Bound built by aggregate initialisation is not cleared as a whole first.
  BorrowFlag() noexcept : state_(0) {}

  /// Whether a call that changes the value holds it.
  bool exclusive() const { return state_.load(std::memory_order_relaxed) == kExclusive; }

  /// Takes a shared borrow; false while an exclusive one is held.
  bool try_shared() {
    const std::uint32_t s = state_.load(std::memory_order_relaxed);
    // A count one below the exclusive mark is refused too, so the count never reaches it.
    if (s >= kExclusive - 1) [[unlikely]]
      return false;
    state_.store(s + 1, std::memory_order_relaxed);
    return true;
  }
  void release_shared() {
    state_.store(state_.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
  }

  /// Takes the exclusive borrow; false while any borrow is held.
  bool try_exclusive() {
    if (state_.load(std::memory_order_relaxed) != 0) return false;
    state_.store(kExclusive, std::memory_order_relaxed);
    return true;
  }
  void release_exclusive() { state_.store(0, std::memory_order_relaxed); }

 private:
  static constexpr std::uint32_t kExclusive = ~std::uint32_t{0};
  std::atomic<std::uint32_t> state_;
};

/// What an instance of the bound class of `T` holds.
template <class T>
struct Bound {
  T value;
  BorrowFlag borrow;
};

/// Raises TypeError when `h`, an instance of a bound class, was made by `__new__` alone: its
/// native value was never built, so nothing may read it.
inline void require_initialized(nb::handle h) {
  if (!nb::inst_ready(h)) [[unlikely]]
    raise_not_initialized(h);
}

/// Returns what an initialised instance of the bound class of `T` holds; an instance made by
/// `__new__` alone raises TypeError.
template <class T>
Bound<T>& bound_of(PyObject* self) {
  require_initialized(self);
  return *nb::inst_ptr<Bound<T>>(self);
}

/// Returns the native value of an initialised instance, without a borrow (for readers that use
/// it before any Python code can run); an instance made by `__new__` alone raises TypeError.
template <class T>
T& instance_value(PyObject* self) {
  return bound_of<T>(self).value;
}

/// Whether a call only reads an instance's value or changes it.
enum class BorrowKind { Shared, Exclusive };

/// A borrow of an instance for the length of one call (see the comment at the top): a shared one
/// gives the value to read, the exclusive one the value to change.
template <class T, BorrowKind Kind>
class Borrow {
 public:
  explicit Borrow(PyObject* self) : bound_(bound_of<T>(self)) {
    if constexpr (Kind == BorrowKind::Shared) {
      if (!bound_.borrow.try_shared()) [[unlikely]]
        raise_already_mutably_borrowed();
    } else {
      if (!bound_.borrow.try_exclusive()) [[unlikely]]
        raise_already_borrowed();
    }
  }
  ~Borrow() {
    if constexpr (Kind == BorrowKind::Shared) {
      bound_.borrow.release_shared();
    } else {
      bound_.borrow.release_exclusive();
    }
  }
  Borrow(const Borrow&) = delete;
  Borrow& operator=(const Borrow&) = delete;

  std::conditional_t<Kind == BorrowKind::Shared, const T&, T&> value() const {
    return bound_.value;
  }

 private:
  Bound<T>& bound_;
};

template <class T>
using SharedBorrow = Borrow<T, BorrowKind::Shared>;
template <class T>
using ExclusiveBorrow = Borrow<T, BorrowKind::Exclusive>;

/// The reader of a bound class: returns the native value of `h` when it is an instance of the
/// bound class of `T`, nullptr when it is not. An instance held by a call that changes it counts
/// as not of the class (the caller copies or reads the value before any Python code can run, so
/// the reader takes no borrow of its own); an instance made by `__new__` alone raises TypeError.
template <class T>
const T* instance_if(nb::handle h) {
  if (!nb::isinstance<Bound<T>>(h)) return nullptr;
  require_initialized(h);
  const Bound<T>& b = *nb::inst_ptr<Bound<T>>(h);
  return b.borrow.exclusive() ? nullptr : &b.value;
}

/// As `instance_if`, but an instance made by `__new__` alone counts as not of the class either.
template <class T>
const T* ready_instance_if(nb::handle h) {
  if (!nb::isinstance<Bound<T>>(h) || !nb::inst_ready(h)) return nullptr;
  const Bound<T>& b = *nb::inst_ptr<Bound<T>>(h);
  return b.borrow.exclusive() ? nullptr : &b.value;
}

/// The reader of an argument that must be an instance of the bound class of `T`: returns its
/// native value; anything else raises TypeError "argument '<name>': expected <class_name>, not
/// <type>", an instance made by `__new__` alone TypeError as in `instance_if`, and an instance
/// held by a call that changes it RuntimeError "Already mutably borrowed".
template <class T>
const T& read_instance(nb::handle h, const char* name, const char* class_name) {
  if (!nb::isinstance<Bound<T>>(h))
    raise_argument_error(name, std::string("expected ") + class_name + ", not " + py_type_name(h));
  require_initialized(h);
  const Bound<T>& b = *nb::inst_ptr<Bound<T>>(h);
  if (b.borrow.exclusive()) raise_already_mutably_borrowed();
  return b.value;
}

/// Moves `value` into a fresh instance of the bound class of `T` (inside Py_tp_init); a second
/// `__init__` raises TypeError, so that the object's value never changes once made. The check
/// follows the conversion of the arguments, which may run Python code that calls `__init__`.
template <class T, class V>
void init_instance(PyObject* self, V&& value) {
  if (nb::inst_ready(self)) raise_type_error(py_type_name(self) + " object is already initialized");
  new (nb::inst_ptr<Bound<T>>(self)) Bound<T>{std::forward<V>(value), BorrowFlag()};
  nb::inst_mark_ready(self);
}

/// Returns a new instance of the bound class of `T` holding `value`.
template <class T>
PyObject* new_instance(T&& value) {
  using V = std::remove_cvref_t<T>;
  const nb::handle type = nb::type<Bound<V>>();
  if (!type.is_valid()) [[unlikely]]
    internal_error("new_instance: the class is not bound");
  nb::object self = nb::inst_alloc(type);
  new (nb::inst_ptr<Bound<V>>(self)) Bound<V>{std::forward<T>(value), BorrowFlag()};
  nb::inst_mark_ready(self);
  return self.release().ptr();
}

/// Runs `f` inside Py_tp_init: a C++ exception becomes the pending Python error and -1 is
/// returned.
template <class F>
int guarded_init(F&& f) noexcept {
  try {
    f();
    return 0;
  } catch (...) {
    set_pending_from_current_exception();
    return -1;
  }
}

}  // namespace korb::py
