# One helper for every kind of test.
#
#   tintara_add_test(NAME SOURCES a.cpp ... LIBS lib ... [WIDGETS] [SANITIZED] [DISPLAY_FREE])
#
# Tests run on Qt's offscreen platform; DISPLAY_FREE runs one with no display and no Qt
# platform at all. WIDGETS marks a test of windows and dialogs: any warning from Qt fails it
# (tests/support/FatalQtWarnings.cpp). SANITIZED also builds it into the sanitizer tree's
# `sanitized_tests` target (pure code only: readers, colour, store, pipeline).
find_package(GTest REQUIRED)

if(NOT TARGET sanitized_tests)
  add_custom_target(sanitized_tests)
endif()

# The public BMP corpus, kept in the repository so that a plain clone runs every test.
set(TINTARA_BMP_SUITE "${PROJECT_SOURCE_DIR}/tests/data/bmpsuite")

function(tintara_add_test name)
  cmake_parse_arguments(T "WIDGETS;SANITIZED;DISPLAY_FREE" "" "SOURCES;LIBS" ${ARGN})
  if(TINTARA_SANITIZE AND NOT T_SANITIZED)
    return()
  endif()
  if(T_WIDGETS)
    list(APPEND T_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/FatalQtWarnings.cpp)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TINTARA_BMP_SUITE="${TINTARA_BMP_SUITE}" TINTARA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  set(label plain)
  if(T_SANITIZED)
    set(label sanitized)
  endif()
  if(T_DISPLAY_FREE)
    set(environment ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:;QT_QPA_PLATFORM=unset:")
  else()
    set(environment ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES
    ${environment}
    LABELS ${label})
  if(T_SANITIZED)
    add_dependencies(sanitized_tests ${name})
  endif()
endfunction()
