# The acquisition worker, against the scriptable fake of the library.
vistrel_test(tst_serialread SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_serialread.cpp FAKE LABELS threading)
