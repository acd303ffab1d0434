# Helpers shared by the folders' CMakeLists.

# tm1_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS x y] [RESOURCE_LOCK r])
# A GoogleTest executable whose tests CTest runs one by one, each with TM1_BUILD_DIR and
# TM1_SOURCE_DIR in its environment (and in the thread-sanitizer build TSAN_OPTIONS, see
# tests/tsan_suppressions.txt). Tests that share a RESOURCE_LOCK never run at the same time
# (the window tests all move the X server's one pointer).
#
# The properties are not handed to gtest_discover_tests: it passes them on to its discovery step as
# one flat list, so every value that is itself a list (two labels, two environment entries) comes
# apart there and shifts the name/value pairs after it. Instead a small CTest script, read after
# the discovered tests, sets them on the list of those tests, with each value quoted whole.
function(tm1_add_test)
  cmake_parse_arguments(T "" "NAME;RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS ${T_NAME})
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  if(WIN32)
    # Cross-built: one CTest test per program, run under the emulator (wine64), whose start costs
    # more than most tests do. The programs share the Wine prefix's one registry key and one
    # machine-wide data folder (where default banks are put), so they run one at a time.
    tm1_add_windows_googletest()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} gtest gtest_main gmock)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS};windows"
                         RESOURCE_LOCK windows_machine_state
                         ENVIRONMENT
                         "TM1_BUILD_DIR=${CMAKE_BINARY_DIR};TM1_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    return()
  endif()
  find_package(GTest REQUIRED)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  include(GoogleTest)
  set(list_var ${T_NAME}_DISCOVERED)
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${list_var})

  set(environment "TM1_BUILD_DIR=${CMAKE_BINARY_DIR};TM1_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(TM1_TSAN)
    # Any report fails the test; races inside libraries that are not ours are left out.
    string(APPEND environment ";TSAN_OPTIONS=halt_on_error=1:exitcode=66:"
           "suppressions=${CMAKE_SOURCE_DIR}/tests/tsan_suppressions.txt")
  endif()
  set(properties
    "LABELS [==[${T_LABELS}]==]"
    "ENVIRONMENT [==[${environment}]==]")
  if(T_RESOURCE_LOCK)
    list(APPEND properties "RESOURCE_LOCK [==[${T_RESOURCE_LOCK}]==]")
  endif()
  list(JOIN properties "\n    " properties)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake)
  # Without a built executable the list is not set and CTest shows the target's NOT_BUILT test.
  file(WRITE ${script}
    "if(${list_var})\n"
    "  set_tests_properties(\${${list_var}} PROPERTIES\n    ${properties})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# GoogleTest for the Windows build, compiled from the sources Debian's libgtest-dev ships
# (there is no MinGW package of the library). Added once, on first use.
function(tm1_add_windows_googletest)
  if(TARGET gtest)
    return()
  endif()
  set(source /usr/src/googletest)
  if(NOT EXISTS ${source}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${source} (install libgtest-dev)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Its sources are not ours to keep warning-free.
  foreach(lib gtest gtest_main gmock gmock_main)
    target_compile_options(${lib} PRIVATE -w)
  endforeach()
endfunction()

# Adds every direct sub-folder of the current folder that has a CMakeLists.txt (tests/, bench/, fuzz/).
function(tm1_add_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${dirs})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# tm1_add_benchmark(NAME name SOURCES a.cpp LIBS lib1): a Google Benchmark program (not run by CTest).
function(tm1_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
