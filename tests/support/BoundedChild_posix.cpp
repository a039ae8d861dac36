// A forked child under RLIMIT_AS. Under AddressSanitizer, which reserves
// terabytes for its shadow, the child runs without the limit: that build
// checks the reads, the normal one the memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/Format.h"
#include "tests/support/BoundedChild.h"

#if defined(__SANITIZE_ADDRESS__)
#define SSAVER_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested because a preprocessor without __has_feature could not parse its call in the same
// condition.
#define SSAVER_TEST_ASAN 1
#endif
#endif

namespace ssaver::testing {

#ifdef SSAVER_TEST_ASAN
const bool kChildMemoryIsBounded = false;
#else
const bool kChildMemoryIsBounded = true;
#endif
const char* const kChildMemoryUnboundedWhy =
    "the address-space bound is checked in the build without AddressSanitizer";

// The child runs the action and sends its answer through the pipe; the action's other effects on
// memory are lost with the child.
std::string InBoundedChild(std::int64_t budget, const std::function<std::string()>& action) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(fds[0]);
    if (kChildMemoryIsBounded) {
      long pages = 0;
      std::ifstream("/proc/self/statm") >> pages;
      // Adds the budget to the address space already mapped, the first number in statm, since
      // RLIMIT_AS counts the total.
      const rlim_t limit = static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE) + budget);
      const rlimit bound{limit, limit};
      ::setrlimit(RLIMIT_AS, &bound);
    }
    const std::string answer = AnswerOf(action);
    for (std::size_t at = 0; at < answer.size();) {
      // A write may take only part of the answer, so the loop goes on from there.
      const ssize_t n = ::write(fds[1], answer.data() + at, answer.size() - at);
      if (n <= 0) ::_exit(1);
      at += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string answer;
  char buffer[4096];
  // Read to the end before waiting: a child with an answer larger than the pipe holds would block,
  // and waiting first would never return.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child that crashed or could not write reports its status instead of a partial answer.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return FormatText("child ended with status %d", status);
  }
  return answer;
}

}  // namespace ssaver::testing
