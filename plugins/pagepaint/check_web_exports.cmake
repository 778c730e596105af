# Fails unless MODULE defines exactly the dynamic text symbols of EXPECTED
# (comma-separated, in any order): a web preview plug-in exports Qt's two plug-in entry
# points, and the renderer also its scheme registration.
# Run as: cmake -DNM=<nm> -DMODULE=<file> -DEXPECTED=<a,b> -P check_web_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(text_symbols)
foreach(line IN LISTS lines)
  if(line MATCHES " [T] ([^ ]+)$")
    list(APPEND text_symbols ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT text_symbols)
string(REPLACE "," ";" expected "${EXPECTED}")
list(SORT expected)
if(NOT text_symbols STREQUAL expected)
  message(FATAL_ERROR "expected ${expected}, found: ${text_symbols}\n${listing}")
endif()
message(STATUS "exports: ${text_symbols}")
