#!/usr/bin/env bash
# Checks that the C++ lines a change touches follow .clang-format: every line of the work tree
# (committed, staged or not) that differs from the merge base with the base ref. Prints the changes
# clang-format would make and exits 1 when there are any; formats nothing.
#   bash scripts/format-check.sh [base-ref]     (default origin/main, else main)
#   bash scripts/format-check.sh --tree         every tracked C++ file of the tree (what CI runs)
set -euo pipefail
cd "$(dirname "$0")/.."

pick() { for c in "$@"; do if command -v "$c" >/dev/null 2>&1; then command -v "$c"; return 0; fi; done; return 1; }

if [ "${1:-}" = "--tree" ]; then
  cf=$(pick clang-format-14 clang-format) || { echo "format-check: clang-format not found" >&2; exit 2; }
  if ! git ls-files -z '*.cpp' '*.h' | xargs -0 "$cf" --dry-run --Werror 2>/tmp/format-check.$$; then
    grep -m 40 'error:' /tmp/format-check.$$ >&2 || true
    rm -f /tmp/format-check.$$
    echo "format-check: files above differ from .clang-format (bash scripts/format-check.sh --tree)" >&2
    exit 1
  fi
  rm -f /tmp/format-check.$$
  echo "format-check: the tree follows .clang-format"
  exit 0
fi

base=${1:-}
if [ -z "$base" ]; then
  if git rev-parse --verify -q origin/main >/dev/null; then base=origin/main; else base=main; fi
fi
merge_base=$(git merge-base "$base" HEAD) || { echo "format-check: no merge base with $base" >&2; exit 2; }

git_cf=$(pick git-clang-format-14 git-clang-format) || { echo "format-check: git-clang-format not found" >&2; exit 2; }
cf=$(pick clang-format-14 clang-format) || { echo "format-check: clang-format not found" >&2; exit 2; }

# git-clang-format 14 exits 0 either way: a quiet run prints only the diff, so any output is a difference.
out=$(GIT_PAGER=cat "$git_cf" --binary "$cf" --extensions h,cpp --quiet --diff "$merge_base" --)
if [ -n "$out" ]; then
  printf '%s\n' "$out"
  echo "format-check: the lines above differ from .clang-format (against $base, merge base ${merge_base:0:12})" >&2
  exit 1
fi
echo "format-check: the changed lines follow .clang-format (against $base)"
