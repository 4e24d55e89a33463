// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "core/check.hpp"
#include "json/codec.hpp"

namespace korb::json {

/// How a record field may be left out: never, as absent (`M{}`), or taking a default.
enum class Presence { kRequired, kOptional, kDefaulted };

/// One field of a record's document: its key, its member, how it may be left out, and the
/// codec `C` of its value form.
template <class R, class M, class C>
struct Field {
  using Record = R;
  using Member = M;
  using Form = C;

  std::string_view key;
  M R::*member;
  Presence presence;
  /// The default of a defaulted field; null means `M{}`.
  M (*make_default)();
};

/// A field that must be present; `C` overrides the value form of the member's type.
template <class C = void, class R, class M>
constexpr Field<R, M, CodecOr<C, M>> required(std::string_view key, M R::*member) {
  return {key, member, Presence::kRequired, nullptr};
}

/// A field that may be absent in the object form (it becomes `M{}`, for `std::optional` no
/// value); in the array form it must be given, `null` included.
template <class C = void, class R, class M>
constexpr Field<R, M, CodecOr<C, M>> optional(std::string_view key, M R::*member) {
  return {key, member, Presence::kOptional, nullptr};
}

/// A field that takes `make_default()` (or `M{}`) when absent, also when left off at the end
/// of the array form.
template <class C = void, class R, class M>
constexpr Field<R, M, CodecOr<C, M>> defaulted(
    std::string_view key, M R::*member, std::type_identity_t<M> (*make_default)() = nullptr) {
  return {key, member, Presence::kDefaulted, make_default};
}

/// The document of a record type: its name in messages and its fields in declared order.
template <class R, class... F>
struct RecordLayout {
  std::string_view name;
  std::tuple<F...> fields;
};

/// Declares a record's document; return it from `json_record(json::Tag<R>)` beside the type:
///   constexpr auto json_record(json::Tag<FXPair>) {
///     return json::record("FXPair", json::required("lhs", &FXPair::lhs),
///                         json::required("rhs", &FXPair::rhs));
///   }
template <class F0, class... F>
constexpr RecordLayout<typename F0::Record, F0, F...> record(std::string_view name, F0 first,
                                                             F... rest) {
  return {name, {first, rest...}};
}

namespace detail {

/// Calls `f(field, index)` for each field in order until one returns a failed Status.
template <class Tuple, class Fn>
Status each_field(const Tuple& fields, Fn&& f) {
  Status status;
  std::apply(
      [&](const auto&... field) {
        std::size_t i = 0;
        ((status = f(field, i++), status.has_value()) && ...);
      },
      fields);
  return status;
}

/// Returns the keys of a record's fields in declared order.
template <class R, class... F>
constexpr std::array<std::string_view, sizeof...(F)> field_keys(
    const RecordLayout<R, F...>& layout) {
  return std::apply([](const auto&... field) { return std::array{field.key...}; }, layout.fields);
}

template <class R, class F>
void apply_absent(R& out, const F& field) {
  using M = typename F::Member;
  out.*field.member = field.make_default != nullptr ? field.make_default() : M{};
}

}  // namespace detail

/// Writes a record as an object with its fields in declared order.
template <class R, class... F>
void write_record(Writer& w, const R& value, const RecordLayout<R, F...>& layout) {
  w.begin_object();
  std::apply(
      [&](const auto&... field) {
        ((w.key(field.key),
          std::remove_cvref_t<decltype(field)>::Form::write(w, value.*field.member)),
         ...);
      },
      layout.fields);
  w.end_object();
}

namespace detail {

/// Reads the object form of a record (the reader stands at its `{`).
template <class R, class... F>
Status read_record_object(Reader& r, R& out, const RecordLayout<R, F...>& layout) {
  constexpr std::size_t n = sizeof...(F);
  if (auto s = r.begin_object("a map"); !s) return s;
  const std::array<std::string_view, n> keys = field_keys(layout);
  std::array<bool, n> seen{};
  bool first = true;
  std::string scratch;
  std::string_view key;
  // Documents written here hold the fields in declared order: the field after the last one
  // read is tried first.
  std::size_t next = 0;
  while (true) {
    auto more = r.next_key(first, key, scratch);
    if (!more) return status_of(more);
    if (!*more) break;
    std::size_t index = next < n && keys[next] == key ? next : n;
    for (std::size_t i = 0; index == n && i < n; ++i) {
      if (keys[i] == key) index = i;
    }
    if (index == n) {
      if (auto s = r.colon(); !s) return s;
      if (auto s = r.skip_value(); !s) return s;
      continue;
    }
    if (seen[index]) return r.error("duplicate field `" + std::string(key) + "`");
    seen[index] = true;
    next = index + 1;
    if (auto s = r.colon(); !s) return s;
    auto read = each_field(layout.fields, [&](const auto& field, std::size_t i) -> Status {
      if (i != index) return {};
      return std::remove_cvref_t<decltype(field)>::Form::read(r, out.*field.member);
    });
    if (!read) return read;
  }
  if (auto s = r.end_object(); !s) return s;
  return each_field(layout.fields, [&](const auto& field, std::size_t i) -> Status {
    if (seen[i]) return {};
    if (field.presence == Presence::kRequired) {
      return r.error("missing field `" + std::string(field.key) + "`");
    }
    apply_absent(out, field);
    return {};
  });
}

/// Reads the array form of a record (the reader stands at its `[`); `label` names it in the
/// length message.
template <class R, class... F>
Status read_record_array(Reader& r, R& out, const RecordLayout<R, F...>& layout,
                         const Expected& label) {
  constexpr std::size_t n = sizeof...(F);
  if (auto s = r.begin_array("a sequence"); !s) return s;
  bool first = true;
  bool ended = false;
  std::size_t count = 0;
  auto read = each_field(layout.fields, [&](const auto& field, std::size_t) -> Status {
    if (!ended) {
      auto more = r.next_element(first);
      if (!more) return status_of(more);
      if (*more) {
        ++count;
        return std::remove_cvref_t<decltype(field)>::Form::read(r, out.*field.member);
      }
      ended = true;
    }
    if (field.presence != Presence::kDefaulted) {
      return r.invalid_length(count, Expected(label.prefix, label.name, label.variant, n));
    }
    apply_absent(out, field);
    return {};
  });
  if (!read) return read;
  return r.end_array();
}

}  // namespace detail

/// Reads a record in the object or the array form into `out`; messages name it as `label`
/// ("struct " and the layout's name, or "struct variant " and the enum and variant names).
template <class R, class... F>
Status read_record(Reader& r, R& out, const RecordLayout<R, F...>& layout, const Expected& label) {
  const int c = r.peek();
  if (c == '{') return detail::read_record_object(r, out, layout);
  if (c == '[') return detail::read_record_array(r, out, layout, label);
  return r.invalid_type(label);
}

/// Reads a record by its layout and runs the record type's `check` (see `Checked`), so that a
/// document is refused where the constructor would refuse the value it holds.
template <class R, class... F>
Status read_checked(Reader& r, R& out, const RecordLayout<R, F...>& layout) {
  if (auto s = read_record(r, out, layout, Expected("struct ", layout.name)); !s) return s;
  if (auto ok = check_value(out); !ok) return r.error(ok.error());
  return {};
}

/// The codec of every type that declares `json_record(json::Tag<T>)`.
template <class T>
requires requires { json_record(Tag<T>{}); }
struct Codec<T> {
  static constexpr auto layout = json_record(Tag<T>{});
  static void write(Writer& w, const T& v) { write_record(w, v, layout); }
  static Status read(Reader& r, T& v) { return read_checked(r, v, layout); }
};

}  // namespace korb::json
