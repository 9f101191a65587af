# cmake -DIN=file -DOUT=file.gz -P gzip.cmake: compresses as Debian wants it
# in a package (best compression, no name or time stored).
execute_process(COMMAND gzip -9nc "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "gzip failed on ${IN}")
endif()
