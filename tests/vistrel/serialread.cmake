# The acquisition worker: against the scriptable fake of the library, and
# with the built-in library against the simulated module.
vistrel_test(tst_serialread SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_serialread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/serialreadwatch.h FAKE LABELS threading)
if(TARGET simfixture AND TARGET radarlink_builtin)
  vistrel_test(tst_serialread_sim SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_serialread_sim.cpp
    ${CMAKE_CURRENT_LIST_DIR}/serialreadwatch.h LABELS threading)
endif()
