/*
 * Runs an action and turns its exceptions into answer strings, so that a failure can be handed on
 * as plain text.
 */
#include <new>

#include "platform/Exception.h"
#include "tests/support/BoundedChild.h"

namespace ssaver::testing {

std::string AnswerOf(const std::function<std::string()>& action) {
  try {
    return action();
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::bad_alloc&) {
    return "out of memory: a size field was believed";
  } catch (const std::exception& e) {
    return std::string("unexpected failure: ") + e.what();
  }
}

}  // namespace ssaver::testing
