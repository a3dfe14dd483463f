# Settings every test program runs with.
# - A home folder of its own in the build tree: whatever Qt, fontconfig, Mesa or the web engine
#   keep there never reaches the user's, nor another copy of the suite running beside it.
# - A skipped test function is reported as a skipped test, which the test command refuses.
# Extra arguments are further NAME=VALUE variables of its environment.
function(zelvano_isolate_test test_name)
  set(home ${CMAKE_BINARY_DIR}/test-homes/${test_name})
  file(MAKE_DIRECTORY ${home}/.config ${home}/.local/share ${home}/.cache)
  set_tests_properties(${test_name} PROPERTIES
    ENVIRONMENT "HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;${ARGN}"
    SKIP_REGULAR_EXPRESSION "SKIP +: ")
endfunction()
