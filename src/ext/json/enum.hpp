// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/internal_error.hpp"
#include "core/option_table.hpp"
#include "json/codec.hpp"
#include "json/record.hpp"

namespace korb::json {

/// The payload kind of an enum variant: none, one value, or named fields.
enum class VariantKind { kUnit, kNewtype, kStruct };

/// A variant of a `std::variant` sum type: its name, payload kind, the index of its
/// alternative, and how its payload is written and read.
template <class V>
struct VariantEntry {
  std::string_view name;
  VariantKind kind;
  std::size_t alternative;
  /// Writes the payload; unused for a unit variant.
  void (*write)(Writer&, const V&);
  /// Reads the payload into a new alternative (a unit variant reads nothing); `expected` names
  /// a struct variant's fields in messages.
  Status (*read)(Reader&, V&, const Expected& expected);
};

/// The document of a sum type whose variants may carry payloads, in tag order.
template <class V, std::size_t N>
struct TaggedEnumLayout {
  std::string_view name;
  std::array<VariantEntry<V>, N> variants;
};

/// Declares a sum type's document; return it from `json_tagged_enum(json::Tag<V>)`:
///   constexpr auto json_tagged_enum(json::Tag<Algorithm>) {
///     return json::tagged_enum<Algorithm>("Algorithm",
///         {json::unit_variant<Algorithm, LevenbergMarquardt>("LevenbergMarquardt"),
///          json::struct_variant<Algorithm, GradientDescent>("GradientDescent")});
///   }
template <class V, std::size_t N>
constexpr TaggedEnumLayout<V, N> tagged_enum(std::string_view name,
                                             const VariantEntry<V> (&variants)[N]) {
  return {name, std::to_array(variants)};
}

namespace detail {

template <class V, class Alt, std::size_t... I>
constexpr std::size_t alternative_index(std::index_sequence<I...>) {
  std::size_t index = sizeof...(I);
  ((std::is_same_v<std::variant_alternative_t<I, V>, Alt> && index == sizeof...(I) ? void(index = I)
                                                                                   : void()),
   ...);
  return index;
}

template <class V, class Alt>
constexpr std::size_t alternative_index() {
  constexpr std::size_t index =
      alternative_index<V, Alt>(std::make_index_sequence<std::variant_size_v<V>>{});
  static_assert(index < std::variant_size_v<V>, "not an alternative of the variant");
  return index;
}

/// Returns the list of names for the unknown-variant message: "`A`", "`A` or `B`", or
/// "one of `A`, `B`, `C`".
std::string variant_list(const std::string_view* names, std::size_t count);

/// Reads the variant name of an enum value, either a bare string (`braced` false) or the key
/// of a one-member object followed by its ":" (`braced` true); `index` is its place in
/// `names`. A bare name whose variant needs a payload fails here.
Status read_variant_head(Reader& r, const std::string_view* names, const VariantKind* kinds,
                         std::size_t count, std::size_t& index, bool& braced);

/// Closes the one-member object of a braced enum value.
Status close_variant(Reader& r);

}  // namespace detail

/// A variant without payload, written as its bare name.
template <class V, class Alt>
constexpr VariantEntry<V> unit_variant(std::string_view name) {
  return {name, VariantKind::kUnit, detail::alternative_index<V, Alt>(), nullptr,
          [](Reader&, V& v, const Expected&) -> Status {
            v.template emplace<Alt>();
            return {};
          }};
}

/// A variant with one value: the alternative itself in the form of codec `C`
/// (`Codec<Alt>` by default), written as {"Name": value}.
template <class V, class Alt, class C = void>
constexpr VariantEntry<V> newtype_variant(std::string_view name) {
  return {name, VariantKind::kNewtype, detail::alternative_index<V, Alt>(),
          [](Writer& w, const V& v) { CodecOr<C, Alt>::write(w, std::get<Alt>(v)); },
          [](Reader& r, V& v, const Expected&) -> Status {
            Alt alt{};
            if (auto s = CodecOr<C, Alt>::read(r, alt); !s) return s;
            v = std::move(alt);
            return {};
          }};
}

namespace detail {

template <class T>
struct MemberOf;
template <class R, class M>
struct MemberOf<M R::*> {
  using Record = R;
  using Member = M;
};

}  // namespace detail

/// A variant with one value held in the field `Member` of its alternative
/// (`&Fixed::value`), written as {"Name": value} in the form of codec `C`.
template <class V, auto Member, class C = void>
constexpr VariantEntry<V> newtype_variant(std::string_view name) {
  using Alt = typename detail::MemberOf<decltype(Member)>::Record;
  using M = typename detail::MemberOf<decltype(Member)>::Member;
  return {name, VariantKind::kNewtype, detail::alternative_index<V, Alt>(),
          [](Writer& w, const V& v) { CodecOr<C, M>::write(w, std::get<Alt>(v).*Member); },
          [](Reader& r, V& v, const Expected&) -> Status {
            Alt alt{};
            if (auto s = CodecOr<C, M>::read(r, alt.*Member); !s) return s;
            v = std::move(alt);
            return {};
          }};
}

/// A variant with named fields: the alternative's record (declared by `json_record`) written
/// as {"Name": {fields}}, also read from the array form of its fields.
template <class V, class Alt>
constexpr VariantEntry<V> struct_variant(std::string_view name) {
  return {name, VariantKind::kStruct, detail::alternative_index<V, Alt>(),
          [](Writer& w, const V& v) { write_record(w, std::get<Alt>(v), json_record(Tag<Alt>{})); },
          [](Reader& r, V& v, const Expected& expected) -> Status {
            Alt alt{};
            if (auto s = read_record(r, alt, json_record(Tag<Alt>{}), expected); !s) return s;
            v = std::move(alt);
            return {};
          }};
}

/// Writes a sum type: a unit variant as its bare name, any other as {"Name": payload}.
template <class V, std::size_t N>
void write_tagged_enum(Writer& w, const V& value, const TaggedEnumLayout<V, N>& layout) {
  for (const auto& v : layout.variants) {
    if (v.alternative != value.index()) continue;
    if (v.kind == VariantKind::kUnit) return w.string(v.name);
    w.begin_object();
    w.key(v.name);
    v.write(w, value);
    w.end_object();
    return;
  }
  internal_error("variant without a name in the document of " + std::string(layout.name));
}

/// Reads a sum type: a bare name for a unit variant, or {"Name": payload}.
template <class V, std::size_t N>
Status read_tagged_enum(Reader& r, V& out, const TaggedEnumLayout<V, N>& layout) {
  std::array<std::string_view, N> names;
  std::array<VariantKind, N> kinds;
  for (std::size_t i = 0; i < N; ++i) {
    names[i] = layout.variants[i].name;
    kinds[i] = layout.variants[i].kind;
  }
  std::size_t index = 0;
  bool braced = false;
  if (auto s = detail::read_variant_head(r, names.data(), kinds.data(), N, index, braced); !s) {
    return s;
  }
  const auto& entry = layout.variants[index];
  if (braced && entry.kind == VariantKind::kUnit) {
    if (auto s = r.read_null("unit"); !s) return s;
  }
  if (auto s = entry.read(r, out, Expected("struct variant ", layout.name, entry.name)); !s) {
    return s;
  }
  return braced ? detail::close_variant(r) : Status{};
}

/// The codec of every enum whose names file gives its tags (`json_tags(EnumTags<E>)`): the bare
/// tag, also read from {"Tag": null}.
template <class E>
requires requires { json_tags(EnumTags<E>{}); }
struct Codec<E> {
  static constexpr std::size_t kMaxTags = 16;
  static void write(Writer& w, E v) {
    for (const JsonTag<E>& t : json_tags(EnumTags<E>{})) {
      if (t.value == v) return w.string(t.tag);
    }
    internal_error("enum value without a JSON tag");
  }
  static Status read(Reader& r, E& v) {
    const std::span<const JsonTag<E>> tags = json_tags(EnumTags<E>{});
    if (tags.size() > kMaxTags) internal_error("too many JSON tags for one enum");
    std::array<std::string_view, kMaxTags> names;
    std::array<VariantKind, kMaxTags> kinds;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      names[i] = tags[i].tag;
      kinds[i] = VariantKind::kUnit;
    }
    std::size_t index = 0;
    bool braced = false;
    if (auto s =
            detail::read_variant_head(r, names.data(), kinds.data(), tags.size(), index, braced);
        !s) {
      return s;
    }
    v = tags[index].value;
    if (!braced) return {};
    if (auto s = r.read_null("unit"); !s) return s;
    return detail::close_variant(r);
  }
};

/// The codec of every sum type that declares `json_tagged_enum(json::Tag<V>)`.
template <class V>
requires requires { json_tagged_enum(Tag<V>{}); }
struct Codec<V> {
  static constexpr auto layout = json_tagged_enum(Tag<V>{});
  static void write(Writer& w, const V& v) { write_tagged_enum(w, v, layout); }
  static Status read(Reader& r, V& v) { return read_tagged_enum(r, v, layout); }
};

}  // namespace korb::json
