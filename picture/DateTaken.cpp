/*
 * Rearranges an EXIF date by position, once its length, two colons and eight digits are checked:
 * "2021:06:05 10:00:00" gives "2021-06-05".
 */
#include "picture/DateTaken.h"

namespace ssaver {

std::string DayOfDateTaken(const std::string& takenAt) {
  if (takenAt.size() < 10 || takenAt[4] != ':' || takenAt[7] != ':') return {};
  for (const int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (takenAt[i] < '0' || takenAt[i] > '9') return {};
  }
  return takenAt.substr(0, 4) + "-" + takenAt.substr(5, 2) + "-" + takenAt.substr(8, 2);
}

}  // namespace ssaver
