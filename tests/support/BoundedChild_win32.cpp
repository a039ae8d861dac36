// Windows has no fork and no address-space limit for a process of its own:
// the action runs in this process, unbounded. The outcomes are checked all
// the same; the memory bound is checked by the Linux build.
#include "tests/support/BoundedChild.h"

namespace ssaver::testing {

const bool kChildMemoryIsBounded = false;
const char* const kChildMemoryUnboundedWhy = "the address-space bound is checked on Linux only";

std::string InBoundedChild(std::int64_t /*budget*/, const std::function<std::string()>& action) {
  return AnswerOf(action);
}

}  // namespace ssaver::testing
