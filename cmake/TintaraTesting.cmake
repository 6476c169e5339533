# One helper for every kind of test.
#
#   tintara_add_test(NAME SOURCES a.cpp ... LIBS lib ... [WIDGETS] [SANITIZED])
#
# WIDGETS runs the test on Qt's offscreen platform; SANITIZED also builds it into the
# sanitizer tree's `sanitized_tests` target (pure code only: readers, colour, store).
find_package(GTest REQUIRED)

if(NOT TARGET sanitized_tests)
  add_custom_target(sanitized_tests)
endif()

set(TINTARA_FIXTURES "${PROJECT_SOURCE_DIR}/../shared/fixtures" CACHE PATH
    "Shared test data; tests that need it skip when it is absent")

function(tintara_add_test name)
  cmake_parse_arguments(T "WIDGETS;SANITIZED" "" "SOURCES;LIBS" ${ARGN})
  if(TINTARA_SANITIZE AND NOT T_SANITIZED)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TINTARA_FIXTURES="${TINTARA_FIXTURES}" TINTARA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  set(label plain)
  if(T_SANITIZED)
    set(label sanitized)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES
    ENVIRONMENT QT_QPA_PLATFORM=offscreen
    LABELS ${label})
  if(T_SANITIZED)
    add_dependencies(sanitized_tests ${name})
  endif()
endfunction()
