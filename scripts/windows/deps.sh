# Sourced by scripts/package-windows: installs the cross tools, fetches
# Debian's source packages and cross-builds the libraries Lorvane needs for
# 64-bit Windows into $win_prefix. Each library is built once; a stamp file
# in the cache marks it done, so a second run reuses it.
#   win_cache   the cache folder (build/windows-deps)
#   win_prefix  where the libraries are installed ($win_cache/prefix)
#   win_host    x86_64-w64-mingw32

win_apt() {
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 "$@"
}

win_install_tools() {
  # The posix thread model of MinGW-w64: std::thread and std::mutex need it.
  # gcc-avr, avr-libc and arduino-core-avr: the HEX fixtures of the memory
  # tests, which the Windows build makes as the Linux one does.
  local want=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev libz-mingw-w64-dev nsis wine64 xvfb xauth xdotool x11-utils imagemagick
    fonts-wqy-microhei zip unzip dpkg-dev cmake make pkg-config autoconf automake libtool
    srecord gcc-avr avr-libc arduino-core-avr locales)
  local missing=() p
  for p in "${want[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  win_apt update -q
  win_apt install -y -q --no-install-recommends "${missing[@]}"
}

# apt-get source needs deb-src lines for the archive the binary packages come
# from; they go in a file of their own.
win_add_deb_src() {
  local list=/etc/apt/sources.list.d/lorvane-deb-src.sources
  [ -f "$list" ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo tee "$list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  win_apt update -q
}

# Unpacks Debian's source package $1 (patches applied) under $win_cache/src
# and prints its folder.
win_source() {
  local pkg="$1" dir
  mkdir -p "$win_cache/src"
  dir=$(find "$win_cache/src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -1)
  if [ -z "$dir" ]; then
    (cd "$win_cache/src" && apt-get source -q "$pkg" >&2)
    dir=$(find "$win_cache/src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -1)
  fi
  [ -n "$dir" ] || { echo "no source folder for $pkg" >&2; return 1; }
  echo "$dir"
}

# Runs a build step with its output in $win_cache/logs/$1.log (the
# libraries' own warnings are theirs); on failure, shows the log's end.
win_logged() {
  local name="$1"
  shift
  mkdir -p "$win_cache/logs"
  if ! "$@" >>"$win_cache/logs/$name.log" 2>&1; then
    tail -40 "$win_cache/logs/$name.log" >&2
    echo "building $name failed; the whole log: $win_cache/logs/$name.log" >&2
    return 1
  fi
}

win_stamp() { [ -f "$win_cache/stamps/$1" ]; }
win_done() { mkdir -p "$win_cache/stamps"; touch "$win_cache/stamps/$1"; }

# wxMSW 3.2, static, base and core only: the program draws its bitmaps from
# XPM and reads no images, XML or HTML. Debian strips the bundled image and
# XML libraries; zlib is MinGW's.
win_build_wx() {
  win_stamp wx && return 0
  local src build
  src=$(win_source wxwidgets3.2 wxwidgets3.2)
  build="$win_cache/build/wx"
  rm -rf "$build"
  mkdir -p "$build"
  (cd "$build" && win_logged wx "$src/configure" --host="$win_host" --prefix="$win_prefix" \
    --with-msw --disable-shared --enable-unicode --disable-debug_info \
    --with-zlib=sys --without-libpng --without-libjpeg --without-libtiff --without-liblzma \
    --without-expat --without-regex --disable-xrc --disable-html --disable-webview \
    --disable-mediactrl --disable-richtext --disable-stc --disable-ribbon --disable-propgrid \
    --disable-aui --without-opengl --disable-sound --disable-svg --disable-webrequest \
    --disable-compat30 --disable-precomp-headers \
    CPPFLAGS="-I/usr/$win_host/include" LDFLAGS="-L/usr/$win_host/lib")
  win_logged wx make -C "$build" -j "$(nproc)"
  win_logged wx make -C "$build" install
  win_done wx
}

# libusb-1.0 as a DLL (LGPL): it reaches the WinUSB, libusbK and libusb0
# drivers that Zadig installs.
win_build_libusb() {
  win_stamp libusb && return 0
  local src build
  src=$(win_source libusb-1.0 libusb-1.0)
  build="$win_cache/build/libusb"
  rm -rf "$build"
  mkdir -p "$build"
  [ -x "$src/configure" ] || (cd "$src" && win_logged libusb autoreconf -fi)
  (cd "$build" && win_logged libusb "$src/configure" --host="$win_host" --prefix="$win_prefix" \
    --enable-shared --disable-static --disable-udev --disable-examples-build \
    --disable-tests-build)
  win_logged libusb make -C "$build" -j "$(nproc)"
  win_logged libusb make -C "$build" install
  win_done libusb
}

# TinyXML as Debian builds it (the STL interface on), as a static library.
win_build_tinyxml() {
  win_stamp tinyxml && return 0
  local src build f
  src=$(win_source tinyxml tinyxml)
  build="$win_cache/build/tinyxml"
  rm -rf "$build"
  mkdir -p "$build" "$win_prefix/include" "$win_prefix/lib"
  for f in tinyxml tinystr tinyxmlerror tinyxmlparser; do
    win_logged tinyxml "$win_host-g++-posix" -O2 -DTIXML_USE_STL -c "$src/$f.cpp" -o "$build/$f.o"
  done
  "$win_host-ar" rcs "$win_prefix/lib/libtinyxml.a" "$build"/*.o
  cp "$src/tinyxml.h" "$src/tinystr.h" "$win_prefix/include/"
  win_done tinyxml
}

win_build_gtest() {
  win_stamp gtest && return 0
  local src build
  src=$(win_source googletest googletest)
  build="$win_cache/build/gtest"
  rm -rf "$build"
  win_logged gtest cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$win_prefix" -DBUILD_GMOCK=ON \
    -Dgtest_disable_pthreads=OFF
  win_logged gtest cmake --build "$build" -j "$(nproc)"
  win_logged gtest cmake --install "$build"
  win_done gtest
}

win_build_deps() {
  win_install_tools
  win_add_deb_src
  mkdir -p "$win_prefix"
  win_build_tinyxml
  win_build_libusb
  win_build_gtest
  win_build_wx
}
