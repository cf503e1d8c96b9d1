# The target plot on a screen scaled by 2, drawn offscreen.
vistrel_test(tst_swplot_hidpi SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_swplot_hidpi.cpp FAKE)
