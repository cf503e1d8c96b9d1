set(RADARLINK_NUMERIC_SOURCES
  sp_fft.cpp sa_quicksort.cpp sp_window.cpp
  PlatformRandom.cpp g_korvalis.cpp
  FftPlan.cpp SpectrumSteps.cpp FskMeasurement.cpp IQImbalance.cpp BlockageReference.cpp)
list(TRANSFORM RADARLINK_NUMERIC_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
add_library(radarlink_numeric STATIC ${RADARLINK_NUMERIC_SOURCES})
target_include_directories(radarlink_numeric
  PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(radarlink_numeric PUBLIC RADARLINK_BUILTIN)
target_link_libraries(radarlink_numeric PUBLIC kissfft::kissfft-float)
