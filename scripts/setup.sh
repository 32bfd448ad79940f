#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent and non-interactive; needs root (or sudo) on Debian 12.
set -euo pipefail

# One package a line.
packages=(
  build-essential
  cmake
  ninja-build
  pkg-config
  git
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libsdl2-dev
  libfreetype-dev
  libfontconfig-dev
  fonts-nanum
  libpng-dev
  libjpeg62-turbo-dev
  libgif-dev
  libpixman-1-dev
  libdeflate-dev
  xvfb
  xauth
  clang-format
  clang
  libclang-rt-14-dev
  g++-mingw-w64-i686-posix
  g++-mingw-w64-x86-64-posix
  wine
  wine64
  wine32:i386
  dpkg-dev
  libz-mingw-w64-dev
)

# The target is 32-bit: its Windows build runs under 32-bit Wine, which comes from i386.
foreign_arch=i386

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

added_arch=0
if ! dpkg --print-foreign-architectures | grep -qx "$foreign_arch"; then
  echo "setup: adding the $foreign_arch architecture"
  "${sudo_cmd[@]}" dpkg --add-architecture "$foreign_arch"
  added_arch=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ] && [ "$added_arch" = 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
