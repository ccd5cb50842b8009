#!/bin/sh
# Checks that run_on_xvfb.sh ends its window manager with everything that came with it, even a
# window manager that hangs when its display goes away. The command it runs finds the window
# manager (the runner's child that leads a process group), notes the processes that share its
# private home and stops them (SIGSTOP), so that none can end by itself; once the runner is
# done, within a minute, none of them may be left.
#   runner_test.sh WINDOW_MANAGER
set -u

here=$(dirname "$0")
# shellcheck source=scripts/xvfb.sh
. "$here/../../scripts/xvfb.sh"

# Field $2 of /proc/$1/stat, counted after the command name: 2 is the parent, 3 the process
# group, 20 the start time.
stat_field() {
  sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d ' ' -f "$2"
}

# The value of variable $2 in the environment that process $1 started with.
environment_of() {
  tr '\0' '\n' 2>/dev/null <"/proc/$1/environ" | sed -n "s/^$2=//p"
}

# Prints "PID START_TIME" of every process whose environment holds $1=$2.
processes_with() {
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [ "$(environment_of "$pid" "$1")" = "$2" ] && echo "$pid $(stat_field "$pid" 20)"
  done
}

if [ "${1:-}" = --note-and-stop ]; then
  # Run by run_on_xvfb.sh, in its process group. The window manager is there once it has set
  # _NET_SUPPORTING_WM_CHECK; the helpers that it starts on its way get a moment more.
  notes=$2
  tries=600
  until wmctrl -m >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || { echo "no window manager came up on $DISPLAY" >&2; exit 1; }
    sleep 0.1
  done
  sleep 1
  # The window manager is the runner's child that leads a process group of its own. Its home
  # is this run's alone, so what shares it came from the window manager.
  home=
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    if [ "$(stat_field "$pid" 2)" = "$PPID" ] && [ "$(stat_field "$pid" 3)" = "$pid" ]; then
      home=$(environment_of "$pid" HOME)
      [ -n "$home" ] && break
    fi
  done
  [ -n "$home" ] || { echo "found no process of the window manager" >&2; exit 1; }
  echo "$home" >"$notes.home"
  processes_with HOME "$home" >"$notes"
  while read -r pid _; do
    kill -STOP "$pid" 2>/dev/null
  done <"$notes"
  exit 0
fi

wm=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/runner-test-XXXXXX") || exit 1
notes=$work/processes

# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
  # Nothing that a failed check found may outlive it.
  if [ -s "$notes.home" ]; then
    for pid in $(processes_with HOME "$(cat "$notes.home")" | cut -d ' ' -f 1); do
      kill -KILL "$pid" 2>/dev/null
    done
  fi
  rm -rf "$work"
}
trap cleanup EXIT

timeout -s KILL 60 sh "$here/run_on_xvfb.sh" "$wm" sh "$0" --note-and-stop "$notes"
rc=$?
[ "$rc" -eq 137 ] && { echo "run_on_xvfb.sh $wm hung with its window manager stopped" >&2; exit 1; }
[ "$rc" -eq 0 ] || { echo "run_on_xvfb.sh $wm ended with $rc" >&2; exit 1; }
[ -s "$notes" ] || { echo "no process of the window manager was noted" >&2; exit 1; }

status=0
while read -r pid started; do
  # A process that has ended but whose parent has not reaped it yet (a zombie) counts as gone.
  if running "$pid" && [ "$(stat_field "$pid" 20)" = "$started" ]; then
    echo "left running: $(tr '\0' ' ' <"/proc/$pid/cmdline")(process $pid)" >&2
    status=1
  fi
done <"$notes"
# Helpers that the window manager started after the notes were taken, too.
if [ -n "$(processes_with HOME "$(cat "$notes.home")")" ]; then
  echo "processes of the window manager's home are left running" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "run_on_xvfb.sh $wm: $(wc -l <"$notes") processes, none left"
exit "$status"
