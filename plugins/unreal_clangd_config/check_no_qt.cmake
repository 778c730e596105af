# Fails when MODULE needs a Qt library. Run as: cmake -DMODULE=<file> -P check_no_qt.cmake
execute_process(COMMAND ldd ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd failed on ${MODULE}")
endif()
if(listing MATCHES "libQt")
  message(FATAL_ERROR "${MODULE} links Qt:\n${listing}")
endif()
message(STATUS "no Qt in ${MODULE}")
