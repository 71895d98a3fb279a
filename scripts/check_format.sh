#!/usr/bin/env bash
# Fails when any C++ file of the project differs from what clang-format makes
# of it with the project's .clang-format. `scripts/check_format.sh --fix`
# rewrites the files instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.inl')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/solenne-format.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/solenne-format.$$ | cut -d: -f1 | sort -u | sed 's/^/  not formatted: /' >&2
  rm -f /tmp/solenne-format.$$
  echo "check_format: run scripts/check_format.sh --fix (clang-format $(clang-format --version | grep -o '[0-9][0-9.]*' | head -n 1))" >&2
  exit 1
fi
rm -f /tmp/solenne-format.$$
echo "check_format: ${#files[@]} files formatted"
