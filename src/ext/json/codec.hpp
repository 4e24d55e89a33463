// SPDX-License-Identifier: MIT
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "autodiff/number.hpp"
#include "json/date_text.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"

namespace korb::json {

/// Names a type for the document hooks found by argument-dependent lookup (`json_record`,
/// `json_tagged_enum`).
template <class T>
struct Tag {};

/// The document form of `T`: `static void write(Writer&, const T&)` and
/// `static Status read(Reader&, T&)`, reading exactly one value into a default-made `T`.
template <class T>
struct Codec;

/// The codec `C`, or `Codec<T>` when `C` is void: how fields and elements pick their form.
template <class C, class T>
using CodecOr = std::conditional_t<std::is_void_v<C>, Codec<T>, C>;

/// Turns a failed Result of any type into a failed Status.
template <class T>
Status status_of(const Result<T>& result) {
  if (result) return {};
  return Error{result.error()};
}

template <>
struct Codec<bool> {
  static void write(Writer& w, bool v) { w.boolean(v); }
  static Status read(Reader& r, bool& v) { return r.read_bool(v); }
};

template <>
struct Codec<double> {
  static void write(Writer& w, double v) { w.float64(v); }
  static Status read(Reader& r, double& v) { return r.read_float(v); }
};

template <std::integral I>
requires(!std::same_as<I, bool>) struct Codec<I> {
  static void write(Writer& w, I v) {
    if constexpr (std::is_signed_v<I>) {
      w.integer(v);
    } else {
      w.unsigned_integer(v);
    }
  }
  static Status read(Reader& r, I& v) { return r.read_integer(v); }
};

template <>
struct Codec<std::string> {
  static void write(Writer& w, const std::string& v) { w.string(v); }
  static Status read(Reader& r, std::string& v) { return r.read_string(v); }
};

/// A `Number` is written as its real part and read back as a plain float.
template <>
struct Codec<autodiff::Number> {
  static void write(Writer& w, const autodiff::Number& v) { w.float64(autodiff::real(v)); }
  static Status read(Reader& r, autodiff::Number& v) {
    double x = 0;
    if (auto s = r.read_float(x); !s) return s;
    v = x;
    return {};
  }
};

/// A date is written as its date text and read from a date text in a JSON string.
template <>
struct Codec<CivilDate> {
  static void write(Writer& w, CivilDate v) { w.date(v); }
  static Status read(Reader& r, CivilDate& v) {
    std::string scratch;
    std::string_view text;
    if (auto s = r.read_str(text, scratch, "a formatted date string"); !s) return s;
    auto date = parse_date_text(text);
    if (!date) return r.error(date.error());
    v = *date;
    return {};
  }
};

/// The key form of map keys: `static Result<K> parse(std::string_view)` and
/// `static void write(Writer&, const K&)`, which writes the member key.
template <class K>
struct KeyCodec;

template <>
struct KeyCodec<CivilDate> {
  static Result<CivilDate> parse(std::string_view text) { return parse_date_text(text); }
  static void write(Writer& w, CivilDate k) { w.date_key(k); }
};

template <>
struct KeyCodec<std::string> {
  static Result<std::string> parse(std::string_view text) { return std::string(text); }
  static void write(Writer& w, const std::string& k) { w.key(k); }
};

/// An optional value: the value or `null`, read from either.
template <class C = void>
struct OptionalOf {
  template <class T>
  static void write(Writer& w, const std::optional<T>& v) {
    if (v) {
      CodecOr<C, T>::write(w, *v);
    } else {
      w.null();
    }
  }
  template <class T>
  static Status read(Reader& r, std::optional<T>& v) {
    if (r.peek() == 'n') {
      v.reset();
      return r.read_null("unit");
    }
    T value{};
    if (auto s = CodecOr<C, T>::read(r, value); !s) return s;
    v = std::move(value);
    return {};
  }
};

/// A list, or a set (`Container` with `insert`): a JSON array; a set collapses repeats.
template <class C = void>
struct ListOf {
  template <class Container>
  static void write(Writer& w, const Container& v) {
    w.begin_array();
    for (const auto& item : v) CodecOr<C, typename Container::value_type>::write(w, item);
    w.end_array();
  }
  template <class Container>
  static Status read(Reader& r, Container& v) {
    using T = typename Container::value_type;
    if (auto s = r.begin_array("a sequence"); !s) return s;
    v.clear();
    bool first = true;
    while (true) {
      auto more = r.next_element(first);
      if (!more) return status_of(more);
      if (!*more) break;
      if constexpr (requires { v.emplace_back(); }) {
        // Read in place: a failed read fails the whole list.
        if (auto s = CodecOr<C, T>::read(r, v.emplace_back()); !s) return s;
      } else {
        T item{};
        if (auto s = CodecOr<C, T>::read(r, item); !s) return s;
        v.insert(std::move(item));
      }
    }
    return r.end_array();
  }
};

/// Reads a JSON object whose keys have a KeyCodec into the emptied `out`, handing each
/// (key, value) to `put` in text order.
template <class C, class K, class V, class Out, class Put>
Status read_map_members(Reader& r, Out& out, Put&& put) {
  if (auto s = r.begin_object("a map"); !s) return s;
  out.clear();
  bool first = true;
  std::string scratch;
  std::string_view text;
  while (true) {
    auto more = r.next_key(first, text, scratch);
    if (!more) return status_of(more);
    if (!*more) break;
    auto key = KeyCodec<K>::parse(text);
    if (!key) return r.error(key.error());
    if (auto s = r.colon(); !s) return s;
    V value{};
    if (auto s = CodecOr<C, V>::read(r, value); !s) return s;
    put(std::move(*key), std::move(value));
  }
  return r.end_object();
}

/// A map whose keys have a KeyCodec, as a JSON object; a repeated key keeps its last value.
template <class C = void>
struct MapOf {
  template <class Map>
  static void write(Writer& w, const Map& v) {
    w.begin_object();
    for (const auto& [key, value] : v) {
      KeyCodec<typename Map::key_type>::write(w, key);
      CodecOr<C, typename Map::mapped_type>::write(w, value);
    }
    w.end_object();
  }
  template <class Map>
  static Status read(Reader& r, Map& v) {
    using K = typename Map::key_type;
    using V = typename Map::mapped_type;
    return read_map_members<C, K, V>(
        r, v, [&](K&& key, V&& value) { v.insert_or_assign(std::move(key), std::move(value)); });
  }
};

/// A map held as a vector of (key, value) pairs in insertion order, as a JSON object in that
/// order; a repeated key takes the later value at the place where it first occurred.
template <class C = void>
struct OrderedMapOf {
  template <class K, class V>
  static void write(Writer& w, const std::vector<std::pair<K, V>>& v) {
    w.begin_object();
    for (const auto& [key, value] : v) {
      KeyCodec<K>::write(w, key);
      CodecOr<C, V>::write(w, value);
    }
    w.end_object();
  }
  template <class K, class V>
  static Status read(Reader& r, std::vector<std::pair<K, V>>& v) {
    // Keys in ascending order need no search; the index is built at the first key out of order.
    std::map<K, std::size_t> index;
    return read_map_members<C, K, V>(r, v, [&](K&& key, V&& value) {
      if (index.empty() && !v.empty() && !(v.back().first < key)) {
        for (std::size_t i = 0; i < v.size(); ++i) index.emplace(v[i].first, i);
      }
      if (index.empty()) {
        v.emplace_back(std::move(key), std::move(value));
        return;
      }
      const auto [at, inserted] = index.try_emplace(key, v.size());
      if (inserted) {
        v.emplace_back(std::move(key), std::move(value));
      } else {
        v[at->second].second = std::move(value);
      }
    });
  }
};

/// A pair or tuple: a JSON array of exactly its size, each element in its own type's form.
struct TupleOf {
  template <class Tuple>
  static void write(Writer& w, const Tuple& v) {
    w.begin_array();
    std::apply(
        [&](const auto&... item) {
          (Codec<std::remove_cvref_t<decltype(item)>>::write(w, item), ...);
        },
        v);
    w.end_array();
  }
  template <class Tuple>
  static Status read(Reader& r, Tuple& v) {
    constexpr std::size_t n = std::tuple_size_v<Tuple>;
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof(digits), n).ptr;
    const Expected expected("a tuple of size ", std::string_view(digits, end - digits));
    if (auto s = r.begin_array(expected); !s) return s;
    bool first = true;
    std::size_t count = 0;
    Status status;
    std::apply(
        [&](auto&... item) {
          const auto one = [&](auto& x) {
            auto more = r.next_element(first);
            if (!more) {
              status = status_of(more);
            } else if (!*more) {
              status = r.invalid_length(count, expected);
            } else {
              status = Codec<std::remove_cvref_t<decltype(x)>>::read(r, x);
              ++count;
            }
            return status.has_value();
          };
          (one(item) && ...);
        },
        v);
    if (!status) return status;
    return r.end_array();
  }
};

template <class T>
struct Codec<std::optional<T>> : OptionalOf<> {};
template <class T>
struct Codec<std::vector<T>> : ListOf<> {};
template <class T>
struct Codec<std::set<T>> : ListOf<> {};
template <class T>
struct Codec<std::unordered_set<T>> : ListOf<> {};
template <class K, class V>
struct Codec<std::map<K, V>> : MapOf<> {};
template <class K, class V>
struct Codec<std::unordered_map<K, V>> : MapOf<> {};
template <class A, class B>
struct Codec<std::pair<A, B>> : TupleOf {};
template <class... Ts>
struct Codec<std::tuple<Ts...>> : TupleOf {};

/// Writes the document of `value`.
template <class T, class C = void>
std::string to_json(const T& value) {
  Writer w;
  CodecOr<C, T>::write(w, value);
  return std::move(w).take();
}

/// Reads a document of `T` that fills the whole text (white space aside).
template <class T, class C = void>
Result<T> from_json(std::string_view text) {
  Reader r(text);
  T value{};
  if (auto s = CodecOr<C, T>::read(r, value); !s) return Error{s.error()};
  if (auto s = r.finish(); !s) return Error{s.error()};
  return value;
}

}  // namespace korb::json
