// SPDX-License-Identifier: MIT
#pragma once

#include <type_traits>

namespace korb {

/// Asks a long native loop, once per pass (and within a long pass, once per step), whether to
/// stop early; an empty check never stops.
///
/// It refers to a callable that the caller keeps alive for the call (no copy is made). Once it
/// has answered true, the loop ends at the state of its last finished pass or step and asks no
/// more.
class StopCheck {
 public:
  StopCheck() = default;

  template <class F>
  requires(!std::is_same_v<std::remove_cv_t<F>, StopCheck> &&
           std::is_invocable_r_v<bool, F&>) explicit StopCheck(F& f)
      : context_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* c) -> bool { return (*static_cast<F*>(c))(); }) {}

  /// Returns whether the loop should stop now.
  bool operator()() const { return call_ != nullptr && call_(context_); }

 private:
  void* context_ = nullptr;
  bool (*call_)(void*) = nullptr;
};

/// A stop check asked until it first answers true; from then on it answers true without asking
/// again, so that every step a loop hands it to leaves at once.
class StopLatch {
 public:
  explicit StopLatch(StopCheck stop) : stop_(stop) {}
  bool operator()() {
    if (!stopped_) stopped_ = stop_();
    return stopped_;
  }
  bool stopped() const { return stopped_; }

 private:
  StopCheck stop_;
  bool stopped_ = false;
};

}  // namespace korb
