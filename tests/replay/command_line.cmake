# The replay tool's command line: a missing or unreadable FILE, too many
# arguments, and a script on standard input.
# cmake [-DEMULATOR=emulator] -DTOOL=quendar-replay -DWORK_DIR=dir -DFIRST_LINE=launch.expected -P command_line.cmake
cmake_minimum_required(VERSION 3.25)

file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures "")

function(expect what rc_want out_want err_regex)
  if(NOT rc STREQUAL rc_want)
    string(APPEND failures "${what}: exit status ${rc}, expected ${rc_want}\n")
  endif()
  if(NOT out STREQUAL out_want)
    string(APPEND failures "${what}: standard output was '${out}'\n")
  endif()
  if(NOT err MATCHES "${err_regex}")
    string(APPEND failures "${what}: standard error '${err}' does not match '${err_regex}'\n")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

file(REMOVE "${WORK_DIR}/no-such.replay")
execute_process(COMMAND ${EMULATOR} "${TOOL}" "${WORK_DIR}/no-such.replay"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
expect("missing file" 2 "" "no-such\\.replay.*(No such file or directory|File not found|cannot find the file)\n$")

execute_process(COMMAND ${EMULATOR} "${TOOL}" "${WORK_DIR}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
expect("a directory" 2 "" "[Ii]s a (directory|folder)\n$")
# (Wine hands a program a folder as standard input as an empty file.)
if(NOT EMULATOR MATCHES "wine")
  execute_process(COMMAND ${EMULATOR} "${TOOL}" INPUT_FILE "${WORK_DIR}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  expect("a directory on standard input" 2 "" "standard input")
endif()

file(WRITE "${WORK_DIR}/key.replay" "key 13\n")
execute_process(COMMAND ${EMULATOR} "${TOOL}" "${WORK_DIR}/key.replay" "${WORK_DIR}/key.replay"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
expect("two files" 2 "" "unexpected argument .*key\\.replay' \\(see quendar-replay --help\\)\n$")

# Nothing on standard input: just the state after creation.
file(STRINGS "${FIRST_LINE}" lines LIMIT_COUNT 1)
file(WRITE "${WORK_DIR}/empty.replay" "")
execute_process(COMMAND ${EMULATOR} "${TOOL}" INPUT_FILE "${WORK_DIR}/empty.replay"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
expect("empty standard input" 0 "${lines}\n" "^$")
execute_process(COMMAND ${EMULATOR} "${TOOL}" "${WORK_DIR}/empty.replay"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
expect("empty file" 0 "${lines}\n" "^$")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
