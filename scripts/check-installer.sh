#!/bin/sh
# Tests the Windows installer under Wine: installs it silently, checks the program, the
# Start-menu shortcut and the entry in the list of installed programs, starts the program that
# the shortcut points at and waits for its window on an Xvfb, ends it with a right press on the
# figure, uninstalls it silently through the entry's uninstall command, and checks that
# nothing is left under Program Files, in the Start menu or in the registry.
# Usage: scripts/check-installer.sh BUILD_DIR   (a mingw build, packed by cpack into
#                                                 BUILD_DIR/package)
# Needs: wine, wine64, xvfb, xdotool, x11-utils.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/xvfb.sh
. "$here/xvfb.sh"

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
for tool in wine wineserver Xvfb xdotool xwininfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing (apt-get install wine wine64 xvfb xdotool x11-utils)" >&2
    exit 1
  fi
done
set -- "$build"/package/toadstool-*-win64.exe
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "$0: expected one installer in $build/package, found: $*" >&2
  exit 1
fi
installer=$1

work=$build/installer-test
prefix=$work/wine
# What a run that was killed may have left.
[ -e "$prefix/.made" ] && "$here/wine-run.sh" "$prefix" --stop-server
rm -rf "$work"
mkdir -p "$work"
xvfb_pid=
program_pid=

wine_run() {
  "$here/wine-run.sh" "$prefix" "$@"
}

# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
  status=$?
  set +e
  [ -n "$program_pid" ] && end_process "$program_pid"
  [ -e "$prefix/.made" ] && wine_run --stop-server
  [ -n "$xvfb_pid" ] && end_process "$xvfb_pid"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 143' HUP INT TERM

fail() {
  echo "$0: $*" >&2
  exit 1
}

# A prefix of its own, so that the test starts from a clean one: a copy of the build's, in hard
# links, which Wine replaces rather than writes into; or a new one.
if [ -e "$build/wine/.made" ]; then
  cp -al "$build/wine" "$prefix"
fi
drive=$prefix/drive_c
start_xvfb "$work" -screen 0 1280x1024x24 || fail "no X server"
wine_run --start-server

# Everything the installer may touch, to compare with after the uninstaller has run.
listing() {
  (cd "$drive" && find "Program Files" "ProgramData/Microsoft/Windows/Start Menu" | sort)
}
listing >"$work/before"

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Toadstool'
# Prints the value NAME of the uninstaller entry, or nothing. (Windows paths are printed with
# printf: dash's echo reads their backslashes as escapes.)
entry() {
  wine_run reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_SZ *//p"
}

echo "== install: $(basename "$installer") /S"
wine_run "$installer" /S || fail "the installer failed with exit code $?"
folder=$drive/Program\ Files/Toadstool
for file in toadstool.exe LICENSE.txt Uninstall.exe; do
  [ -f "$folder/$file" ] || fail "the installer wrote no Program Files\\Toadstool\\$file"
done
shortcut=$drive/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Toadstool/Toadstool.lnk
[ -f "$shortcut" ] || fail "the installer made no Start-menu shortcut Toadstool"
for name in DisplayName DisplayIcon DisplayVersion Publisher; do
  value=$(entry "$name")
  [ -n "$value" ] || fail "the uninstaller entry has no $name"
  printf 'uninstaller entry: %s = %s\n' "$name" "$value"
done
[ "$(entry DisplayIcon)" = 'C:\Program Files\Toadstool\toadstool.exe' ] ||
  fail "the entry's icon is not the program's"

# The shortcut's target: a shell link's LinkInfo holds it as LocalBasePath, a string ending in
# a zero byte. The header is 76 bytes; its flags say whether a list of item IDs comes first.
u16() { od -An -tu2 -j"$2" -N2 "$1" | tr -d ' '; }
u32() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
flags=$(u32 "$shortcut" 20)
[ $((flags & 2)) -ne 0 ] || fail "the shortcut has no LinkInfo"
info=76
if [ $((flags & 1)) -ne 0 ]; then
  info=$((info + 2 + $(u16 "$shortcut" 76)))
fi
base=$((info + $(u32 "$shortcut" $((info + 16)))))
target=$(dd if="$shortcut" bs=1 skip="$base" count=260 2>/dev/null | tr '\0' '\n' | head -n 1)
printf 'shortcut: %s\n' "$target"
[ "$target" = 'C:\Program Files\Toadstool\toadstool.exe' ] ||
  fail "the shortcut points at $(printf '%s' "$target"), not at the installed program"

echo "== start the program the shortcut points at"
program=$drive/$(printf '%s\n' "${target#C:?}" | tr '\134' /)
(cd "$(dirname "$program")" && exec "$here/wine-run.sh" "$prefix" "$program") \
  </dev/null >"$work/program.log" 2>&1 &
program_pid=$!
# Wine names the window after its caption and sets _NET_WM_PID to the program's process.
window=
tries=600
while [ -z "$window" ]; do
  window=$(xdotool search --all --pid "$program_pid" --name '^Form1$' 2>/dev/null | head -n 1) || true
  if [ -z "$window" ]; then
    running "$program_pid" || fail "the program ended without a window: $(cat "$work/program.log")"
    [ $tries -gt 0 ] || fail "no window Form1 within 30 s"
    tries=$((tries - 1))
    sleep 0.05
  fi
done
until xwininfo -id "$window" | grep -q 'Map State: IsViewable'; do
  [ $tries -gt 0 ] || fail "the window Form1 was not shown within 30 s"
  tries=$((tries - 1))
  sleep 0.05
done
echo "window Form1 shown: $(xwininfo -id "$window" | sed -n 's/^ *-geometry //p')"
# The middle of the stem is figure; a right press there ends the program.
xdotool mousemove --window "$window" 140 200 click 3
status=0
reap "$program_pid" 20 || status=$?
program_pid=
[ $status -eq 0 ] || fail "the program ended with exit code $status: $(cat "$work/program.log")"

echo "== uninstall: the entry's uninstall command /S"
uninstall=$(entry UninstallString | tr -d '"')
[ "$uninstall" = 'C:\Program Files\Toadstool\Uninstall.exe' ] ||
  fail "the entry's uninstall command is $uninstall"
wine_run "$uninstall" /S || fail "the uninstaller failed with exit code $?"
# The uninstaller runs on from a copy of itself in the temporary folder, to delete itself.
tries=600
while [ -e "$folder" ] || [ -n "$(entry DisplayName)" ]; do
  [ $tries -gt 0 ] || fail "the uninstaller left $(cd "$drive" && find "Program Files/Toadstool")"
  tries=$((tries - 1))
  sleep 0.1
done
listing >"$work/after"
if ! diff "$work/before" "$work/after"; then
  fail "the uninstaller left the files above (> is new)"
fi

echo "installer test passed: $(basename "$installer"), $(wc -c <"$installer") bytes"
wine_run --stop-server
rm -rf "$work"
