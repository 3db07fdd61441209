# cmake -DIN=FILE -DOUT=FILE.gz [-DSCDOC=scdoc] -DGZIP=gzip -P gzip_doc.cmake
# Compresses a document as Debian ships them: at the best level, with no name
# or time stamp inside, so that the same text always gives the same bytes.
# With SCDOC, IN is a manual page's scdoc source, turned into the page first.
cmake_minimum_required(VERSION 3.25)

set(text "${IN}")
if(SCDOC)
  set(text "${OUT}.roff")
  execute_process(COMMAND "${SCDOC}" INPUT_FILE "${IN}" OUTPUT_FILE "${text}"
                  ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE "${text}")
    message(FATAL_ERROR "scdoc failed on ${IN}: ${err}")
  endif()
endif()
execute_process(COMMAND "${GZIP}" -9 -n -c "${text}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE rc)
if(SCDOC)
  file(REMOVE "${text}")
endif()
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "gzip failed on ${text}")
endif()
