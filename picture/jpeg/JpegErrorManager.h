// libjpeg's default error exit ends the process. Ours jumps back to the step
// that called into libjpeg; each step is a function with no C++ object alive
// across the call, so the jump skips no destructor. Warnings are counted,
// never printed. Internal to picture/.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace ssaver::jpeg_detail {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  int warnings;
};

// Sets up err and returns it for cinfo->err.
jpeg_error_mgr* InstallErrorManager(ErrorManager& err) noexcept;

}  // namespace ssaver::jpeg_detail
