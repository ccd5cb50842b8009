#!/usr/bin/env bash
# Checks every shell script of the repository: those written for /bin/sh, which is dash on
# Debian, with dash -n and for a "kill --" (which dash refuses at run time), and all of them
# with shellcheck, which follows the files they source.
# A shell script is a file whose first line names sh or bash, or tells shellcheck its shell
# (the files that are only sourced). The tree is walked rather than asked of git, so that a
# release tarball checks the same way as a clone; build trees (a CMakeCache.txt) are skipped.
# Needs: dash, shellcheck.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in dash shellcheck; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing (apt-get install dash shellcheck)" >&2
    exit 1
  fi
done

posix=()
all=()
while IFS= read -r -d '' file; do
  file=${file#./}
  [[ -f $file ]] || continue
  read -r first <"$file" || true
  case $first in
    '#!/bin/sh'* | '#!/usr/bin/env sh'* | '# shellcheck shell=sh'*)
      posix+=("$file")
      all+=("$file")
      ;;
    '#!/bin/bash'* | '#!/usr/bin/env bash'* | '# shellcheck shell=bash'*) all+=("$file") ;;
  esac
done < <(find . -type d \( -name .git -o -exec test -e '{}/CMakeCache.txt' ';' \) -prune \
  -o -type f -print0 | sort -z)

status=0
for file in "${posix[@]}"; do
  dash -n "$file" || status=1
  # Neither check sees this one: dash's kill takes no "--" and fails at run time, which a
  # 2>/dev/null then hides. A process group is written -PGID.
  if grep -nE '^[^#]*(^|[;&|({[:space:]])kill[[:space:]][^#]*[[:space:]]--([[:space:]]|$)' \
    "$file"; then
    echo "$file: dash's kill takes no \"--\"; write kill -SIGNAL -PGID" >&2
    status=1
  fi
done
shellcheck -x "${all[@]}" || status=1
if [[ $status -eq 0 ]]; then
  echo "shell scripts: ${#all[@]} pass shellcheck, ${#posix[@]} of them for /bin/sh pass dash -n"
fi
exit $status
