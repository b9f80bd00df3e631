#!/usr/bin/env bash
# Installs what the build needs (as root, on Debian), then builds and runs the
# whole test suite under AddressSanitizer + UndefinedBehaviorSanitizer (with
# GCC, then with clang when it is installed), and builds a plain Release tree
# for the benchmarks and the demo.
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

# The same tree with clang when it is installed (code only one compiler
# accepts fails here), with the libFuzzer target when clang can link it.
if command -v clang++ >/dev/null 2>&1; then
  libfuzzer=OFF
  probe=$(mktemp -d)
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/p.cpp"
  if clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then libfuzzer=ON; fi
  rm -rf "$probe"
  CXX=clang++ cmake -S "$root" -B "$root/build/clang" -DCMAKE_BUILD_TYPE=Debug -DQ7R_SANITIZE=ON \
    -DQ7R_LIBFUZZER=$libfuzzer -DQ7R_XMI_FUZZER=$libfuzzer -DQ7R_BUILD_BENCH=OFF
  cmake --build "$root/build/clang" -j"$jobs"
  ctest --test-dir "$root/build/clang" --output-on-failure -j"$jobs"
else
  echo "clang++ not installed: the clang build is skipped"
fi

cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DQ7R_BUILD_TESTS=OFF
cmake --build "$root/build/release" -j"$jobs"
