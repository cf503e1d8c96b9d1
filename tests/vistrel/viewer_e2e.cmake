# The viewer with the built-in library against the simulated module.
if(TARGET simfixture AND TARGET radarlink_builtin)
  vistrel_test(tst_viewer_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_viewer_e2e.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModalBoxWatcher.h LABELS threading)
endif()
