#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite twice: once in the normal
# build, once built with AddressSanitizer and UndefinedBehaviorSanitizer. Fails when a test
# fails, when none ran, or when one was skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install.sh
source scripts/env.sh

run_suite() {
  local dir="$1"
  shift
  local log
  log="$(mktemp)"
  xvfb-run -a -s "-screen 0 1280x800x24" \
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j2 --timeout 600 "$@" 2>&1 |
    tee "$log"
  if grep -q "The following tests did not run" "$log"; then
    rm -f "$log"
    echo "test: a test was skipped (see above); the suite counts only when it runs whole"
    exit 1
  fi
  rm -f "$log"
}

scripts/build.sh build
run_suite build

BUILD_TYPE=Debug scripts/build.sh build-asan -DZELVANO_SANITIZE=ON -DZELVANO_BUILD_BENCH=OFF
supp="$PWD/tests/sanitizers"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_init_order=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
# A sanitizer's report is the last thing a failing program prints: no debugger stack dump after
# it, which would push the report out of a shortened log.
export QTEST_DISABLE_STACK_DUMP=1
run_suite build-asan -LE "gui|webengine"
# Every program keeps the leak check: the sanitizer build keeps Mesa's driver loaded to the end
# (tests/sanitizers/keep_graphics_driver.cpp) and lsan.supp names the libraries that keep blocks
# for the process. Qt WebEngine's Chromium frees through its own allocator shim with sized deletes
# that ASan misreads (seen inside libQt6WebEngineCore only): the programs that load it run
# without that one check.
run_suite build-asan -L gui -LE webengine
ASAN_OPTIONS="$ASAN_OPTIONS:new_delete_type_mismatch=0" run_suite build-asan -L webengine
echo "test: all tests passed, with and without sanitizers"
