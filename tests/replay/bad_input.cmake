# Bad input: for each script below the tool must stop at the bad line with
# exit status 2, say "line N: ..." on standard error, and have printed exactly
# what the lines before it print on their own: the state after creation and
# one whole line per earlier command.
# cmake [-DEMULATOR=emulator] -DTOOL=quendar-replay -DWORK_DIR=dir -P bad_input.cmake
cmake_minimum_required(VERSION 3.25)

file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures "")
set(count 0)

# bad(<script> <expected diagnostics without the newline>)
function(bad script expected)
  math(EXPR count "${count} + 1")
  set(count ${count} PARENT_SCOPE)
  set(file "${WORK_DIR}/case${count}.replay")
  file(WRITE "${file}" "${script}")
  execute_process(COMMAND ${EMULATOR} "${TOOL}" "${file}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)

  # The lines before line N, played alone, must succeed and print the same.
  if(NOT expected MATCHES "^line ([0-9]+): ")
    message(FATAL_ERROR "case ${count}: expected text must start with 'line N: '")
  endif()
  set(number ${CMAKE_MATCH_1})
  set(prefix "")
  set(rest "${script}")
  set(i 1)
  while(i LESS number)
    string(FIND "${rest}" "\n" newline)
    math(EXPR after "${newline} + 1")
    string(SUBSTRING "${rest}" 0 ${after} line)
    string(SUBSTRING "${rest}" ${after} -1 rest)
    string(APPEND prefix "${line}")
    math(EXPR i "${i} + 1")
  endwhile()
  file(WRITE "${WORK_DIR}/case${count}.prefix.replay" "${prefix}")
  execute_process(COMMAND ${EMULATOR} "${TOOL}" "${WORK_DIR}/case${count}.prefix.replay"
                  OUTPUT_VARIABLE prefix_out ERROR_VARIABLE prefix_err RESULT_VARIABLE prefix_rc)

  set(problems "")
  if(NOT rc EQUAL 2)
    string(APPEND problems "  exit status ${rc}, expected 2\n")
  endif()
  if(NOT err STREQUAL "${expected}\n")
    string(APPEND problems "  standard error: ${err}  expected: ${expected}\n")
  endif()
  if(NOT prefix_rc EQUAL 0 OR NOT prefix_err STREQUAL "")
    string(APPEND problems "  the lines before it failed on their own: exit status ${prefix_rc}, "
                           "standard error: '${prefix_err}'\n")
  elseif(NOT out STREQUAL prefix_out)
    string(APPEND problems "  standard output is not that of the lines before it\n")
  endif()
  if(problems)
    set(failures "${failures}case ${count} (${file}):\n${problems}" PARENT_SCOPE)
  endif()
endfunction()

# Commands and names.
bad("frobnicate\n" "line 1: unknown command 'frobnicate'")
bad("key 13\n\n# a comment\n   \nKey 13\n" "line 5: unknown command 'Key'")
bad("key 39\nkey\n" "line 2: missing argument to key")
bad("key 13 14\n" "line 1: extra argument '14'")
bad("seed\n" "line 1: missing argument to seed")
bad("seed 1 2\n" "line 1: extra argument '2'")
bad("random\n" "line 1: missing argument to random")
bad("mousedown 5\n" "line 1: missing argument to mousedown")
bad("mousemove 1 2 3\n" "line 1: extra argument '3'")
bad("advance\n" "line 1: missing argument to advance")
bad("hold 1 2\n" "line 1: extra argument '2'")
bad("tick\n" "line 1: missing argument to tick")
bad("tick Timer6\n" "line 1: unknown timer 'Timer6'")
bad("tick Timer0\n" "line 1: unknown timer 'Timer0'")
bad("tick timer1\n" "line 1: unknown timer 'timer1'")
bad("tick Timer12\n" "line 1: unknown timer 'Timer12'")
bad("set Ball.Left\n" "line 1: missing argument to set")
bad("set\n" "line 1: missing argument to set")
bad("set Step 1 2\n" "line 1: extra argument '2'")
bad("set Panel1.Width 3\n" "line 1: unknown name 'Panel1.Width'")
bad("set Label1.Left 3\n" "line 1: unknown name 'Label1.Left'")
bad("set Ball.Colour 1\n" "line 1: unknown name 'Ball.Colour'")
bad("set Ball.left 1\n" "line 1: unknown name 'Ball.left'")
bad("set Ball 1\n" "line 1: unknown name 'Ball'")
bad("set Timer1.Left 0\n" "line 1: unknown name 'Timer1.Left'")
bad("set Timer6.Enabled 1\n" "line 1: unknown name 'Timer6.Enabled'")
bad("set Board.Enabled 1\n" "line 1: unknown name 'Board.Enabled'")
bad("set ClientWidth 400\n" "line 1: unknown name 'ClientWidth'")

# Numbers that are not whole decimal numbers.
bad("key 1.5\n" "line 1: '1.5' is not a whole decimal number")
bad("key +5\n" "line 1: '+5' is not a whole decimal number")
bad("key 0x10\n" "line 1: '0x10' is not a whole decimal number")
bad("key -\n" "line 1: '-' is not a whole decimal number")
bad("key --1\n" "line 1: '--1' is not a whole decimal number")
bad("key 1e3\n" "line 1: '1e3' is not a whole decimal number")
bad("key thirteen\n" "line 1: 'thirteen' is not a whole decimal number")
bad("set Angle 12a\n" "line 1: '12a' is not a whole decimal number")

# Numbers out of range, just past each end.
bad("key 65536\n" "line 1: 65536 is out of range (0 to 65535)")
bad("key -1\n" "line 1: -1 is out of range (0 to 65535)")
bad("seed 4294967296\n" "line 1: 4294967296 is out of range (0 to 4294967295)")
bad("seed -1\n" "line 1: -1 is out of range (0 to 4294967295)")
bad("random 0 1 4\n" "line 1: 4 is out of range (0 to 3)")
bad("random -1\n" "line 1: -1 is out of range (0 to 3)")
bad("advance 2147483648\n" "line 1: 2147483648 is out of range (0 to 2147483647)")
bad("advance -1\n" "line 1: -1 is out of range (0 to 2147483647)")
bad("advance 99999999999999999999999\n"
    "line 1: 99999999999999999999999 is out of range (0 to 2147483647)")
bad("hold 3600001\n" "line 1: 3600001 is out of range (0 to 3600000)")
bad("hold -1\n" "line 1: -1 is out of range (0 to 3600000)")
bad("mousemove 2147483648 0\n" "line 1: 2147483648 is out of range (-2147483648 to 2147483647)")
bad("mousedown 0 -2147483649\n"
    "line 1: -2147483649 is out of range (-2147483648 to 2147483647)")
bad("set Board.Left 2147483648\n"
    "line 1: 2147483648 is out of range (-2147483648 to 2147483647)")
bad("set OriginY -2147483649\n"
    "line 1: -2147483649 is out of range (-2147483648 to 2147483647)")
bad("set Board.Visible 2\n" "line 1: 2 is out of range (0 to 1)")
bad("set Timer4.Enabled 2\n" "line 1: 2 is out of range (0 to 1)")
bad("set Direction 256\n" "line 1: 256 is out of range (0 to 255)")
bad("set Angle 9223372036854775808\n"
    "line 1: 9223372036854775808 is out of range (-9223372036854775808 to 9223372036854775807)")
bad("set Step -9223372036854775809\n"
    "line 1: -9223372036854775809 is out of range (-9223372036854775808 to 9223372036854775807)")

# Bad lines after play: what was played is printed, the bad line is not.
bad("key 13\nadvance 500\nhold 100\nadvance 20 # fine\nadvance 20 20\n"
    "line 5: extra argument '20'")
string(REPEAT "x" 4095 long)
bad("key 39\n##${long}\nkey 39\n" "line 2: line longer than 4096 bytes")
bad("key 39\nkey 39 ${long}\n" "line 2: line longer than 4096 bytes")
bad("key 39\n${long}xy" "line 2: line longer than 4096 bytes")

# Bad recordings. Lines run beneath a held box print before the line that
# opened it, so only the status and the diagnostics are checked here; the
# diagnostics must start with `expected`.
function(bad_recording script status expected)
  math(EXPR count "${count} + 1")
  set(count ${count} PARENT_SCOPE)
  set(file "${WORK_DIR}/case${count}.replay")
  file(WRITE "${file}" "${script}")
  execute_process(COMMAND ${EMULATOR} "${TOOL}" "${file}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(FIND "${err}" "${expected}" at)
  if(NOT rc EQUAL status OR NOT at EQUAL 0)
    set(failures "${failures}case ${count} (${file}):\n  exit status ${rc}, expected ${status}\n  standard error: ${err}  expected to start: ${expected}\n" PARENT_SCOPE)
  endif()
endfunction()

set(header "# Quendar recording, format 1, quendar 2.0\nhold dismiss\nseed 7\n")
bad("dismiss\n" "line 1: no message box is open to dismiss")
bad("at 100\nat 99\n" "line 2: at 99 is before the clock's 100")
bad("advance 50\nat 49\n" "line 2: at 49 is before the clock's 50")
bad("at -1\n" "line 1: -1 is out of range (0 to 2147483647)")
# The clock stops at 2147483647 ms: time costs the replay work.
bad("at 2147483648\n" "line 1: 2147483648 is out of range (0 to 2147483647)")
bad("at 2147483000\nadvance 648\n" "line 2: advance 648 would take the clock past 2147483647 ms, the most a script may run")
bad("hold 600000\nat 2147000000\nset OriginY 400\nset Angle 90\ntick Timer1\n"
    "line 5: hold 600000 would take the clock past 2147483647 ms, the most a script may run")
# What a line holds is quoted safe to print: no terminal control reaches the
# reader, and a byte-order mark shows.
string(ASCII 27 esc)
string(ASCII 7 bel)
bad("key ${esc}]0;owned${bel}\n" "line 1: '\\x1b]0;owned\\x07' is not a whole decimal number")
bad("bogus﻿\n" "line 1: unknown command 'bogus\\u{feff}'")
bad("hold dismiss now\n" "line 1: extra argument 'now'")
bad("expect\n" "line 1: missing argument to expect")
bad_recording("# Quendar recording, format 2, quendar 9.0\nhold dismiss\n" 2
              "line 1: recording format 2 is newer than this program reads (1)\n")
bad_recording("${header}at 50\ntick Tim" 2 "line 5: recording cut off in the middle of a line\n")
# The clock's and a box's time are a script's, not a recording's.
bad_recording("${header}at 50\nadvance 50\n" 2
              "line 5: advance 50 belongs in a script for quendar-replay, not a recording\n")
bad_recording("${header}hold 0\n" 2
              "line 4: hold 0 belongs in a script for quendar-replay, not a recording\n")
bad_recording("${header}at 50\ntick Timer2\nexpect {\"t\":50}\n" 3
              "line 6: the game differs from the recording\n  recorded: {\"t\":50}\n  replayed: {\"t\":50,\"Board\"")
# Flames land on a paddle as wide as the window every ten seconds, each
# beneath the box of the last: the 33rd ending opens no box, so the 33rd
# dismiss finds none.
string(REPEAT "advance 10000\n" 60 endings)
string(REPEAT "dismiss\n" 33 dismisses)
bad_recording("hold dismiss\nseed 7\nset Board.Left 0\nset Board.Width 370\n${endings}${dismisses}" 2
              "line 97: no message box is open to dismiss\n")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${count} bad inputs refused as they should be")
