#!/usr/bin/env bash
# Fails, naming the files, when a C++ source the repository holds is not laid
# out as .clang-format says. `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/qarvelion-format.$$; then
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' /tmp/qarvelion-format.$$ | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /' >&2
  rm -f /tmp/qarvelion-format.$$
  echo "check-format: run clang-format -i on the files above" >&2
  exit 1
fi
rm -f /tmp/qarvelion-format.$$
echo "check-format: ${#files[@]} files laid out as .clang-format says"
