# How every test of the kit is registered, and the Python its helpers run on.
include_guard(GLOBAL)
# Widgets brings uic, for the forms that the viewer tests include.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Widgets Test)

# The tests' Python: the fake library's generator and the stand-ins of peers/
# run on one interpreter, the first python3 on the path that has what the
# stand-ins import (GObject introspection with GStreamer's RTSP server, and
# cryptography: the system's python3 once scripts/install-deps.sh has run).
# Python3_EXECUTABLE, Python3::Interpreter and PEER_PYTHON name it.
if(CMAKE_VERSION VERSION_LESS 3.25)
  message(FATAL_ERROR "The tests need CMake 3.25 or later (Debian 12's) to choose their Python.")
endif()
function(kit_python_serves_peers ok candidate)
  execute_process(COMMAND ${candidate} -c "import cryptography, gi; gi.require_version('GstRtspServer', '1.0')"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    set(${ok} FALSE PARENT_SCOPE)
  endif()
endfunction()
find_program(PEER_PYTHON NAMES python3 VALIDATOR kit_python_serves_peers
  DOC "python3 with the modules of the test stand-ins")
if(NOT PEER_PYTHON)
  message(FATAL_ERROR "No python3 on the path imports gi (with GstRtspServer 1.0) and cryptography, "
    "which the test stand-ins need: run scripts/install-deps.sh, or set PEER_PYTHON.")
endif()
set(Python3_EXECUTABLE ${PEER_PYTHON})
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# kit_test(<test> [SOURCES <files...>] [PROGRAM <target>]
#          [ROOMS <rooms...>] [FAKE] [SIM] [LIBS <targets...>] [DEFINES <definitions...>]
#          [OFFSCREEN | XVFB] [WRAPPER <command...>] [ARGS <arguments...>] [FUNCTIONS <functions...>]
#          [COMMAND <command...>]
#          [LABELS <labels...>] [ENVIRONMENT <VAR=value...>] [TIMEOUT <s>] [SKIP_RETURN_CODE <code>])
#
#   SOURCES    builds the QtTest program PROGRAM (the test's own name if not
#              given) from these; without SOURCES, PROGRAM (or the test's
#              name) is a target built elsewhere
#   ROOMS      the viewer's rooms the program links, by folder name: live sensor
#              resources mainwindow recording cameras cameramanager (target
#              vistrel_<room>); such a program finds the viewer tests' shared
#              helpers (tests/vistrel) and includes a room's form by the
#              room's path ("live/ui_comdialog.h", "ui_mainwindow.h")
#   FAKE       the rooms call the scriptable fake library instead of the
#              built-in copy (and then no simulated module is needed)
#   SIM        the program starts the simulated module (simfixture)
#   OFFSCREEN  runs on Qt's offscreen platform
#   XVFB       runs under xvfb-run, on a real X display
#   WRAPPER    what the program runs inside (a network namespace, a D-Bus session)
#   ARGS       the program's arguments
#   FUNCTIONS  one test per test function, <test>.<function>, each in a
#              process of its own
#   COMMAND    the whole command instead of [WRAPPER] program [ARGS]
# Every program sees its own folder and the helpers of tests/support.
function(kit_test name)
  cmake_parse_arguments(T "FAKE;SIM;OFFSCREEN;XVFB" "PROGRAM;TIMEOUT;SKIP_RETURN_CODE"
    "SOURCES;ROOMS;LIBS;DEFINES;WRAPPER;ARGS;FUNCTIONS;COMMAND;LABELS;ENVIRONMENT" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kit_test(${name}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  set(program ${name})
  if(T_PROGRAM)
    set(program ${T_PROGRAM})
  endif()

  if(T_SOURCES)
    add_executable(${program} ${T_SOURCES})
    set_target_properties(${program} PROPERTIES AUTOMOC ON)
    target_include_directories(${program} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${program} PRIVATE test_support Qt5::Test ${T_LIBS})
    target_compile_definitions(${program} PRIVATE ${T_DEFINES})
    if(T_ROOMS)
      set_target_properties(${program} PROPERTIES AUTOUIC ON AUTOUIC_SEARCH_PATHS ${PROJECT_SOURCE_DIR}/vistrel)
      target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests/vistrel)
      list(TRANSFORM T_ROOMS PREPEND vistrel_)
      target_link_libraries(${program} PRIVATE ${T_ROOMS})
    endif()
    if(T_FAKE)
      # The rooms then find the library's functions in the fake (see vistrel_radarlink_api).
      set_target_properties(${program} PROPERTIES VISTREL_RADARLINK fake)
      target_link_libraries(${program} PRIVATE fakeradarlink)
    endif()
    if(T_SIM)
      target_link_libraries(${program} PRIVATE simfixture)
    endif()
  endif()

  set(environment "")
  set(display "")
  if(T_OFFSCREEN)
    set(environment QT_QPA_PLATFORM=offscreen)
  elseif(T_XVFB)
    set(display xvfb-run -a)
  endif()
  list(APPEND environment ${T_ENVIRONMENT})

  set(command ${T_COMMAND})
  if(NOT T_COMMAND)
    set(command ${T_WRAPPER} $<TARGET_FILE:${program}> ${T_ARGS})
  endif()
  set(tests "")
  if(T_FUNCTIONS)
    foreach(function IN LISTS T_FUNCTIONS)
      add_test(NAME ${name}.${function} COMMAND ${display} ${command} ${function})
      list(APPEND tests ${name}.${function})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${display} ${command})
    set(tests ${name})
  endif()

  if(T_LABELS)
    set_tests_properties(${tests} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(environment)
    set_tests_properties(${tests} PROPERTIES ENVIRONMENT "${environment}")
  endif()
  if(T_TIMEOUT)
    set_tests_properties(${tests} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  if(T_SKIP_RETURN_CODE)
    set_tests_properties(${tests} PROPERTIES SKIP_RETURN_CODE ${T_SKIP_RETURN_CODE})
  endif()
endfunction()
