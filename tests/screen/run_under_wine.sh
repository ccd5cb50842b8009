#!/bin/sh
# Runs a screen test command against the Windows build of the program under Wine, on the display
# that run_on_xvfb.sh prepared, in a Wine prefix of its own, then ends every Wine process of it.
#   run_under_wine.sh TEMPLATE PROGRAM.exe COMMAND [ARGUMENT...]
# TEMPLATE is a prefix made once (wineboot --init); each run takes a copy of hard links of it, in
# a few hundredths of a second. A prefix of its own matters: the wineserver keeps the pointer's
# button state between the processes it serves, so that a release no Wine window saw would show
# as a button held in the next run. One wineserver serves the whole command, started first with
# its output detached, so that each start of the program costs a tenth of a second and Wine's
# services hold no test's output open.
set -u

if [ $# -lt 3 ]; then
  echo "usage: $0 TEMPLATE PROGRAM.exe COMMAND [ARGUMENT...]" >&2
  exit 2
fi
template=$1
program=$2
shift 2
[ -e "$template/.made" ] || { echo "run_under_wine.sh: no Wine prefix at $template" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/wine-XXXXXX") || exit 1

# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
  WINEPREFIX=$work/prefix wineserver -k </dev/null >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' HUP INT TERM

cp -al "$template" "$work/prefix" || exit 1
WINEPREFIX=$work/prefix
# No Mono or Gecko installers, no menu entries in anybody's home; Wine's errors about modules
# stay on (a missing DLL otherwise ends a program with code 53 and no word).
WINEARCH=win64
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
WINEDEBUG=-all,err+module
SCREEN_PLATFORM=wine
SCREEN_PROGRAM=$program
export WINEPREFIX WINEARCH WINEDLLOVERRIDES WINEDEBUG SCREEN_PLATFORM SCREEN_PROGRAM

wineserver -p </dev/null >"$work/wineserver.log" 2>&1 || {
  echo "run_under_wine.sh: wineserver does not start" >&2
  exit 1
}
"$@"
