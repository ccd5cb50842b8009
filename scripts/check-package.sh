#!/usr/bin/env bash
# Builds the Debian package from a configured build tree and checks it.
# Usage: scripts/check-package.sh BUILD_DIR
# Needs: cmake, dpkg-dev (dpkg-shlibdeps), lintian, desktop-file-utils, appstream.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build_dir=$(cd "$1" && pwd)
out_dir="$build_dir/package"

for tool in cmake cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing (apt-get install cmake dpkg-dev lintian desktop-file-utils appstream)" >&2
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

# The icon theme's sizes that the package installs the icon at.
icon_sizes=(16 24 32 48 64 128 256)

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

# The AppStream metadata names the desktop entry it launches; both carry the component's id.
metainfos=("$unpacked"/usr/share/metainfo/*.metainfo.xml)
if [[ ${#metainfos[@]} -ne 1 ]]; then
  echo "$0: expected one file in /usr/share/metainfo, found ${#metainfos[@]}" >&2
  exit 1
fi
metainfo=${metainfos[0]}
app_id=$(basename "$metainfo" .metainfo.xml)
if ! grep -q "<id>$app_id</id>" "$metainfo"; then
  echo "$0: ${metainfo#"$unpacked"} does not have the id $app_id its name gives" >&2
  status=1
fi
if ! grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo"; then
  echo "$0: ${metainfo#"$unpacked"} does not launch $app_id.desktop" >&2
  status=1
fi
desktop=usr/share/applications/$app_id.desktop

files=(usr/bin/toadstool "$desktop" "${metainfo#"$unpacked"/}"
       usr/share/man/man1/toadstool.1.gz usr/share/doc/toadstool/copyright)
for size in "${icon_sizes[@]}"; do
  files+=("usr/share/icons/hicolor/${size}x${size}/apps/toadstool.png")
done
for file in "${files[@]}"; do
  if [[ ! -f "$unpacked/$file" ]]; then
    echo "$0: the package lacks /$file" >&2
    status=1
  fi
done

# Prints a PNG's WIDTHxHEIGHT, read from its IHDR chunk, which the signature must be followed by.
png_dimensions() {
  local start width height
  start=$(od -An -v -tx1 -N16 "$1" | tr -d ' \n')
  if [[ $start != 89504e470d0a1a0a0000000d49484452 ]]; then
    echo "not a PNG"
    return
  fi
  read -r width height < <(od -An -v -tu4 --endian=big -j16 -N8 "$1")
  echo "${width}x${height}"
}

echo "== icon sizes"
for png in "$unpacked"/usr/share/icons/hicolor/*/apps/*.png; do
  folder=${png%/apps/*}
  folder=${folder##*/}
  dimensions=$(png_dimensions "$png")
  echo "${png#"$unpacked"}: $dimensions"
  if [[ $dimensions != "$folder" ]]; then
    echo "$0: ${png#"$unpacked"} is $dimensions, not $folder" >&2
    status=1
  fi
done

echo "== desktop-file-validate"
desktop-file-validate "$unpacked/$desktop" || status=1

echo "== appstreamcli validate"
appstreamcli validate --pedantic --no-net "$metainfo" || status=1

echo "== lintian"
# lintian fails on errors only; warnings and infos are shown so they can be kept down.
lintian --display-info --pedantic --fail-on error "$deb" || status=1

if [[ $status -eq 0 ]]; then
  echo "package check passed: $deb"
else
  echo "package check FAILED: $deb" >&2
fi
exit $status
