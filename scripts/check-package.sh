#!/usr/bin/env bash
# Builds the Debian package from a configured build tree and checks it.
# Usage: scripts/check-package.sh BUILD_DIR
# Needs: cmake, dpkg-dev (dpkg-shlibdeps), lintian, desktop-file-utils.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build_dir=$(cd "$1" && pwd)
out_dir="$build_dir/package"

for tool in cmake cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing (apt-get install cmake dpkg-dev lintian desktop-file-utils)" >&2
    exit 1
  fi
done

cmake --build "$build_dir" --parallel "$(nproc)"
rm -rf "$out_dir"
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$out_dir"

shopt -s nullglob
debs=("$out_dir"/*.deb)
if [[ ${#debs[@]} -ne 1 ]]; then
  echo "$0: expected one package in $out_dir, found ${#debs[@]}" >&2
  exit 1
fi
deb=${debs[0]}

echo "== dpkg-deb -I $(basename "$deb")"
dpkg-deb -I "$deb"
echo "== dpkg-deb -c $(basename "$deb")"
dpkg-deb -c "$deb"

status=0

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libx11-6 libxext6; do
  if [[ ! " ${depends//,/ } " =~ [[:space:]]${lib}[[:space:]] ]]; then
    echo "$0: Depends lacks $lib: $depends" >&2
    status=1
  fi
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for file in usr/bin/toadstool usr/share/applications/toadstool.desktop \
            usr/share/icons/hicolor/32x32/apps/toadstool.png usr/share/man/man1/toadstool.1.gz \
            usr/share/doc/toadstool/copyright; do
  if [[ ! -f "$unpacked/$file" ]]; then
    echo "$0: the package lacks /$file" >&2
    status=1
  fi
done

echo "== desktop-file-validate"
desktop-file-validate "$unpacked/usr/share/applications/toadstool.desktop" || status=1

echo "== lintian"
# lintian fails on errors only; warnings and infos are shown so they can be kept down.
lintian --display-info --pedantic --fail-on error "$deb" || status=1

if [[ $status -eq 0 ]]; then
  echo "package check passed: $deb"
else
  echo "package check FAILED: $deb" >&2
fi
exit $status
