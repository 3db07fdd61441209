# Plays one script with the cross-built tool (through its emulator) and with
# the same tool built for this machine, once naming the file and once on
# standard input, and requires the same exit status and byte-identical
# standard output and error.
# cmake -DEMULATOR=emulator -DTOOL=quendar-replay.exe -DNATIVE=quendar-replay -DSCRIPT=file -P same_as_native.cmake
cmake_minimum_required(VERSION 3.25)

set(failures "")
foreach(how IN ITEMS FILE stdin)
  if(how STREQUAL "FILE")
    execute_process(COMMAND ${EMULATOR} "${TOOL}" "${SCRIPT}"
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    execute_process(COMMAND "${NATIVE}" "${SCRIPT}"
                    OUTPUT_VARIABLE want_out ERROR_VARIABLE want_err RESULT_VARIABLE want_rc)
  else()
    execute_process(COMMAND ${EMULATOR} "${TOOL}" INPUT_FILE "${SCRIPT}"
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    execute_process(COMMAND "${NATIVE}" INPUT_FILE "${SCRIPT}"
                    OUTPUT_VARIABLE want_out ERROR_VARIABLE want_err RESULT_VARIABLE want_rc)
  endif()
  if(NOT rc STREQUAL want_rc)
    string(APPEND failures "${how}: exit status ${rc}, natively ${want_rc}\n")
  endif()
  if(NOT err STREQUAL want_err)
    string(APPEND failures "${how}: standard error was\n${err}natively\n${want_err}")
  endif()
  if(NOT out STREQUAL want_out)
    string(LENGTH "${out}" n_got)
    string(LENGTH "${want_out}" n_want)
    string(APPEND failures "${how}: standard output differs (${n_got} bytes, natively ${n_want})\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${SCRIPT}:\n${failures}")
endif()
