#!/bin/sh
# Runs one fuzz target on its seed corpus for SECONDS (at most RUNS inputs when given). New
# inputs go to a work folder in the fuzz build, never into the seeds of the source tree;
# a crash leaves its input there too. Exits 77 (skipped) when the target was not built.
# Usage: tools/run_fuzz.sh FUZZ_BUILD TARGET SECONDS [RUNS]
set -eu
build=$1
target=$2
seconds=$3
runs=${4:--1}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
program="$build/${target}_fuzz"
if [ ! -x "$program" ]; then
  echo "run_fuzz: $program is not built (clang++-14 missing?); skipped"
  exit 77
fi
work="$build/work/$target"
mkdir -p "$work" "$build/artifacts"
exec "$program" -max_total_time="$seconds" -runs="$runs" -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/$target-" "$work" "$source_dir/fuzz/corpus/$target"
