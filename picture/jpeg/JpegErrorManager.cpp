/*
 * Replaces libjpeg's error exit with a jump to err.jump, which the caller must have set with
 * setjmp before calling libjpeg. The casts rely on pub being the first member of ErrorManager.
 */
#include "picture/jpeg/JpegErrorManager.h"

#include <climits>

namespace ssaver::jpeg_detail {

extern "C" {

static void ErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

static void EmitMessage(j_common_ptr cinfo, int level) {
  int& warnings = reinterpret_cast<ErrorManager*>(cinfo->err)->warnings;
  // Negative levels are warnings; the others are trace messages.
  if (level < 0 && warnings < INT_MAX) ++warnings;
}

static void OutputMessage(j_common_ptr) {}

}  // extern "C"

jpeg_error_mgr* InstallErrorManager(ErrorManager& err) noexcept {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = EmitMessage;
  err.pub.output_message = OutputMessage;
  err.warnings = 0;
  return &err.pub;
}

}  // namespace ssaver::jpeg_detail
