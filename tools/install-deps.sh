#!/usr/bin/env bash
# Installs the Debian packages Pavimo needs to build, run and test, when any is missing.
set -euo pipefail
# libasan8 and libubsan1 are the sanitizer runtimes of the build-asan tests (g++ pulls them in too).
packages=(g++ libasan8 libubsan1 cmake make pkg-config libgtk2.0-dev libpng-dev libjpeg-dev zlib1g-dev libxml2-dev
          libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev libxdamage-dev
          xvfb xauth xdotool imagemagick x11-utils x11-apps python3
          clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
