# The configuration dialog against a plot of its own.
vistrel_test(tst_wizard SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_wizard.cpp FAKE)
