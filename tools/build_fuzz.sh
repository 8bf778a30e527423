#!/bin/sh
# Builds the fuzz targets into FOLDER with clang-14 and libFuzzer. Without clang it says so
# and does nothing: the fuzz tests then report themselves skipped.
# Usage: tools/build_fuzz.sh FOLDER [JOBS]
set -eu
folder=$1
jobs=${2:-2}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v clang++-14 >/dev/null 2>&1; then
  echo "build_fuzz: clang++-14 is not installed; the fuzz targets are not built" >&2
  exit 0
fi
cmake -S "$source_dir/fuzz" -B "$folder" -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$folder" -j "$jobs"
