#!/usr/bin/env bash
# Optional profile-guided, link-time optimised build of the engine.
# An instrumented build searches the bench positions to a fixed depth on one
# thread and on several, then the same build directory is rebuilt from the
# profiles that run left. Usage: tools/pgo_build.sh [build-dir] [depth]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-pgo}
depth=${2:-9}
jobs=${JOBS:-$(nproc)}

rm -rf "$dir/pgo-profile"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVORNA_TESTS=OFF -DVORNA_PGO=GENERATE
cmake --build "$dir" -j "$jobs"
"$dir/bench/search_bench" "$depth"
"$dir/bench/threads_bench" $((depth - 1)) 4
cmake -S . -B "$dir" -DVORNA_PGO=USE
cmake --build "$dir" -j "$jobs"
echo "profile-guided engine: $dir/vorna"
