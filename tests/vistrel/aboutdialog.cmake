# The about window.
vistrel_test(tst_aboutdialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_aboutdialog.cpp FAKE)
set_property(TARGET tst_aboutdialog PROPERTY AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/vistrel)
