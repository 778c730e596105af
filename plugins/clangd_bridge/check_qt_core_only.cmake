# Fails when MODULE needs a Qt library other than Qt Core.
# Run as: cmake -DMODULE=<file> -P check_qt_core_only.cmake
execute_process(COMMAND ldd ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd failed on ${MODULE}")
endif()
string(REGEX MATCHALL "libQt6[A-Za-z]+" qt_libraries "${listing}")
list(REMOVE_DUPLICATES qt_libraries)
if(NOT qt_libraries STREQUAL "libQt6Core")
  message(FATAL_ERROR "${MODULE} should link Qt Core alone, links: ${qt_libraries}\n${listing}")
endif()
message(STATUS "${MODULE} links ${qt_libraries}")
