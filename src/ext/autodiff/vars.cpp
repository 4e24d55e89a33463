// SPDX-License-Identifier: MIT
#include "autodiff/vars.hpp"

#include <algorithm>

namespace korb::autodiff {

void VarSet::build_index() {
  if (names_.size() < kIndexFrom) return;
  index_.reserve(names_.size());
  for (std::size_t i = 0; i < names_.size(); ++i) index_.emplace(names_[i], i);
}

std::shared_ptr<const VarSet> VarSet::from_names(const std::vector<std::string>& names) {
  auto set = std::make_shared<VarSet>(Token{});
  set->names_.reserve(names.size());
  if (names.size() < kIndexFrom) {
    // A few names: repeats found by comparing, and no index (`find` compares too).
    for (const auto& n : names)
      if (std::find(set->names_.begin(), set->names_.end(), n) == set->names_.end())
        set->names_.push_back(n);
    return set;
  }
  // The index serves to find repeats: its keys view into names_, whose storage the reservation
  // keeps in place, and a repeated name is dropped before anything views it.
  set->index_.reserve(names.size());
  for (const auto& n : names) {
    set->names_.push_back(n);
    if (!set->index_.emplace(set->names_.back(), set->names_.size() - 1).second)
      set->names_.pop_back();
  }
  return set;
}

std::shared_ptr<const VarSet> VarSet::from_distinct(std::vector<std::string> names) {
  auto set = std::make_shared<VarSet>(Token{});
  set->names_ = std::move(names);
  set->build_index();
  return set;
}

std::size_t VarSet::find(std::string_view name) const {
  if (index_.empty()) {
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == name) return i;
    return npos;
  }
  auto it = index_.find(name);
  return it == index_.end() ? npos : it->second;
}

VarsRelation vars_cmp(const VarsPtr& lhs, const VarsPtr& rhs) {
  if (lhs.get() == rhs.get()) return VarsRelation::SameObject;
  const VarSet& l = *lhs;
  const VarSet& r = *rhs;
  if (l.size() == r.size() && l.names() == r.names()) return VarsRelation::Equal;
  auto holds_all = [](const VarSet& big, const VarSet& small) {
    for (const auto& n : small.names())
      if (!big.contains(n)) return false;
    return true;
  };
  if (l.size() >= r.size()) {
    if (holds_all(l, r)) return VarsRelation::Superset;
  } else if (holds_all(r, l)) {
    return VarsRelation::Subset;
  }
  return VarsRelation::Different;
}

VarsPtr union_vars(const VarSet& lhs, const VarSet& rhs) {
  std::vector<std::string> names = lhs.names();
  for (const auto& n : rhs.names())
    if (!lhs.contains(n)) names.push_back(n);
  return VarSet::from_distinct(std::move(names));
}

}  // namespace korb::autodiff
