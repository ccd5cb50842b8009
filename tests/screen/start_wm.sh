#!/bin/sh
# Becomes window manager $1 on $DISPLAY, set up as the screen tests want it. The caller gives it
# a private HOME (and XDG directories) so that no user's settings reach the tests, and runs it
# in a process group of its own: xfwm4 comes with a D-Bus daemon that must end with it.
#   start_wm.sh openbox|icewm|fluxbox|xfwm4
set -eu
case $1 in
  openbox) exec openbox --sm-disable ;;
  icewm)
    # By default icewm pulls windows back onto the screen; the tests push one past its edge.
    mkdir -p "$HOME/.icewm"
    echo "LimitPosition=0" >"$HOME/.icewm/preferences"
    exec icewm
    ;;
  fluxbox) exec fluxbox ;;
  xfwm4)
    # xfwm4 wants a D-Bus session; its compositor would make the screen lag behind the windows.
    # Without the accessibility bridge no bus launcher outlives the D-Bus session.
    export NO_AT_BRIDGE=1
    exec dbus-run-session -- xfwm4 --compositor=off --sm-client-disable
    ;;
  *)
    echo "start_wm.sh: unknown window manager '$1'" >&2
    exit 2
    ;;
esac
