# shellcheck shell=bash
# Sourced by the other scripts: makes sure Debian packages are installed.
#
# As root, what is missing is installed with apt-get; otherwise the one apt-get line that is
# needed is printed and the script stops.

require_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Some packages are missing. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}

# What building the program needs.
# shellcheck disable=SC2034 # read by the scripts that source this one
BUILD_PACKAGES=(cmake make g++ libx11-dev libxext-dev libsm-dev libice-dev)
# What building the Windows program and installer on Linux needs, and running their tests
# under Wine; Xvfb, xdotool and xwininfo show the installed program. The screen tests' harness
# is a Linux program (BUILD_PACKAGES and libgtest-dev, libxtst-dev) with its window managers.
# shellcheck disable=SC2034 # read by the scripts that source this one
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest
  wine wine64 nsis xvfb xdotool x11-utils libgtest-dev libxtst-dev openbox icewm xfwm4 dbus-daemon)
