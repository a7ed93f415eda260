#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent and
# non-interactive: packages already present are left alone, and apt is not touched at all
# when nothing is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev
  libsqlite3-dev zlib1g-dev libminizip-dev libexpat1-dev libcurl4-openssl-dev
  # the graphical console (console gui) and its tests on Qt's offscreen platform: Qt 6
  # Widgets with its OpenGL headers (Qt's CMake packages ask for them), and the fonts the
  # windows are drawn in (Cyrillic included)
  qt6-base-dev libgl-dev fonts-dejavu-core
  # the server edition: the client library to build, the server for its tests
  libpq-dev postgresql
  # the fuzz targets: clang with its fuzzer and sanitizer runtimes, the symbolizer for
  # readable stacks
  clang libfuzzer-14-dev libclang-rt-14-dev llvm-14
  # tests and benchmarks only: independent workbook readers, a loopback mail server,
  # and the benchmark's baseline workbook writer
  python3-openpyxl python3-xlrd python3-aiosmtpd libxlsxwriter-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
