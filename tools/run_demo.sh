#!/usr/bin/env bash
# Runs the monitor on OMBRELIX_DRIVE_C, or walks through the demo on a generated Windows 98
# installation when it is unset: the first start, the installation of a small application,
# and the start that finds it. Says before each start what is about to happen and which key
# to press.
set -euo pipefail
build_dir=${1:-build}

say() {
  printf '\n'
  printf '%s\n' "$@"
}

# Waits for Enter when someone is there to press it.
wait_for_enter() {
  if [ -t 0 ]; then
    read -r -p "Press Enter to start. " _
  fi
}

has_store_folder() {
  [ -n "$(find "$1/WINDOWS" -maxdepth 1 -iname ombrelix -type d 2>/dev/null)" ]
}

# A monitor that fails ends the demo with its exit status.
run_monitor() {
  local status=0
  "$build_dir/ombrelix" || status=$?
  say "The monitor ended with exit status $status."
  if [ "$status" -ne 0 ]; then
    exit "$status"
  fi
}

# Each line fits the 80-column terminal the monitor needs.
first_start_text=(
  "The first start on this drive: the title screen plays for about 7 seconds, then"
  "the disclaimer. A key pressed before the disclaimer shows stays waiting and"
  "answers it, so wait for it; then press any key but Escape to take the first"
  "snapshots into C:\\WINDOWS\\OMBRELIX (Escape ends without touching the drive)."
)
later_start_text=(
  "The title screen (about 7 seconds), then the five scans: win.ini, system.ini,"
  "C:\\WINDOWS, C:\\WINDOWS\\SYSTEM and the registry. Findings appear on the screen;"
  "then the report shows each log with findings page by page: press a key to turn"
  "a page. A key pressed earlier cuts short the pause it falls in, but stays"
  "waiting and turns a page unseen. The final screen ends the run after 2 seconds."
)

if [ -n "${OMBRELIX_DRIVE_C:-}" ]; then
  if has_store_folder "$OMBRELIX_DRIVE_C"; then
    say "Running the monitor on $OMBRELIX_DRIVE_C." "${later_start_text[@]}"
  else
    say "Running the monitor on $OMBRELIX_DRIVE_C." "${first_start_text[@]}"
  fi
  wait_for_enter
  run_monitor
  exit 0
fi

export OMBRELIX_DRIVE_C="$PWD/demo/drive"
if [ ! -d "$OMBRELIX_DRIVE_C/WINDOWS" ]; then
  "$build_dir/ombrelix-make-demo-drive" "$OMBRELIX_DRIVE_C"
  say "Generated a Windows 98 SE drive C: in demo/drive" \
    "(rm -rf demo/drive starts the demo over)."
fi

if ! has_store_folder "$OMBRELIX_DRIVE_C"; then
  say "Step 1 of 3." "${first_start_text[@]}"
  wait_for_enter
  run_monitor
  has_store_folder "$OMBRELIX_DRIVE_C" || exit 0  # Escape at the disclaimer
fi

if [ ! -e "$OMBRELIX_DRIVE_C/WINDOWS/PSHOP98.EXE" ]; then
  say "Step 2 of 3: installing a small application on the demo drive, as its setup" \
    "would."
  "$build_dir/ombrelix-demo-install" "$OMBRELIX_DRIVE_C"
  say "Step 3 of 3: the next start finds all of it." "${later_start_text[@]}"
else
  say "The demo application is installed and the last run took it into its baselines," \
    "so this start finds nothing new: every scan says \"No changes detected\"." \
    "rm -rf demo/drive starts the demo over." "${later_start_text[@]}"
fi
wait_for_enter
run_monitor
