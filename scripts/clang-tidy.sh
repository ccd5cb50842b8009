#!/usr/bin/env bash
# Runs clang-tidy with the checked-in .clang-tidy over the project's own sources (src/, vcl/,
# tools/), using the compilation database of a configured build tree; fails on any finding.
# Usage: scripts/clang-tidy.sh [BUILD_DIR]   (default: build/default)
# Needs: clang-tidy (which brings run-clang-tidy).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build/default}

if [[ ! -f "$build_dir/compile_commands.json" ]]; then
  echo "$0: no compile_commands.json in $build_dir: configure it first (cmake --preset ...)" >&2
  exit 2
fi
for tool in clang-tidy run-clang-tidy; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing (apt-get install clang-tidy)" >&2
    exit 2
  fi
done

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -quiet -j "$(nproc)" -p "$build_dir" \
  "^$root/(src|vcl|tools)/.*\.cpp$" 2>&1 | sed 's/\x1b\[[0-9;]*m//g' >"$log" || status=$?
# run-clang-tidy echoes each command line; the findings are what matters.
grep -v -E '^(clang-tidy|Enabled checks:|[0-9]+ warnings? generated|Suppressed [0-9]+ warnings|Use -header-filter|Running clang-tidy)' "$log" || true

# A finding in a header shows once for each file that includes it: list each one once.
findings=$(grep -E ': (warning|error):' "$log" | sort -u || true)
if [[ -n $findings ]]; then
  echo "clang-tidy findings:" >&2
  echo "$findings" >&2
  exit 1
fi
if [[ $status -ne 0 ]]; then
  echo "clang-tidy failed (exit $status)" >&2
  exit 1
fi
echo "clang-tidy: no findings"
