# Smoke tests on a real X server: one private Xvfb per build, started and
include_guard(GLOBAL)
# stopped by CTest fixtures, shared by every test that asks for it.
#
# rk_xvfb_test(NAME COMMAND cmd args... [ENVIRONMENT vars...])
#   Registers NAME to run cmd with DISPLAY set to that Xvfb and RK_XVFB_FBDIR
#   naming the folder whose Xvfb_screen0 (XWD) holds the screen.

function(rk_xvfb_fixture)
  # Once for the whole build: a test name is only known in its own folder.
  get_property(made GLOBAL PROPERTY RK_XVFB_FIXTURE_MADE)
  if(made)
    return()
  endif()
  set_property(GLOBAL PROPERTY RK_XVFB_FIXTURE_MADE ON)
  set(support ${PROJECT_SOURCE_DIR}/testsupport/xvfb)
  add_test(NAME rk_xvfb_start COMMAND sh ${support}/xvfb-fixture.sh start ${PROJECT_BINARY_DIR}/xvfb)
  add_test(NAME rk_xvfb_stop COMMAND sh ${support}/xvfb-fixture.sh stop ${PROJECT_BINARY_DIR}/xvfb)
  set_tests_properties(rk_xvfb_start PROPERTIES FIXTURES_SETUP rk_xvfb)
  set_tests_properties(rk_xvfb_stop PROPERTIES FIXTURES_CLEANUP rk_xvfb)
endfunction()

# Every wait of a real-window test is bounded by RK_XVFB_BOUND seconds (the
# scripts' helpers in testsupport/xvfb/xvfb-wait.sh and the programs' own
# waits read it); the sanitizers make the programs several times slower to
# start and to draw, so their build waits longer. A test has a few waits:
# CTest's own time-out lies beyond them.
# The tests on the one Xvfb run one at a time (RESOURCE_LOCK): each moves
# the pointer and the keyboard focus of the shared server.
function(rk_xvfb_test name)
  cmake_parse_arguments(X "" "" "COMMAND;ENVIRONMENT" ${ARGN})
  find_program(RK_XVFB_PROGRAM Xvfb)
  find_program(RK_XDOTOOL_PROGRAM xdotool)
  if(NOT RK_XVFB_PROGRAM OR NOT RK_XDOTOOL_PROGRAM)
    message(STATUS "Xvfb or xdotool not found: ${name} is not registered")
    return()
  endif()
  rk_xvfb_fixture()
  # (Set here: the module's own variables reach only the folder that
  # included it first.)
  if(RK_SANITIZE)
    set(RK_XVFB_BOUND 180)
  else()
    set(RK_XVFB_BOUND 60)
  endif()
  add_test(NAME ${name} COMMAND sh ${PROJECT_SOURCE_DIR}/testsupport/xvfb/xvfb-run-in.sh ${PROJECT_BINARY_DIR}/xvfb
           ${X_COMMAND})
  rk_test_environment(${name})
  get_test_property(${name} ENVIRONMENT env)
  list(APPEND env ${X_ENVIRONMENT} RK_XVFB_BOUND=${RK_XVFB_BOUND})
  math(EXPR timeout "${RK_XVFB_BOUND} * 4")
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED rk_xvfb RESOURCE_LOCK rk_xvfb ENVIRONMENT "${env}"
                       TIMEOUT ${timeout})
endfunction()
