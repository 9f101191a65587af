# cmake -DIN=file -DOUT=file.gz -P gzip.cmake: compresses as Debian wants it
# in a package (best compression, no name or time stored).
# Only Ninja makes an output's folder; the other generators leave it to us.
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
execute_process(COMMAND gzip -9nc "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "gzip failed on ${IN}")
endif()
