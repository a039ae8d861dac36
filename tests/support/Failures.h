// The message of the failure an action ends in, for comparing exact texts.
#pragma once

#include <functional>
#include <string>

#include "platform/Exception.h"

namespace ssaver::testing {

// The message of the Exception action throws; "no failure" when it throws none.
inline std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "no failure";
}

}  // namespace ssaver::testing
