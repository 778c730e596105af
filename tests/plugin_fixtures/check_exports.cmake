# Fails unless MODULE defines exactly one dynamic text symbol, the plug-in
# entry point. Run as: cmake -DNM=<nm> -DMODULE=<file> -P check_exports.cmake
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
if(NOT text_symbols STREQUAL "editor_plugin_register")
  message(FATAL_ERROR "expected only editor_plugin_register, found: ${text_symbols}\n${listing}")
endif()
message(STATUS "exports: ${text_symbols}")
