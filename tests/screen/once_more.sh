#!/bin/sh
# Runs a screen test, and once more if it fails: on a loaded machine a window manager's own
# timing, such as a click-to-focus grab that hands a press on late, can still upset a test now
# and then, while a fault of the program fails both runs. The unit tests get no second run.
# Usage: once_more.sh COMMAND [ARGUMENT...]
"$@" && exit 0
echo "once_more.sh: failed with exit code $?; running it once more" >&2
exec "$@"
