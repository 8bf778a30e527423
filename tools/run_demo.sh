#!/usr/bin/env bash
# Runs the monitor on OMBRELIX_DRIVE_C, or on a generated demo installation when it is unset.
set -euo pipefail
build_dir=${1:-build}
if [ -z "${OMBRELIX_DRIVE_C:-}" ]; then
  export OMBRELIX_DRIVE_C="$PWD/demo/drive"
  if [ ! -d "$OMBRELIX_DRIVE_C/WINDOWS" ]; then
    "$build_dir/ombrelix-make-demo-drive" "$OMBRELIX_DRIVE_C"
  fi
fi
exec "$build_dir/ombrelix"
