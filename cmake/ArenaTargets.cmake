# Helpers that keep the per-folder CMakeLists short and alike.

# arena_library(NAME name SOURCES ... DEPS ...)
# A static library rooted at src/, so includes read "platform/core/Scene.h".
function(arena_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_library(${A_NAME} STATIC ${A_SOURCES})
  target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
  target_compile_definitions(${A_NAME} PUBLIC ARENA_CONTENT_DIR="${ARENA_CONTENT_DIR}")
endfunction()

# arena_test(NAME name SOURCES ... DEPS ...)
# A GoogleTest executable whose cases CTest lists one by one.
function(arena_test)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_include_directories(${A_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${A_NAME} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       PROPERTIES ENVIRONMENT "ARENA_CONTENT=${ARENA_CONTENT_DIR}")
endfunction()
