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
case $prefix in
  /*) ;;
  *) prefix=$(pwd)/$prefix ;;
esac

export WINEPREFIX="$prefix"
export WINEARCH="${WINEARCH:-win64}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
# Holding -all also keeps Debian's wine from suggesting the 32-bit package on every start.
export WINEDEBUG="${WINEDEBUG:--all,err+module}"

# The wineserver and Wine's services inherit the output of the program that started them and
# keep it open while they live: started here, they write to a log instead, so that whoever
# reads a program's output (make, CTest) is not held up until they end.
log=$prefix.log

case $1 in
  --locked-make-prefix)
    if [ ! -e "$prefix/.made" ]; then
      rm -rf "$prefix"
      if ! wineboot --init </dev/null >>"$log" 2>&1 ||
        ! wineserver -w </dev/null >>"$log" 2>&1; then
        echo "$0: wineboot --init failed for $prefix (see $log)" >&2
        exit 1
      fi
      : >"$prefix/.made"
    fi
    exit 0
    ;;
  --locked-start-server)
    # wineserver exits at once, with 2, when a server of this prefix runs already. A new one's
    # first program starts the services.
    if wineserver "$2" </dev/null >>"$log" 2>&1; then
      wine wineboot </dev/null >>"$log" 2>&1 || true
    fi
    exit 0
    ;;
esac

# Under a lock, so that programs started side by side make the prefix and start the server once;
# what Wine starts meanwhile must not inherit the lock (-o), or it would hold it while it runs.
if [ ! -e "$prefix/.made" ]; then
  mkdir -p "$(dirname "$prefix")"
  flock -o "$prefix.lock" "$0" "$prefix" --locked-make-prefix
fi

case $1 in
  --start-server)
    flock -o "$prefix.lock" "$0" "$prefix" --locked-start-server -p
    ;;
  --stop-server)
    # -k only signals the processes: -w waits until the server has ended.
    wineserver -k </dev/null >>"$log" 2>&1 || true
    wineserver -w </dev/null >>"$log" 2>&1 || true
    ;;
  *)
    # Unless one runs already, a server that outlives the program by a few seconds.
    flock -o "$prefix.lock" "$0" "$prefix" --locked-start-server -p10
    exec wine "$@"
    ;;
esac
