# Helpers that keep the per-folder CMakeLists short and alike.

# arena_library(NAME name SOURCES ... DEPS ...)
# A static library rooted at src/, so includes read "platform/core/Scene.h".
function(arena_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_library(${A_NAME} STATIC ${A_SOURCES})
  target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
endfunction()

# arena_test(NAME name SOURCES ... DEPS ...)
# A GoogleTest executable whose cases CTest lists one by one, labelled with
# the executable's name (ctest -L net_tests runs one executable's cases).
function(arena_test)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_include_directories(${A_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${A_NAME} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       PROPERTIES ENVIRONMENT "ARENA_CONTENT=${ARENA_CONTENT_DIR}" LABELS ${A_NAME})
endfunction()

# arena_isolate_home(test ...)
# The programs these CTest tests run get HOME and the XDG folders of their own
# under the build tree, and no ARENA_DATA_DIR, so the user's settings file and
# data never reach them.
function(arena_isolate_home)
  foreach(test ${ARGN})
    set(home ${CMAKE_CURRENT_BINARY_DIR}/home/${test})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 HOME=set:${home} XDG_CONFIG_HOME=set:${home}/.config XDG_DATA_HOME=set:${home}/.local/share
                 XDG_CACHE_HOME=set:${home}/.cache ARENA_DATA_DIR=unset:)
  endforeach()
endfunction()
