#!/usr/bin/env bash
# Formats the C++ sources in place with the repository's .clang-format.
# With --check, lists the files that differ and exits 1 instead (CI runs it
# first). Either way FILES... limits it to those files.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "format.sh: clang-format is not installed (bash scripts/install-deps.sh installs it)" >&2
  exit 2
fi
if [ $# -gt 0 ]; then files=("$@"); else mapfile -t files < <(git ls-files '*.cpp' '*.h'); fi
if [ "$check" = 0 ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
# One clang-format per file, on every core.
bad=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 16 -P "${ARENA_JOBS:-$(nproc)}" sh -c \
    'for f; do "$0" --style=file "$f" | cmp -s "$f" - || echo "$f"; done' "$format" | sort)
if [ -n "$bad" ]; then
  echo "format.sh: these files are not formatted as .clang-format says:" >&2
  echo "$bad" | sed 's/^/  /' >&2
  echo "format.sh: fix them with: bash tools/format.sh $(echo "$bad" | tr '\n' ' ')" >&2
  exit 1
fi
