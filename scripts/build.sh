#!/usr/bin/env bash
# Configures and builds into a build folder (default: build). Extra arguments go to CMake.
# Compiles through ccache when it is there: a second build from another clone of the same
# sources, in another folder, takes the objects from the cache instead of compiling them again.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
shift || true
launcher=()
if command -v ccache >/dev/null; then
  # Paths under the clone are hashed relative to it, and the folder a compiler runs in is left
  # out, so that another clone's build finds the same objects.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" "$@"
cmake --build "$build_dir" -j"$(nproc)"
