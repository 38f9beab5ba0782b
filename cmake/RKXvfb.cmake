# Smoke tests on a real X server: one private Xvfb per build, started and
include_guard(GLOBAL)
# stopped by CTest fixtures, shared by every test that asks for it.
#
# rk_xvfb_test(NAME COMMAND cmd args... [ENVIRONMENT vars...])
#   Registers NAME to run cmd with DISPLAY set to that Xvfb and RK_XVFB_FBDIR
#   naming the folder whose Xvfb_screen0 (XWD) holds the screen.
set(RK_XVFB_DIR ${PROJECT_BINARY_DIR}/xvfb)
set(RK_XVFB_SUPPORT ${PROJECT_SOURCE_DIR}/testsupport/xvfb)

function(rk_xvfb_fixture)
  # Once for the whole build: a test name is only known in its own folder.
  get_property(made GLOBAL PROPERTY RK_XVFB_FIXTURE_MADE)
  if(made)
    return()
  endif()
  set_property(GLOBAL PROPERTY RK_XVFB_FIXTURE_MADE ON)
  add_test(NAME rk_xvfb_start COMMAND sh ${RK_XVFB_SUPPORT}/xvfb-fixture.sh start ${RK_XVFB_DIR})
  add_test(NAME rk_xvfb_stop COMMAND sh ${RK_XVFB_SUPPORT}/xvfb-fixture.sh stop ${RK_XVFB_DIR})
  set_tests_properties(rk_xvfb_start PROPERTIES FIXTURES_SETUP rk_xvfb)
  set_tests_properties(rk_xvfb_stop PROPERTIES FIXTURES_CLEANUP rk_xvfb)
endfunction()

function(rk_xvfb_test name)
  cmake_parse_arguments(X "" "" "COMMAND;ENVIRONMENT" ${ARGN})
  find_program(RK_XVFB_PROGRAM Xvfb)
  if(NOT RK_XVFB_PROGRAM)
    message(STATUS "Xvfb not found: ${name} is not registered")
    return()
  endif()
  rk_xvfb_fixture()
  add_test(NAME ${name} COMMAND sh ${RK_XVFB_SUPPORT}/xvfb-run-in.sh ${RK_XVFB_DIR} ${X_COMMAND})
  rk_test_environment(${name})
  get_test_property(${name} ENVIRONMENT env)
  list(APPEND env ${X_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED rk_xvfb RESOURCE_LOCK rk_xvfb ENVIRONMENT "${env}" TIMEOUT 60)
endfunction()
