#!/bin/sh
# Runs a Windows program under Wine, in a Wine prefix of its own that is made on first use.
#
#   wine-run.sh PREFIX PROGRAM [ARG...]   runs PROGRAM; its exit code is this script's
#   wine-run.sh PREFIX --start-server     starts a wineserver that stays until --stop-server
#   wine-run.sh PREFIX --stop-server      ends that wineserver and every Wine process of PREFIX
#
# The build runs its Windows tools through this script, and CTest the Windows tests. The Mono
# and Gecko installers are skipped, and Wine writes no menu entries or file associations into
# the user's home. Wine's errors about modules stay on (a missing DLL otherwise ends a program
# with code 53 and no word).
# Needs: wine, wine64, util-linux (flock).
set -eu

if [ $# -lt 2 ]; then
  echo "usage: $0 PREFIX PROGRAM [ARG...] | PREFIX --start-server | PREFIX --stop-server" >&2
  exit 2
fi
prefix=$1
shift
mode=run
case $1 in
  --start-server | --stop-server | --make-prefix)
    mode=${1#--}
    shift
    ;;
esac
case $prefix in
  /*) ;;
  *) prefix=$(pwd)/$prefix ;;
esac

export WINEPREFIX="$prefix"
export WINEARCH="${WINEARCH:-win64}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
# Holding -all also keeps Debian's wine from suggesting the 32-bit package on every start.
export WINEDEBUG="${WINEDEBUG:--all,err+module}"

# Wine's services and the wineserver inherit the output of the process that started them and
# keep it open while they live: started here, they write to a log instead, so that whoever
# reads a program's output (make, CTest) is not held up until they end.
log=$prefix.log

# Under the lock, so that programs started side by side make the prefix once.
if [ "$mode" = make-prefix ]; then
  if [ ! -e "$prefix/.made" ]; then
    rm -rf "$prefix"
    if ! wineboot --init </dev/null >>"$log" 2>&1 || ! wineserver -w </dev/null >>"$log" 2>&1; then
      echo "$0: wineboot --init failed for $prefix (see $log)" >&2
      exit 1
    fi
    : >"$prefix/.made"
  fi
  exit 0
fi

if [ ! -e "$prefix/.made" ]; then
  mkdir -p "$(dirname "$prefix")"
  flock "$prefix.lock" "$0" "$prefix" --make-prefix
fi

case $mode in
  start-server)
    # Exits at once, with 2, when a server of this prefix runs already.
    wineserver -p </dev/null >>"$log" 2>&1 || true
    ;;
  stop-server)
    # -k only signals them: -w waits until the server has ended.
    wineserver -k </dev/null >>"$log" 2>&1 || true
    wineserver -w </dev/null >>"$log" 2>&1 || true
    ;;
  run)
    # A server that outlives this program by a few seconds, unless one runs already.
    wineserver -p10 </dev/null >>"$log" 2>&1 || true
    exec wine "$@"
    ;;
esac
