# Joins the text-table files into the language library.
#   cmake -DOUT=<file> -DIN=<file|file|...> -P join_texts.cmake
# Every file ends with a line break in the result, so no two lines run together.
string(REPLACE "|" ";" files "${IN}")
set(out "# qmplay language library: number, English, Simplified Chinese, Traditional Chinese\n")
foreach(f IN LISTS files)
  if(f STREQUAL "")
    continue()
  endif()
  file(READ "${f}" content)
  if(NOT content STREQUAL "" AND NOT content MATCHES "\n$")
    string(APPEND content "\n")
  endif()
  string(APPEND out "${content}")
endforeach()
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${OUT}.tmp" "${out}")
file(RENAME "${OUT}.tmp" "${OUT}")
