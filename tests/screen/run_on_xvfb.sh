#!/bin/sh
# Runs a command on an Xvfb of its own, with or without a window manager, then ends both.
#   run_on_xvfb.sh none|openbox|icewm|fluxbox|xfwm4|mutter|kwin|i3 COMMAND [ARGUMENT...]
# The server picks a free display through -displayfd, so any number of these can run at once.
# Backing store is off (-bs): what reappears after being covered is the client's own repaint.
# The window manager runs in a process group of its own, which ends with everything it started;
# no wait here can outlast a process that hangs while it ends.
set -u

here=$(dirname "$0")
# shellcheck source=scripts/xvfb.sh
. "$here/../../scripts/xvfb.sh"

wm=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/screen-XXXXXX") || exit 1
xvfb_pid=
wm_group=

# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
  # KILL: fluxbox can miss a TERM while it is losing its display, and a test's window manager
  # has nothing to save. dash's kill takes no "--", so the group is written as -PGID.
  if [ -n "$wm_group" ]; then
    kill -KILL "-$wm_group" 2>/dev/null
    reap "$wm_group"
  fi
  [ -n "$xvfb_pid" ] && end_process "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' HUP INT TERM

fail() {
  echo "run_on_xvfb.sh: $*" >&2
  for log in "$work"/*.log; do
    [ -s "$log" ] && { echo "--- $(basename "$log")" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}

start_xvfb "$work" -screen 0 1280x1024x24 -bs || fail "no X server"

case $wm in
  none) ;;
  openbox | icewm | fluxbox | xfwm4 | mutter | kwin | i3)
    # A home of its own, so that no user's settings reach the tests. setsid makes the window
    # manager the leader of a new process group, whose number is its process id: it is not a
    # group leader already, so setsid need not fork.
    home=$work/home
    mkdir -p "$home"
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
      XDG_DATA_HOME=$home/.local/share \
      setpriv --pdeathsig KILL setsid sh "$here/start_wm.sh" "$wm" \
      </dev/null >"$work/wm.log" 2>&1 &
    wm_group=$!
    ;;
  *) fail "unknown window manager '$wm'" ;;
esac
# The test program itself waits until the window manager owns the screen.
SCREEN_WM=$wm
export SCREEN_WM

"$@"
rc=$?
[ "$rc" -ne 0 ] && [ "$rc" -ne 77 ] && fail "$1 ended with $rc on $DISPLAY under $wm"
exit "$rc"
