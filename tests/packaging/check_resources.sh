#!/bin/sh
# Checks the resources of the Windows program file: the first icon group is MAINICON and its
# one icon is the committed .ico's, the version resource carries VERSION, and the manifest
# declares the program aware of each monitor's scale. It is also a GUI program (no console).
#   check_resources.sh OBJDUMP PROGRAM.exe ICON.ico VERSION
set -eu

if [ $# -ne 4 ]; then
  echo "usage: $0 OBJDUMP PROGRAM.exe ICON.ico VERSION" >&2
  exit 2
fi
objdump=$1
program=$2
icon=$3
version=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/resources-XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0
fail() {
  echo "$0: $program: $*" >&2
  status=1
}

"$objdump" -p "$program" >"$work/headers"
"$objdump" -h "$program" >"$work/sections"

grep -q '^Subsystem.*(Windows GUI)' "$work/headers" || fail "not a GUI program"

# The resource directory as objdump prints it: a type's entry ("Entry: ID: 0x00000e"), then its
# names ("Entry: name: [...]: MAINICON" or "Entry: ID: 0x000001"), each with a language and a
# leaf ("Leaf: Addr: 0x010430, Size: 0x000014"). Prints "TYPE NAME ADDRESS SIZE" per leaf.
sed -n '/^The .rsrc Resource Directory section/,/^ String table/p' "$work/headers" |
  awk '
    /^[0-9a-f]+   Entry: ID: / { type = $4; sub(",", "", type); next }
    /^[0-9a-f]+     Entry: name: / { name = $0; sub(/.*\]: /, "", name); sub(/,.*/, "", name); next }
    /^[0-9a-f]+     Entry: ID: / { name = $4; sub(",", "", name); next }
    /Leaf: Addr:/ { addr = $4; size = $6; sub(",", "", addr); sub(",", "", size); print type, name, addr, size }
  ' >"$work/leaves"

# A leaf's bytes: its address is relative to the image base, and .rsrc says where in the file
# the section that holds it starts.
image_base=$(sed -n 's/^ImageBase[[:space:]]*//p' "$work/headers")
read -r rsrc_vma rsrc_file_offset <<EOF
$(awk '$2 == ".rsrc" { print $4, $6 }' "$work/sections")
EOF
if [ -z "$rsrc_file_offset" ]; then
  fail "no resources at all"
  exit 1
fi
rsrc_address=$((0x$rsrc_vma - 0x$image_base))
leaf() { # TYPE NAME FILE: writes the resource's bytes to FILE; false if there is none
  read -r leaf_address leaf_size <<EOF
$(awk -v t="$1" -v n="$2" '$1 == t && $2 == n { print $3, $4; exit }' "$work/leaves")
EOF
  [ -n "$leaf_size" ] || return 1
  dd if="$program" of="$3" bs=1 count=$((leaf_size)) \
    skip=$((leaf_address - rsrc_address + 0x$rsrc_file_offset)) 2>/dev/null
}

# Resource types: 3 icon, 14 icon group, 16 version, 24 manifest.
first_group=$(awk '$1 == "0x00000e" { print $2; exit }' "$work/leaves")
[ "$first_group" = MAINICON ] || fail "the first icon group is '$first_group', not MAINICON"
# The .ico's one image starts at the offset that its directory entry gives.
ico_size=$(od -An -tu4 -j14 -N4 "$icon" | tr -d ' ')
ico_offset=$(od -An -tu4 -j18 -N4 "$icon" | tr -d ' ')
dd if="$icon" of="$work/ico-image" bs=1 skip="$ico_offset" count="$ico_size" 2>/dev/null
if ! leaf 0x000003 0x000001 "$work/icon"; then
  fail "no icon"
elif ! cmp -s "$work/icon" "$work/ico-image"; then
  fail "the icon is not $icon's"
fi

if ! leaf 0x000010 0x000001 "$work/version"; then
  fail "no version resource"
else
  # The fixed part follows its signature 0xFEEF04BD: file version as major.minor, patch.build.
  at=$(od -An -v -tx1 "$work/version" | tr -d ' \n' | grep -ob 'bd04effe' | head -n 1 | cut -d: -f1)
  if [ -z "$at" ]; then
    fail "the version resource has no fixed part"
  else
    at=$((at / 2))
    read -r minor major build patch <<EOF
$(od -An -tu2 -j$((at + 8)) -N8 "$work/version")
EOF
    fixed="$major.$minor.$patch"
    [ "$build" -eq 0 ] || fail "the file version's fourth number is $build, not 0"
    [ "$fixed" = "$version" ] || fail "the file version is $fixed, not $version"
  fi
  strings -el "$work/version" >"$work/version-strings"
  for key in ProductName FileDescription FileVersion ProductVersion; do
    grep -qx "$key" "$work/version-strings" || fail "the version resource lacks $key"
  done
  [ "$(grep -cx "$version" "$work/version-strings")" -eq 2 ] ||
    fail "FileVersion and ProductVersion are not both $version"
fi

if ! leaf 0x000018 0x000001 "$work/manifest"; then
  fail "no manifest"
else
  grep -q '<dpiAwareness [^>]*>PerMonitorV2' "$work/manifest" ||
    fail "the manifest does not declare dpiAwareness PerMonitorV2"
  grep -qi '<dpiAware [^>]*>true/pm<' "$work/manifest" ||
    fail "the manifest does not declare dpiAware true/pm"
fi

[ $status -eq 0 ] && echo "$program: icon MAINICON, version $version, DPI-aware manifest"
exit $status
