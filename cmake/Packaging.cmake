# `cpack` in the Linux tree: the Debian package of everything `cmake --install`
# puts in place (scripts/package builds it together with the Windows zip).
set(SSAVER_PACKAGE_CONTACT "ssaver maintainers <maintainers@users.noreply.c-seed-c2fe0620.example>"
    CACHE STRING "Maintainer of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ssaver)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SSAVER_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "photo slideshow screen saver that is one executable file")
# CPack puts the summary first and formats the lines for the control file.
set(CPACK_PACKAGE_DESCRIPTION
    "A show is a copy of the screen saver with the pictures appended to it,
optionally compressed and encrypted, and its own settings: time per
picture, cross-fade, placement (natural, fit, fill, blurred backdrop),
shuffle, captions and one picture on every monitor or one each. It runs on
its own under X11 or Wayland, in XScreenSaver, MATE's screen saver or
xsecurelock, and as a Windows screen saver.

This package holds the screen saver; ssaver-pack, which binds pictures
and folders of JPEG, HEIF/HEIC, AVIF, PNG, WebP and TIFF into a show
(fitted, turned upright and made sRGB on the way), adds and removes
pictures, lists and extracts them, writes a show's settings and installs a
show into XScreenSaver or MATE; ssaver-codec (the encryption, hashing and
text formats on the command line); the Windows screen saver for
binding shows that run on Windows; and a page that plays any show in a
web browser.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ssaver is the portable show (cmake/PortableShow.cmake): dpkg-shlibdeps sees
# only what it names itself; its SDL2 loads the rest of the desktop's client
# libraries when it starts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libxext6, libxcursor1, libxi6, libxfixes3, libxss1, libxkbcommon0, libwayland-client0, libwayland-cursor0, libwayland-egl1, libegl1")
# Its static libraries are there on purpose (a show runs where they are
# missing or of other versions): lintian is told so.
if(SSAVER_STATIC_PREFIX)
  set(_ssaver_overrides ${CMAKE_BINARY_DIR}/lintian-overrides)
  file(WRITE ${_ssaver_overrides}
       "# The screen saver is the portable show: its libraries are linked statically.\n")
  foreach(library lcms2 libavutil libjpeg libswscale zlib)
    file(APPEND ${_ssaver_overrides} "ssaver: embedded-library ${library} [usr/bin/ssaver]\n")
  endforeach()
  install(FILES ${_ssaver_overrides} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME ssaver)
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | mate-screensaver | xsecurelock")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders made by the install are 0755 whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/pkg)
# The player and maker pages (web/build), installed when scripts/package
# names them.
set(SSAVER_WEB_PAGE "" CACHE STRING
    "The built ssaver-player.html and ssaver-maker.html to install (web/build)")
if(SSAVER_WEB_PAGE)
  install(FILES ${SSAVER_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/ssaver/web)
endif()
include(CPack)
