#!/bin/sh
# Runs a command on an Xvfb of its own, with or without a window manager, then ends both.
#   run_on_xvfb.sh none|openbox|icewm|fluxbox|xfwm4 COMMAND [ARGUMENT...]
# The server picks a free display through -displayfd, so any number of these can run at once.
# Backing store is off (-bs): what reappears after being covered is the client's own repaint.
set -u

wm=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/screen-XXXXXX") || exit 1
xvfb_pid=
wm_pid=

cleanup() {
  # The window manager's whole process group. KILL: fluxbox can miss a TERM while it is losing
  # its display, and a test's window manager has nothing to save.
  [ -n "$wm_pid" ] && kill -KILL -- "-$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait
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

# --pdeathsig: the servers go with this script even if it is killed outright.
setpriv --pdeathsig KILL Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -bs \
  3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
tries=0
until grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; do
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
  tries=$((tries + 1))
  [ "$tries" -gt 1200 ] && fail "Xvfb did not report a display within 60 s"
  sleep 0.05
done
DISPLAY=:$(cat "$work/display")
export DISPLAY

case $wm in
  none) ;;
  openbox | icewm | fluxbox | xfwm4)
    # A home of its own, and a process group of its own (setsid) to end it with all it started.
    home=$work/home
    mkdir -p "$home"
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
      XDG_DATA_HOME=$home/.local/share \
      setpriv --pdeathsig KILL setsid sh "$(dirname "$0")/start_wm.sh" "$wm" \
      </dev/null >"$work/wm.log" 2>&1 &
    wm_pid=$!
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
