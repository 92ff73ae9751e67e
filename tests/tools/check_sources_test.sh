#!/usr/bin/env bash
# scripts/check-sources reports every co_await that shares its expression with a
# conditional, by file and line, and nothing else: run on the fixtures of
# tests/data/check-sources, it must name exactly the expected lines and fail.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
data="$root/tests/data/check-sources"
output="$("$root/scripts/check-sources" "$data")"
status=$?
expected="$(for line in 4 6 7 8 9; do
  echo "tests/data/check-sources/flagged.cpp:$line: conditional expression in a co_await expression (compute it into a local first)"
done)"
if [ "$status" -ne 1 ]; then echo "check-sources exited $status, expected 1"; exit 1; fi
if [ "$output" != "$expected" ]; then
  echo "check-sources reported:"; echo "$output"; echo "expected:"; echo "$expected"; exit 1
fi
"$root/scripts/check-sources" "$data/clean.cpp" || { echo "check-sources reported the clean fixture"; exit 1; }
echo "check-sources: ok"
