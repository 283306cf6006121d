#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on a copy of its seed corpus (fuzz/corpus/<name>, and
# the test fixtures in tests/data/<name>), so that the run adds nothing to the tree. A crash leaves its input in the current folder.
#   run-fuzzer.sh TARGET SECONDS
set -euo pipefail
target=$1
seconds=$2
name=$(basename "$target")
corpus=${name#fuzz_}
corpus=${corpus,,}
seeds="$(dirname "$0")/corpus/$corpus"
fixtures="$(dirname "$0")/../tests/data/$corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
[ -d "$fixtures" ] && cp -r "$fixtures"/. "$work"/
echo "Fuzzing $name for $seconds s"
"$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work" 2>&1 | tail -n 15
exit "${PIPESTATUS[0]}"
