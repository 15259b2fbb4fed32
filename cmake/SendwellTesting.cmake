include(GoogleTest)

# sendwell_add_test(<name> SOURCES ... LIBS ... [WIDGETS] [TIMEOUT s])
# One test program per unit. WIDGETS makes the test main create a QApplication on the
# offscreen platform; otherwise a QCoreApplication. Every test runs in its own temporary HOME.
function(sendwell_add_test name)
  cmake_parse_arguments(T "WIDGETS" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(T_WIDGETS AND NOT SENDWELL_GUI)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  if(T_WIDGETS)
    target_link_libraries(${name} PRIVATE sendwell_test_main_widgets)
  else()
    target_link_libraries(${name} PRIVATE sendwell_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock sendwell_options)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS ${name})
endfunction()
