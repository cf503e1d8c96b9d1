# The firmware-update window and its worker, with a stand-in for the external
# flasher. The stand-in is built as "bin/vrd5300_firmwareUpd" beside the test,
# which is where the viewer looks for the flasher.
add_executable(vrd5300_firmwareUpd_standin ${CMAKE_CURRENT_LIST_DIR}/flasher/vrd5300_firmwareUpd_standin.cpp)
set_target_properties(vrd5300_firmwareUpd_standin PROPERTIES
  OUTPUT_NAME vrd5300_firmwareUpd
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/bin)

vistrel_test(tst_FirmwareUpdate SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_FirmwareUpdate.cpp FAKE LABELS threading)
add_dependencies(tst_FirmwareUpdate vrd5300_firmwareUpd_standin)
