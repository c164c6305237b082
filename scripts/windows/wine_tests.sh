# Sourced by scripts/package-windows: the tests of the Windows build under
# Wine. Uses root, build, stage, out, setup, version, WINEPREFIX and wine64
# on PATH. Every check fails the script when the program is wrong.

win_fail() {
  echo "Wine test FAILED: $*" >&2
  exit 1
}

# A prefix of the build's own, with a CJK font: Wine's stock fonts have no
# Chinese. The program runs in a Chinese locale (zh_CN.UTF-8, as on a
# Chinese Windows), where Wine links the dialog fonts to the Chinese system
# fonts (SimSun and the others), and WenQuanYi Micro Hei stands in for them
# by name. The locale is compiled into the build tree (LOCPATH), so the
# machine's own locales stay as they are.
win_wine_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wine64 wineboot --init >/dev/null 2>&1
    wineserver -w
  fi
  zh_locale="$root/build/windows/locale"
  mkdir -p "$zh_locale"
  [ -d "$zh_locale/zh_CN.UTF-8" ] || localedef -i zh_CN -f UTF-8 "$zh_locale/zh_CN.UTF-8"
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
  [ -f "$fonts/wqy-microhei.ttc" ] && return 0
  mkdir -p "$fonts"
  cp "$font" "$fonts/"
  local face="WenQuanYi Micro Hei" f
  wine64 reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' \
    /v "$face (TrueType)" /d wqy-microhei.ttc /f >/dev/null
  for f in "SimSun" "NSimSun" "宋体" "新宋体" "Microsoft YaHei" "微软雅黑" "SimHei" "黑体"; do
    wine64 reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$f" /d "$face" /f >/dev/null
  done
  wineserver -w
}

# The GUI-free tests and the Windows platform layer, cross-built.
win_unit_tests() {
  echo "Wine: unit tests" >&2
  (cd "$build" && ctest --output-on-failure -j "$(nproc)") >&2 || win_fail "unit tests under wine64"
}

# /S: silent; the default folder, C:\Program Files\Lorvane.
win_install() {
  echo "Wine: silent install" >&2
  wine64 "$setup" /S || win_fail "installer exit status $?"
  wineserver -w
  install_dir="$WINEPREFIX/drive_c/Program Files/Lorvane"
  local f
  for f in lorvane.exe libusb-1.0.dll device.xml LICENSE.txt USB-驱动.txt uninstall.exe; do
    [ -f "$install_dir/$f" ] || win_fail "not installed: $f"
  done
  cmp -s "$install_dir/device.xml" "$root/data/device.xml" || win_fail "installed device.xml differs"
  local menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Lorvane"
  [ -f "$menu/Lorvane.lnk" ] || win_fail "no start-menu entry"
  wine64 reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lorvane' \
    /v DisplayVersion 2>/dev/null | grep -q "$version" || win_fail "no uninstall entry"
}

# The installed program, started from a folder without a device.xml of its
# own, so that it must find the one beside it. Sets lorvane_pid, window.
win_start_program() {
  local work="$root/build/windows/wine-work"
  rm -rf "$work"
  mkdir -p "$work"
  (cd "$work" && exec env LOCPATH="$zh_locale" LANG=zh_CN.UTF-8 \
    wine64 'C:\Program Files\Lorvane\lorvane.exe') >"$out/lorvane-wine.log" 2>&1 &
  lorvane_pid=$!
  # The window's title as X shows it: Wine gives the frame's title to its X window.
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Lorvane$' | head -1) ||
    win_fail "no window titled Lorvane appeared"
  [ "$(xdotool getwindowname "$window")" = "Lorvane" ] || win_fail "window title"
}

probe() {
  LOCPATH="$zh_locale" LANG=zh_CN.UTF-8 wine64 "$build/tests/gui_win/lorvane-probe.exe" "$@" |
    tr -d '\r'
}

# The device list: every chip of the installed device.xml, in its order.
win_check_devices() {
  echo "Wine: device list" >&2
  local want have
  want=$(grep -o '<IC name="[^"]*"' "$root/data/device.xml" | sed 's/<IC name="//; s/"$//')
  have=$(probe device-list) || win_fail "device list not readable"
  [ -n "$want" ] || win_fail "no chips in data/device.xml"
  if [ "$have" != "$want" ]; then
    diff <(echo "$want") <(echo "$have") >&2 || true
    win_fail "the device list is not the chips of device.xml"
  fi
  echo "  $(echo "$have" | wc -l) chips, as in device.xml" >&2
}

# A HEX file given to the flash load dialog: the label tells its length.
win_check_hex_load() {
  echo "Wine: HEX load" >&2
  local hex="$root/build/windows/wine-work/示例 程序.hex" label
  srec_cat -generate 0 300 -repeat-data 0x0C 0x94 0x5C 0x00 -o "$hex" -intel
  label=$(probe load-flash "Z:$(echo "$hex" | tr / '\\')") || win_fail "HEX load: $label"
  case "$label" in
    "FLASH: 300/"*) echo "  $label" >&2 ;;
    *) win_fail "flash label after loading 300 bytes: '$label'" ;;
  esac
}

# The signature read with no programmer attached.
win_check_no_programmer() {
  echo "Wine: signature read without a programmer" >&2
  local box
  box=$(probe read-id) || win_fail "no message box after the read"
  echo "$box" | sed 's/^/  /' >&2
  echo "$box" | grep -qx 'text: 编程器未连接，请检查！' || win_fail "message box text: $box"
}

win_screenshot() {
  shot="$out/lorvane-wine.png"
  import -window "$window" "$shot" || win_fail "screenshot"
  echo "Wine: screenshot $shot" >&2
}

win_uninstall() {
  echo "Wine: silent uninstall" >&2
  # _?= runs the uninstaller in place, so that it has finished on return.
  wine64 "$install_dir/uninstall.exe" /S '_?=C:\Program Files\Lorvane' || win_fail "uninstaller"
  wineserver -w
  [ ! -e "$install_dir/lorvane.exe" ] && [ ! -e "$install_dir/device.xml" ] ||
    win_fail "files left after uninstall"
  ! wine64 reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lorvane' \
    >/dev/null 2>&1 || win_fail "uninstall entry left"
}

win_wine_tests() {
  xvfb_pid=""
  lorvane_pid=""
  win_cleanup() {
    [ -n "$lorvane_pid" ] && kill "$lorvane_pid" 2>/dev/null
    wineserver -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    true
  }
  trap win_cleanup EXIT
  # shellcheck source=scripts/xvfb.sh
  . "$root/scripts/xvfb.sh"
  start_xvfb
  win_wine_prefix
  win_unit_tests
  win_install
  win_start_program
  win_check_devices
  win_check_hex_load
  win_screenshot
  win_check_no_programmer
  kill "$lorvane_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  lorvane_pid=""
  win_uninstall
  echo "Wine tests passed" >&2
}
