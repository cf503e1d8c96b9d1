# Main window, connect sequence, target table and status bar against the fake library.
vistrel_test(tst_mainwindow SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mainwindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModalBoxWatcher.h FAKE LABELS threading)
