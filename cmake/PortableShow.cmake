# The portable Linux show: ssaver linked so that any glibc desktop runs it.
# Statically linked: the libraries scripts/build-linux-static builds into
# SSAVER_STATIC_PREFIX (libjpeg-turbo, libswscale and libavutil, libexif,
# lcms2, zlib, SDL2 with X11 and Wayland loaded at run time) and libstdc++.
# Dynamic: glibc, libgcc_s, and the desktop's client libraries (X11, Xrandr,
# FreeType, fontconfig; SDL loads the rest). The code is compiled once against
# the system's headers of the same library versions; only the link differs,
# so the tools and tests of the tree keep the system's shared libraries.
set(SSAVER_STATIC_PREFIX "" CACHE PATH
    "Prefix of the Linux show's static libraries (printed by scripts/build-linux-static); empty: the show links the system's shared libraries")

# ssaver_link_portable(TARGET): TARGET linked as the portable show, when a
# prefix is set (never in a sanitizer build, whose runtime is shared).
function(ssaver_link_portable target)
  if(NOT SSAVER_STATIC_PREFIX OR WIN32 OR SSAVER_SANITIZE)
    return()
  endif()
  if(NOT EXISTS ${SSAVER_STATIC_PREFIX}/lib/libSDL2.a)
    message(FATAL_ERROR "SSAVER_STATIC_PREFIX ${SSAVER_STATIC_PREFIX} holds no libSDL2.a; run scripts/build-linux-static")
  endif()
  set_property(TARGET ${target} PROPERTY RULE_LAUNCH_LINK
               "${PROJECT_SOURCE_DIR}/cmake/link-static ${SSAVER_STATIC_PREFIX}/lib")
  # The archives' own symbols stay inside the show: a shared library it loads
  # (FreeType's zlib, say) binds to the system's copy. The calls that would
  # ask for a glibc newer than 2.34 go to platform/OldGlibcSymbols_portable.cpp.
  # libgcc stays the system's libgcc_s.so.1: its static unwinder asks for
  # _dl_find_object, which glibc has only since 2.35.
  target_link_options(${target} PRIVATE -static-libstdc++ -Wl,--as-needed
                      -Wl,--exclude-libs,ALL -Wl,--wrap=arc4random -Wl,--wrap=hypot)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/OldGlibcSymbols_portable.cpp)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${SSAVER_STATIC_PREFIX}/.done)
endfunction()
