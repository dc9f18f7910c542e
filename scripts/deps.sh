#!/usr/bin/env bash
# Installs every Debian package listed in scripts/packages.d/*.txt that is not installed yet
# (one package a line; '#' starts a comment).
# Idempotent: with everything present it changes nothing and does not touch the network.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

missing=()
while read -r package; do
  package="${package%%#*}"
  package="$(echo "$package" | xargs)"
  [ -n "$package" ] || continue
  status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)"
  [ "$status" = "install ok installed" ] || missing+=("$package")
done < <(cat "$here"/packages.d/*.txt)

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

