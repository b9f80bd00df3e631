#!/usr/bin/env bash
# Builds the Release tree (installing missing packages as scripts/test.sh
# does) and runs the demo: the q7r-demo program, then examples/demo.vplx
# through the host's script runner.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
if ! command -v cmake >/dev/null 2>&1 || ! dpkg-query -W libboost-dev >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq cmake g++ make pkg-config \
      libgtest-dev libgmock-dev libbenchmark-dev libboost-dev libpugixml-dev nlohmann-json3-dev
  fi
fi
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DQ7R_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/release" -j"$jobs" >/dev/null
# What the module registers and a few calls from C++ through the host...
"$root/build/release/bin/q7r-demo" "$@"
echo
# ...then what a user's host script does with it.
echo "== examples/demo.vplx"
# Run in the build tree: the files the demo writes stay there.
cd "$root/build/release"
exec "$root/build/release/bin/vplx-run" --module "$root/build/release/lib/q7r_bx.so" \
  --check-balance --transcript "$root/examples/demo.vplx"
