# cmake/gzip_file.cmake -- compresses one file as Debian wants its manual
# pages and changelogs: gzip -9n, the best compression, with neither the name
# nor the time of the file in the header, so the same file gives the same bytes.
#
#   cmake -DGZIP=/bin/gzip -DIN=file -DOUT=file.gz -P gzip_file.cmake
#
# OUT is written beside itself first and renamed into place, so an
# interrupted build leaves no half file that looks finished.
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
execute_process(COMMAND "${GZIP}" -9n -c "${IN}" OUTPUT_FILE "${OUT}.part" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}.part")
  message(FATAL_ERROR "gzip ${IN}: ${rc}")
endif()
file(RENAME "${OUT}.part" "${OUT}")
