#!/usr/bin/env bash
# Installs what the build needs (as root, on Debian), then builds and runs the
# whole test suite under AddressSanitizer + UndefinedBehaviorSanitizer, and
# builds a plain Release tree for the benchmarks and the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libboost-dev libpugixml-dev nlohmann-json3-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "missing packages (run as root to install): ${missing[*]}" >&2
    exit 1
  fi
fi

jobs=$(nproc)

cmake -S "$root" -B "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DQ7R_SANITIZE=ON -DQ7R_BUILD_BENCH=OFF
cmake --build "$root/build/asan" -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir "$root/build/asan" --output-on-failure -j"$jobs"

cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DQ7R_BUILD_TESTS=OFF
cmake --build "$root/build/release" -j"$jobs"
