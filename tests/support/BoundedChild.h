// Running an action with a bound on the memory it may take, so that a size
// field believed before it is checked shows up as a failed allocation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ssaver::testing {

// Whether InBoundedChild enforces its budget in this build, and why not.
extern const bool kChildMemoryIsBounded;
extern const char* const kChildMemoryUnboundedWhy;

// Runs action where the address space may grow by at most budget bytes (when
// bounded) and answers what it answered, or a failure's message: an
// Exception's message, or "out of memory: a size field was believed".
std::string InBoundedChild(std::int64_t budget, const std::function<std::string()>& action);

// What an action's failure answers; shared by both forms.
std::string AnswerOf(const std::function<std::string()>& action);

}  // namespace ssaver::testing
