# Sending and reading the sensor configuration, and the engineering actions,
# against the fake library.
foreach(t tst_configsend tst_engineeringparams tst_engineeringactions)
  vistrel_test(${t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp FAKE LABELS threading)
  target_include_directories(${t} PRIVATE ${CMAKE_BINARY_DIR}/vistrel/vistrel_core_autogen/include)
endforeach()

# The same actions through the built-in library against the simulated module.
if(TARGET simfixture AND TARGET radarlink_builtin)
  vistrel_test(tst_config_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_config_e2e.cpp LABELS threading)
  target_include_directories(tst_config_e2e PRIVATE ${CMAKE_BINARY_DIR}/vistrel/vistrel_core_autogen/include)
endif()
