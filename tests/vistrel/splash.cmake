# Start-up animation and the compiled-in resources.
vistrel_test(tst_splash SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_splash.cpp
  ${CMAKE_SOURCE_DIR}/vistrel/resources/generator/GifWriter.cpp FAKE)
target_include_directories(tst_splash PRIVATE ${CMAKE_SOURCE_DIR}/vistrel/resources/generator)
