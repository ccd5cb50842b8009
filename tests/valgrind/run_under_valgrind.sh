#!/usr/bin/env bash
# Runs the program under valgrind on a private Xvfb through start-up, painting and a drag, ended
# by a right press, by SIGTERM or by a session manager's Die, and fails on any memory error, on
# any block definitely or indirectly lost, and on any exit status but 0.
# Usage: run_under_valgrind.sh PROGRAM SUPPRESSIONS [right-press|sigterm|session-die]
#          [SESSION_MANAGER_HELPER]
# The helper (session_manager.cpp) is needed for session-die only.
# Needs: valgrind, xvfb, xdotool.
set -uo pipefail

program=$1
suppressions=$2
ending=${3:-right-press}
session_manager=${4:-}

for tool in valgrind Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing (apt-get install valgrind xvfb xdotool)" >&2
    exit 1
  fi
done

# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/../../scripts/xvfb.sh"

work=$(mktemp -d)
xvfb_pid=
program_pid=
# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
  [[ -n $program_pid ]] && end_process "$program_pid"
  [[ -n ${SM_PID:-} ]] && end_process "$SM_PID"
  [[ -n $xvfb_pid ]] && end_process "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -s $work/valgrind.log ]]; then
    echo "---- valgrind log" >&2
    cat "$work/valgrind.log" >&2
  fi
  if [[ -s $work/program.log ]]; then
    echo "---- program output" >&2
    cat "$work/program.log" >&2
  fi
  exit 1
}

# Polls a condition for at most about a minute; valgrind makes the program slow, not wrong.
wait_for() {
  local tries=600
  until "$@"; do
    ((--tries > 0)) || return 1
    sleep 0.1
  done
}

start_xvfb "$work" -screen 0 1024x768x24 || fail "no X server"

# The desktop's own session manager and launcher, if any, stay out of it.
unset SESSION_MANAGER DESKTOP_STARTUP_ID
if [[ $ending == session-die ]]; then
  [[ -x $session_manager ]] || fail "session-die needs the session manager helper"
  coproc SM { "$session_manager" 2>"$work/session.log"; }
  read -r -t 60 address <&"${SM[0]}" || fail "the session manager did not start"
  export SESSION_MANAGER=$address ICEAUTHORITY=$work/no-ICEauthority
fi

valgrind --leak-check=full --show-leak-kinds=definite,indirect \
  --errors-for-leak-kinds=definite,indirect --error-exitcode=99 --num-callers=40 \
  --suppressions="$suppressions" --gen-suppressions=all --log-file="$work/valgrind.log" \
  "$program" </dev/null >"$work/program.log" 2>&1 &
program_pid=$!

window=$(timeout 120 xdotool search --sync --onlyvisible --class '^Toadstool$' | head -n1)
[[ -n $window ]] || fail "no visible window of class Toadstool appeared"

at() {  # true when the window's top-left corner is at ($1, $2) on the screen
  local X='' Y=
  eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null | grep -E '^[XY]=')"
  [[ $X == "$1" && $Y == "$2" ]]
}
wait_for at 247 107 || fail "the window did not appear at (247, 107)"

# (116, 10) in the window is on the figure: press there, move by (+40, +50), release.
xdotool mousemove 363 117 mousedown 1 mousemove 373 137 mousemove 403 167 mouseup 1
wait_for at 287 157 || fail "the drag did not move the window to (287, 157)"

case $ending in
  # The pressed pixel stayed under the pointer, so a right press right there is on the figure.
  right-press) xdotool mousedown 3 mouseup 3 ;;
  sigterm) kill -TERM "$program_pid" ;;
  session-die)
    echo registered >&"${SM[1]}"
    read -r -t 120 answer <&"${SM[0]}"
    [[ $answer == registered ]] || fail "the program did not register with the session manager"
    echo die >&"${SM[1]}"
    ;;
  *) fail "unknown ending $ending" ;;
esac

ended() { ! kill -0 "$program_pid" 2>/dev/null; }
wait_for ended || fail "the program did not end after the $ending"
reap "$program_pid"
status=$?
program_pid=

case $status in
  0) ;;
  99) fail "valgrind found errors or lost blocks" ;;
  *) fail "the program ended with status $status" ;;
esac
grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|All heap blocks' "$work/valgrind.log"
echo "valgrind: clean run through start-up, paint, drag and $ending"
