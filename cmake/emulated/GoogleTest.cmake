# Stands in for CMake's GoogleTest module in builds whose tests run under an
# emulator (Wine): every process started there costs about a second, so each
# GoogleTest program runs as one test instead of one process per case (the
# core's 190-odd cases: 100 s against a few). A failing case is named in the
# program's output.
#   gtest_discover_tests(target [TEST_PREFIX p] [EXTRA_ARGS ...] [PROPERTIES ...])
# The other options of the real function are accepted and have nothing to do.
function(gtest_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg ""
    "TEST_PREFIX;TEST_SUFFIX;WORKING_DIRECTORY;TEST_LIST;DISCOVERY_TIMEOUT;XML_OUTPUT_DIR;DISCOVERY_MODE"
    "EXTRA_ARGS;PROPERTIES;TEST_FILTER")
  set(name ${arg_TEST_PREFIX}${target}${arg_TEST_SUFFIX})
  if(arg_WORKING_DIRECTORY)
    add_test(NAME ${name} COMMAND ${target} ${arg_EXTRA_ARGS}
             WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  else()
    add_test(NAME ${name} COMMAND ${target} ${arg_EXTRA_ARGS})
  endif()
  if(arg_PROPERTIES)
    set_tests_properties(${name} PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()
