// SPDX-License-Identifier: MIT
// The names of the stub inferences and their message.

#include "calendar/schedule.hpp"
#include "core/option_table.hpp"

namespace korb::calendar {
namespace {

// Lower case without blanks, "_" or "-"; a miss lists the names with "_".
const OptionTable<StubInference> kStubs{Normalise::LowerDropSeparators,
                                        {{"shortfront", StubInference::ShortFront},
                                         {"longfront", StubInference::LongFront},
                                         {"shortback", StubInference::ShortBack},
                                         {"longback", StubInference::LongBack}},
                                        "Unknown stub inference: '",
                                        "'",
                                        {"short_front", "long_front", "short_back", "long_back"}};

}  // namespace

Result<StubInference> parse_stub_inference(std::string_view text) {
  return parse_option(kStubs, text);
}

}  // namespace korb::calendar
