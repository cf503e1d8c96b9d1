# The target plot and its canvas, drawn offscreen.
vistrel_test(tst_swplot SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_swplot.cpp FAKE)
