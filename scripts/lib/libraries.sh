# shellcheck shell=bash
# The libraries linked statically into ssaver's programs: one table of Debian
# source packages for the Windows programs (scripts/build-windows) and the
# Linux show (scripts/build-linux-static), and the builders that turn a
# source into a static library in a prefix. Sourced, not run.
#
# A row: SOURCE=VERSION PLATFORMS BUILDER [OPTION...]. PLATFORMS is a comma
# list of windows and linux; BUILDER names a build_BUILDER function below; an
# option written PLATFORM:OPTION is given on that platform only.
library_table=(
  # The same decoder as the Linux build's libjpeg62-turbo, so the same error
  # numbers, limits and pixels; its SIMD code is assembled with nasm.
  "libjpeg-turbo=1:2.1.5-2 windows,linux jpeg"
  "googletest=1.12.1-0.2 windows cmake -DBUILD_GMOCK=ON"
  # The picture layer's resampling (libswscale over libavutil), and EXIF.
  "ffmpeg=7:5.1.9-0+deb12u1 windows,linux ffmpeg"
  "libexif=0.6.24-1+deb12u1 windows,linux ours"
  # Colour conversion to sRGB, and the decoders of the other formats the
  # binder takes: no programs, tests or documents; TIFF with its own codecs,
  # zlib's and JPEG.
  "lcms2=2.14-2+deb12u1 windows,linux ours"
  "libpng1.6=1.6.39-2+deb12u5 windows cmake -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF"
  "libwebp=1.2.4-0.2+deb12u1 windows cmake -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF
     -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF
     -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF
     -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF"
  "tiff=4.5.0-6+deb12u4 windows cmake -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF
     -Dtiff-docs=OFF -Dcxx=OFF -Djpeg=ON -Dold-jpeg=OFF -Dzlib=ON -Dlibdeflate=OFF -Djbig=OFF
     -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dtiff-opengl=OFF"
  # HEIF and AVIF: libheif with libde265 for HEVC and dav1d for AV1 (the
  # decoder Linux's libheif prefers; it builds with meson and nasm in about
  # 75 s on two cores, where libaom's decoder alone is far larger). The three
  # add about three minutes to a build without ccache. The security archive
  # serves no sources of the newest libde265 and libheif updates, so these
  # are the newest whose sources are fetchable. Decoding only: no encoders,
  # plugins, programs or tests.
  "libde265=1.0.11-1+deb12u2 windows cmake -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF"
  "dav1d=1.0.0-2+deb12u1 windows meson -Denable_tools=false -Denable_tests=false
     -Denable_examples=false -Denable_docs=false -Dlogging=false"
  "libheif=1.15.1-1+deb12u1 windows cmake -DENABLE_PLUGIN_LOADING=OFF -DWITH_EXAMPLES=OFF
     -DWITH_LIBDE265=ON -DWITH_DAV1D=ON -DWITH_X265=OFF -DWITH_AOM_ENCODER=OFF
     -DWITH_AOM_DECODER=OFF -DWITH_SvtEnc=OFF -DWITH_RAV1E=OFF"
  # The Linux show's own: zlib (mingw-w64 brings Windows' as a package), and
  # SDL2 with only its video subsystem, X11 and Wayland loaded when the show
  # starts (as Debian builds it), so a machine without one still runs it.
  "zlib=1:1.2.13.dfsg-1 linux zlib"
  "libsdl2=2.26.5+dfsg-1 linux cmake -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=ON
     -DSDL_TEST=OFF -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF
     -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_DBUS=OFF
     -DSDL_IBUS=OFF -DSDL_LIBUDEV=OFF -DSDL_KMSDRM=OFF -DSDL_VULKAN=OFF -DSDL_RPI=OFF
     -DSDL_DIRECTFB=OFF -DSDL_WAYLAND_LIBDECOR=OFF -DSDL_X11_SHARED=ON -DSDL_WAYLAND_SHARED=ON
     -DSDL_OPENGL=ON -DSDL_OPENGLES=ON"
)

# library_rows PLATFORM: the table's rows for the platform, in build order,
# one a line with their words separated by single spaces.
library_rows() {
  local row
  for row in "${library_table[@]}"; do
    row=$(xargs <<<"$row")
    read -r _ platforms _ <<<"$row"
    [[ ",$platforms," == *",$1,"* ]] && echo "$row"
  done
}

# library_sources PLATFORM: the platform's SOURCE=VERSION words.
library_sources() { library_rows "$1" | cut -d' ' -f1; }

lib_log() { printf '%s: %s\n' "${0##*/}" "$*" >&2; }

# ---- deb-src lines from the configured Debian sources ----------------------

# write_source_list DIR: DIR/sources.list and DIR/sources.list.d made of the
# machine's enabled "deb" sources as "deb-src".
write_source_list() {
  local out=$1 f
  : >"$out/sources.list"
  mkdir -p "$out/sources.list.d"
  : >"$out/sources.list.d/from-system.sources"
  # One-line lists: each "deb" line becomes a "deb-src" line.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$f" ]] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f" >>"$out/sources.list"
  done
  # deb822 stanzas of type deb, enabled, become deb-src stanzas.
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      {
        out = ""; deb = 0; off = 0
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^#/) continue
          if ($i ~ /^Types:/) { if ($i ~ /[ \t]deb([ \t]|$)/) deb = 1; $i = "Types: deb-src" }
          if ($i ~ /^Enabled:[ \t]*(no|false)/) off = 1
          out = out $i "\n"
        }
        if (deb && !off) print out
      }' "$f" >>"$out/sources.list.d/from-system.sources"
  done
}

# fetch_sources WORK SOURCE=VERSION...: the source packages unpacked into
# WORK/src, fetched with a private apt configuration in WORK/apt.
fetch_sources() {
  local work=$1 apt=$1/apt
  shift
  rm -rf "$apt" "$work/src"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$work/src"
  write_source_list "$apt"
  local options=(
    -o "Dir::Etc::SourceList=$apt/sources.list"
    -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State::Lists=$apt/lists"
    -o "Dir::Cache=$apt/cache"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=root"
  )
  lib_log "fetching ${*%%=*}"
  apt-get "${options[@]}" -qq update
  (cd "$work/src" && apt-get "${options[@]}" -qq source "$@" >/dev/null)
}

# upstream_version SOURCE=VERSION: the version without epoch and revision.
upstream_version() {
  local version=${1#*=}
  version=${version#*:}
  echo "${version%-*}"
}

# ---- the builders -----------------------------------------------------------
# Each is called as build_BUILDER DIR NAME [OPTION...] with these set:
#   lib_platform  windows or linux
#   lib_prefix    where the static libraries and headers are installed
#   lib_work      a folder for the builds
#   lib_jobs      parallel jobs
#   lib_root      the project's source tree
# Windows: cross-built with cmake/mingw-w64-x86_64.cmake, optimised as CMake's
# Release. Linux: position-independent (the show is a PIE), optimised with
# Debian's own flags (dpkg-buildflags), as Debian builds these libraries.

# quietly COMMAND...: the command's output kept in a log in the work folder,
# shown only when it fails (compilers' warnings about others' code are noise).
quietly() {
  local log=$lib_work/last-step.log
  "$@" >"$log" 2>&1 || { cat "$log" >&2; lib_log "failed: $*"; return 1; }
}

lib_launcher=()
if command -v ccache >/dev/null; then
  lib_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Debian's compiler flags without the debugging information.
# Without -g and without the prefix map of the folder it is asked in, so the
# flags, and the cache key made of them, are the same in every checkout.
debian_cflags() {
  echo "$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" |
    sed -e 's/\(^\| \)-g\( \|$\)/ /g' -e 's/-f[a-z]*-prefix-map=[^ ]*//g'
}

# lib_cmake_setup DIR BUILD [OPTION...]: configure a CMake project.
lib_cmake_setup() {
  local dir=$1 build=$2
  shift 2
  local platform_options
  if [[ $lib_platform == windows ]]; then
    platform_options=(-DCMAKE_TOOLCHAIN_FILE="$lib_root/cmake/mingw-w64-x86_64.cmake"
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$lib_prefix")
  else
    platform_options=(-DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="$(debian_cflags)"
      -DCMAKE_CXX_FLAGS="$(debian_cflags)" -DCMAKE_POSITION_INDEPENDENT_CODE=ON
      -DCMAKE_PREFIX_PATH="$lib_prefix")
  fi
  quietly cmake -S "$dir" -B "$build" -G Ninja -Wno-dev --no-warn-unused-cli \
    "${platform_options[@]}" "${lib_launcher[@]}" -DCMAKE_INSTALL_PREFIX="$lib_prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF "$@"
}

# The CMake project in DIR built static and installed into the prefix, where
# it finds the libraries built before it.
build_cmake() {
  local dir=$1 build=$lib_work/build/$2
  shift 2
  lib_cmake_setup "$dir" "$build" "$@"
  quietly cmake --build "$build" -j "$lib_jobs"
  quietly cmake --install "$build"
}

# libexif's and lcms2's sources come without a build we can use (no
# configure script; autotools or meson): their libraries are built by small
# CMake projects of ours in cmake/deps/NAME.
build_ours() {
  local dir=$1 name=$2 upper
  shift 2
  upper=$(tr '[:lower:]' '[:upper:]' <<<"$name")
  build_cmake "$lib_root/cmake/deps/$name" "$name" -D"${upper}_SOURCE_DIR=$dir" \
    -D"${upper}_VERSION=$lib_version" "$@"
}

# The meson project in DIR built static for the cross machine (Windows only).
build_meson() {
  local dir=$1 build=$lib_work/build/$2 cross_file=$lib_work/meson-cross.ini
  local c=x86_64-w64-mingw32-gcc-posix
  shift 2
  if ((${#lib_launcher[@]} > 0)); then c="ccache', '$c"; fi
  cat >"$cross_file" <<EOF
[binaries]
c = ['$c']
ar = 'x86_64-w64-mingw32-ar'
strip = 'x86_64-w64-mingw32-strip'
windres = 'x86_64-w64-mingw32-windres'
pkg-config = 'false'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
  quietly meson setup "$build" "$dir" --cross-file "$cross_file" --prefix="$lib_prefix" \
    --libdir=lib --buildtype=release --default-library=static "$@"
  quietly ninja -C "$build" -j "$lib_jobs" install
}

# libjpeg-turbo's two libraries and their headers, with its SIMD code; the
# Linux show needs only the libjpeg API, so only that is built there.
build_jpeg() {
  local dir=$1 build=$lib_work/build/$2 targets=(jpeg-static turbojpeg-static)
  shift 2
  [[ $lib_platform == linux ]] && targets=(jpeg-static)
  lib_cmake_setup "$dir" "$build" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=ON \
    -DWITH_JPEG8=OFF -DREQUIRE_SIMD=ON "$@"
  quietly cmake --build "$build" -j "$lib_jobs" --target "${targets[@]}"
  mkdir -p "$lib_prefix/include" "$lib_prefix/lib"
  cp "$dir"/{jpeglib.h,jmorecfg.h,jerror.h,turbojpeg.h} "$build/jconfig.h" "$lib_prefix/include/"
  local target
  for target in "${targets[@]}"; do cp "$build/lib${target%-static}.a" "$lib_prefix/lib/"; done
}

# Only libavutil and libswscale, static, with FFmpeg's own optimisation and
# assembly; nothing found on the build machine.
build_ffmpeg() {
  local dir=$1 build=$lib_work/build/$2 platform_options
  shift 2
  if [[ $lib_platform == windows ]]; then
    platform_options=(--target-os=mingw32 --arch=x86_64 --enable-cross-compile
      --cross-prefix=x86_64-w64-mingw32- --cc=x86_64-w64-mingw32-gcc-posix)
  else
    platform_options=(--enable-pic)
  fi
  mkdir -p "$build"
  (cd "$build" && quietly "$dir/configure" --prefix="$lib_prefix" "${platform_options[@]}" \
    --disable-everything --disable-programs --disable-doc --disable-avcodec --disable-avformat \
    --disable-avfilter --disable-avdevice --disable-swresample --disable-network \
    --disable-debug --disable-autodetect --enable-static --disable-shared --enable-swscale \
    --pkg-config=false "$@" && quietly make -j "$lib_jobs" install)
}

# zlib's static library alone, by its own configure script (Linux only).
build_zlib() {
  local dir=$1 build=$lib_work/build/$2
  shift 2
  mkdir -p "$build"
  cp -a "$dir/." "$build/"
  (cd "$build" && CFLAGS="$(debian_cflags) -fPIC" quietly ./configure --static &&
    quietly make -j "$lib_jobs" libz.a)
  mkdir -p "$lib_prefix/lib" "$lib_prefix/include"
  cp "$build/libz.a" "$lib_prefix/lib/"
  cp "$build"/{zlib.h,zconf.h} "$lib_prefix/include/"
}

# build_libraries PLATFORM WORK PREFIX: every library of the platform's rows
# fetched, built in WORK and installed into PREFIX, in the table's order.
build_libraries() {
  lib_platform=$1 lib_work=$2 lib_prefix=$3
  lib_jobs=${lib_jobs:-$(nproc)}
  lib_root=${lib_root:?lib_root names the project}
  local -a sources
  mapfile -t sources < <(library_sources "$lib_platform")
  fetch_sources "$lib_work" "${sources[@]}"
  rm -rf "$lib_prefix" "$lib_work/build"
  mkdir -p "$lib_prefix"
  local row source builder name dir word
  local -a words options
  while read -r row; do
    read -r -a words <<<"$row"
    source=${words[0]} builder=${words[2]}
    name=${source%%=*}
    options=()
    for word in "${words[@]:3}"; do
      case $word in
        windows:* | linux:*) [[ ${word%%:*} == "$lib_platform" ]] && options+=("${word#*:}") ;;
        *) options+=("$word") ;;
      esac
    done
    dir=$(find "$lib_work/src" -maxdepth 1 -type d -name "$name-*" | head -1)
    [[ -n $dir ]] || { lib_log "no unpacked source of $source"; return 1; }
    lib_version=$(upstream_version "$source")
    lib_log "building $(basename "$dir")"
    "build_$builder" "$dir" "$name" "${options[@]}"
  done < <(library_rows "$lib_platform")
}
