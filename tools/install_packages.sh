#!/usr/bin/env bash
# Installs the Debian packages given as arguments that are not installed yet. With
# --if-available first, packages the package sources do not offer are left out.
set -euo pipefail
if_available=false
if [ "${1:-}" = "--if-available" ]; then
  if_available=true
  shift
fi
missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
if $if_available; then
  offered=()
  for package in "${missing[@]}"; do
    apt-cache show "$package" >/dev/null 2>&1 && offered+=("$package")
  done
  [ ${#offered[@]} -eq 0 ] && { echo "Not offered here, skipped: ${missing[*]}"; exit 0; }
  missing=("${offered[@]}")
fi
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
