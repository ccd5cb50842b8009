# shellcheck shell=sh
# Sourced by the scripts that show the program on an X server of their own: scripts/run, the
# screen tests' runner and the valgrind test. POSIX sh, so that dash and bash both read it.
#
#   start_xvfb DIR [XVFB_ARGUMENT...]   starts Xvfb in the background, its log in DIR/xvfb.log;
#                                       sets xvfb_pid and exports DISPLAY
#   end_process PID [SECONDS]           TERM, and KILL if PID is still there after SECONDS
#   reap PID [SECONDS]                  waits for PID, KILLs it after SECONDS; its exit status
#
# Xvfb picks a free display itself (-displayfd), so any number of servers can run at once. It
# dies with the script that started it (--pdeathsig), even if that script is killed outright.
# Every wait is bounded: a process that hangs while it ends must not hang the caller.

start_xvfb() {
  xvfb_dir=$1
  shift
  : >"$xvfb_dir/display"
  setpriv --pdeathsig KILL Xvfb -displayfd 3 -nolisten tcp -noreset "$@" \
    3>"$xvfb_dir/display" </dev/null >"$xvfb_dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  # A busy machine may take its time; a minute is only a deadline.
  xvfb_tries=1200
  until grep -q '^[0-9][0-9]*$' "$xvfb_dir/display"; do
    if ! running "$xvfb_pid" || [ "$xvfb_tries" -le 0 ]; then
      echo "Xvfb did not start: $(tail -n 1 "$xvfb_dir/xvfb.log")" >&2
      return 1
    fi
    xvfb_tries=$((xvfb_tries - 1))
    sleep 0.05
  done
  DISPLAY=:$(cat "$xvfb_dir/display")
  export DISPLAY
}

# True while PID runs. A child that has ended but is not yet reaped (a zombie) does not count.
running() {
  [ -r "/proc/$1/stat" ] || return 1
  running_state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$running_state" ] && [ "${running_state%% *}" != Z ]
}

reap() {
  reap_tries=$((${2:-5} * 20))
  while running "$1" && [ "$reap_tries" -gt 0 ]; do
    reap_tries=$((reap_tries - 1))
    sleep 0.05
  done
  if running "$1"; then
    kill -KILL "$1" 2>/dev/null
  fi
  wait "$1"
}

end_process() {
  kill -TERM "$1" 2>/dev/null
  reap "$1" "${2:-5}"
}
