# `make demo` starts the simulated module and the viewer on a (virtual) display.
if(TARGET vistrel AND TARGET vrd5300sim)
  add_test(NAME demo_starts COMMAND xvfb-run -a ${CMAKE_CURRENT_LIST_DIR}/demo_starts.sh
    ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  set_tests_properties(demo_starts PROPERTIES TIMEOUT 60)
endif()
