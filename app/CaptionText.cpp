/*
 * Builds a picture's caption from its entry name, cut at the last dot, and its date.
 */
#include "app/CaptionText.h"

namespace ssaver {

std::string CaptionText(TCaption caption, const std::string& name, const std::string& date) {
  // With no dot, rfind gives npos and the whole name stays; "a.b.jpg" becomes "a.b".
  std::string shown = name.substr(0, name.rfind('.'));
  if (shown.empty()) shown = name;  // ".jpg" alone keeps its name
  switch (caption) {
    case TCaption::Name:
      return shown;
    case TCaption::Date:
      return date;
    case TCaption::Both:
      return date.empty() ? shown : shown + "  " + date;
    case TCaption::None:
      break;
  }
  return {};
}

}  // namespace ssaver
