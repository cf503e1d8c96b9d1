# The two serial-port choosers.
vistrel_test(tst_choosers SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_choosers.cpp FAKE)
# The test reads the form widgets directly.
set_property(TARGET tst_choosers PROPERTY AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/vistrel)
