#!/usr/bin/env bash
# Prints the tests' share of the C++ lines, tests/ against src/, tools/ and
# bench/: the non-blank lines that are more than a comment, of the .cpp,
# .cc, .h and .hpp files git tracks. Fails when the tests pass MAX percent
# (35 unless given) of all of them.
#
#   scripts/testshare.sh [MAX]
set -euo pipefail
cd "$(dirname "$0")/.."
max=${1:-35}

count() {
    git ls-files -z -- "$@" | grep -zE '\.(cpp|cc|h|hpp)$' | xargs -0r cat \
        | grep -cvE '^\s*(//.*)?$' || true
}
tests=$(count tests)
program=$(count src tools bench)
all=$((tests + program))
awk -v t="$tests" -v a="$all" -v m="$max" \
    'BEGIN { printf "C++ lines: %d of %d in tests/ (%.1f%%, at most %d%%)\n", t, a, 100 * t / a, m }'
if ((tests * 100 > max * all)); then
    echo "The tests are more than $max% of the C++ lines: fold repeated cases into tables" >&2
    exit 1
fi
