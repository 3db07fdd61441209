# Plays one golden script with the replay tool, once naming the file and once
# on standard input, and checks both runs against the files beside it:
#   NAME.expected  standard output, byte for byte;
#   NAME.stderr    if present, the diagnostics, byte for byte, and exit status
#                  2; without it, nothing on standard error and status 0.
# cmake -DTOOL=quendar-replay -DSCRIPT=dir/NAME.replay -DOUT_DIR=dir -P run_golden.cmake
# EMULATOR, if given, runs the tool (node, for the WebAssembly build; Wine,
# for the Windows build). KNOWN_DIFFERENCES, if given, names output lines
# (from 1, comma-separated) that differ on this platform, as a known platform
# difference: those lines must differ, every other line must match.
cmake_minimum_required(VERSION 3.25)

get_filename_component(dir "${SCRIPT}" DIRECTORY)
get_filename_component(name "${SCRIPT}" NAME_WLE)
file(READ "${dir}/${name}.expected" expected_out)
set(expected_err "")
set(expected_rc 0)
if(EXISTS "${dir}/${name}.stderr")
  file(READ "${dir}/${name}.stderr" expected_err)
  set(expected_rc 2)
endif()

set(failures "")
function(check how)
  if(NOT rc STREQUAL expected_rc)
    string(APPEND failures "${how}: exit status ${rc}, expected ${expected_rc}\n")
  endif()
  if(NOT err STREQUAL expected_err)
    string(APPEND failures "${how}: standard error was\n${err}expected\n${expected_err}")
  endif()
  if(KNOWN_DIFFERENCES)
    string(REPLACE "," ";" KNOWN_DIFFERENCES "${KNOWN_DIFFERENCES}")
    # The lines hold no semicolons.
    string(REPLACE "\n" ";" got "${out}")
    string(REPLACE "\n" ";" want "${expected_out}")
    set(line 0)
    foreach(a b IN ZIP_LISTS got want)
      math(EXPR line "${line} + 1")
      if(line IN_LIST KNOWN_DIFFERENCES)
        if(a STREQUAL b)
          string(APPEND failures "${how}: line ${line} is named as a known platform "
                                 "difference but matches ${name}.expected\n")
        else()
          message(STATUS "${how}: line ${line} differs on this platform, as known:\n"
                         "  ${a}\nexpected elsewhere\n  ${b}")
        endif()
        # Compare the rest as if this line matched.
        math(EXPR index "${line} - 1")
        list(REMOVE_AT got ${index})
        list(INSERT got ${index} "${b}")
      endif()
    endforeach()
    string(REPLACE ";" "\n" out "${got}")
  endif()
  if(NOT out STREQUAL expected_out)
    file(WRITE "${OUT_DIR}/${name}.actual" "${out}")
    # Name the first line that differs; the lines hold no semicolons.
    string(REPLACE "\n" ";" got "${out}")
    string(REPLACE "\n" ";" want "${expected_out}")
    list(LENGTH got n_got)
    list(LENGTH want n_want)
    set(line 0)
    while(line LESS n_got AND line LESS n_want)
      list(GET got ${line} a)
      list(GET want ${line} b)
      if(NOT a STREQUAL b)
        break()
      endif()
      math(EXPR line "${line} + 1")
    endwhile()
    math(EXPR shown "${line} + 1")
    string(APPEND failures "${how}: output differs from ${name}.expected at line ${shown} "
                           "(${n_got} lines against ${n_want}); it is in ${OUT_DIR}/${name}.actual\n")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${EMULATOR} "${TOOL}" "${SCRIPT}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
check("${name}.replay as FILE")
execute_process(COMMAND ${EMULATOR} "${TOOL}" INPUT_FILE "${SCRIPT}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
check("${name}.replay on standard input")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
