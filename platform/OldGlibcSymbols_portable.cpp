// The portable Linux show starts on glibc 2.34. Its link sends the calls that
// would ask a newer glibc here (-Wl,--wrap=NAME, cmake/PortableShow.cmake):
// libstdc++'s random_device calls arc4random (glibc 2.36), and libavutil's
// hypot binds to the version glibc 2.35 added. Each keeps its contract.
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

extern "C" {

// 32 random bits from the kernel; like glibc's, it never fails.
std::uint32_t __wrap_arc4random() {
  std::uint32_t value = 0;
  for (;;) {
    const ssize_t got = getrandom(&value, sizeof value, 0);
    if (got == static_cast<ssize_t>(sizeof value)) return value;
    if (got < 0 && errno != EINTR) std::abort();
  }
}

// The same function under the version every x86-64 glibc has.
double ssaver_hypot_2_2_5(double x, double y);
__asm__(".symver ssaver_hypot_2_2_5, hypot@GLIBC_2.2.5");
double __wrap_hypot(double x, double y) { return ssaver_hypot_2_2_5(x, y); }

}  // extern "C"
