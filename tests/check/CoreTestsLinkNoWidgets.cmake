# Fails when one of the given executables needs Qt's widget or print-support library.
#   cmake -DREADELF=readelf -DFILES="exe;exe" -P CoreTestsLinkNoWidgets.cmake
cmake_minimum_required(VERSION 3.25)

set(_bad "")
foreach(_file IN LISTS FILES)
  execute_process(COMMAND "${READELF}" -d "${_file}" OUTPUT_VARIABLE _dynamic RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${READELF} could not read ${_file}")
  endif()
  if(_dynamic MATCHES "\\[(libQt6(Widgets|PrintSupport|MultimediaWidgets)[^]]*)\\]")
    string(APPEND _bad "\n  ${_file} needs ${CMAKE_MATCH_1}")
  endif()
endforeach()
if(_bad)
  message(FATAL_ERROR "Core tests link widgets:${_bad}")
endif()
