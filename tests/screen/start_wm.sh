#!/bin/sh
# Becomes window manager $1 on $DISPLAY, set up as the screen tests want it. The caller gives it
# a private HOME (and XDG directories) so that no user's settings reach the tests, and runs it
# in a process group of its own: xfwm4, mutter and kwin come with a D-Bus daemon that must end
# with it.
#   start_wm.sh openbox|icewm|fluxbox|xfwm4|mutter|kwin|i3
set -eu
# No accessibility bridge, so that no bus launcher outlives the D-Bus session; no session
# manager to register with; sockets and runtime files in the private home, not in /tmp.
export NO_AT_BRIDGE=1
unset SESSION_MANAGER
XDG_RUNTIME_DIR=$HOME/.run
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
case $1 in
  openbox) exec openbox --sm-disable ;;
  icewm)
    # By default icewm pulls windows back onto the screen; the tests push one past its edge.
    mkdir -p "$HOME/.icewm"
    echo "LimitPosition=0" >"$HOME/.icewm/preferences"
    exec icewm
    ;;
  fluxbox)
    # No wallpaper: fluxbox sets it through fbsetbg, in a session of its own, and fbsetbg
    # shows its failures in an xmessage window there.
    mkdir -p "$HOME/.fluxbox"
    echo "background: none" >"$HOME/.fluxbox/overlay"
    exec fluxbox
    ;;
  xfwm4)
    # xfwm4 wants a D-Bus session; its compositor would make the screen lag behind the windows.
    exec dbus-run-session -- xfwm4 --compositor=off --sm-client-disable
    ;;
  mutter)
    # GNOME's window manager, which always composites. Settings from memory: no dconf service.
    export GSETTINGS_BACKEND=memory
    exec dbus-run-session -- mutter --x11 --replace --sm-disable
    ;;
  kwin)
    # KDE's window manager, compositing with OpenGL on Mesa's software renderer. That is what
    # KDE's users see, and it is faster here than KWIN_COMPOSE=N: moving a redirected window
    # makes the server repaint nothing below it.
    exec dbus-run-session -- kwin_x11 --replace
    ;;
  i3)
    # A tiling window manager; it floats a window whose minimum and maximum sizes are equal.
    # Without its first line i3 takes the file for an old one, converts it and adds a bar, whose
    # processes i3 starts in sessions of their own, where the end of this group does not reach.
    # The font is the X server's built-in one.
    mkdir -p "$HOME/.config/i3"
    printf '# i3 config file (v4)\nfont fixed\n' >"$HOME/.config/i3/config"
    exec i3 -c "$HOME/.config/i3/config"
    ;;
  *)
    echo "start_wm.sh: unknown window manager '$1'" >&2
    exit 2
    ;;
esac
