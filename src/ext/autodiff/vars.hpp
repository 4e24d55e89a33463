// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korb::autodiff {

/// An ordered set of distinct variable names with a name-to-position index, immutable once
/// built and shared between dual numbers.
class VarSet {
 public:
  /// Builds a set from names in order; a repeated name keeps its first position.
  static std::shared_ptr<const VarSet> from_names(const std::vector<std::string>& names);
  /// Builds a set from names already known to be distinct.
  static std::shared_ptr<const VarSet> from_distinct(std::vector<std::string> names);

  VarSet(const VarSet&) = delete;
  VarSet& operator=(const VarSet&) = delete;

  std::size_t size() const { return names_.size(); }
  const std::string& name(std::size_t i) const { return names_[i]; }
  const std::vector<std::string>& names() const { return names_; }
  /// Returns the position of `name`, or npos when the set lacks it.
  std::size_t find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != npos; }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // Construction goes through the factories; public only for make_shared.
  struct Token {};
  explicit VarSet(Token) {}

 private:
  void build_index();

  // Sets smaller than this are searched name by name, without an index to build.
  static constexpr std::size_t kIndexFrom = 8;

  std::vector<std::string> names_;
  // Keys view into names_, which never changes after the index is built; empty for small sets.
  std::unordered_map<std::string_view, std::size_t> index_;
};

using VarsPtr = std::shared_ptr<const VarSet>;

/// The relation of a left variable set to a right one, which decides how two duals combine.
enum class VarsRelation { SameObject, Equal, Superset, Subset, Different };

/// Compares the set of a left operand with the set of a right operand.
VarsRelation vars_cmp(const VarsPtr& lhs, const VarsPtr& rhs);

/// Returns the union of two sets: lhs's names in order, then rhs's new names in order.
VarsPtr union_vars(const VarSet& lhs, const VarSet& rhs);

}  // namespace korb::autodiff
