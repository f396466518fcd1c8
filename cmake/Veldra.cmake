# Helpers shared by the module CMakeLists files.

# veldra_module(NAME DEPS...)
# A static library from every .cpp in the current source folder. Headers are
# included as "module/header.h" with src/ as the include root.
function(veldra_module name)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

find_package(GTest QUIET)
include(GoogleTest)

# veldra_test_dir(NAME DEPS...)
# Every *_test.cpp in the current folder builds into NAME_tests; every
# *_pg_test.cpp and *_mariadb_test.cpp into NAME_pg_tests, the database server
# tests, which need the PostgreSQL and the MariaDB servers that the "servers"
# test fixture (tests/CMakeLists.txt) starts (tests parameterised over the
# databases reach both from one program); every *_cluster_test.cpp into
# NAME_cluster_tests, which need the Galera cluster of the "cluster" fixture.
# Files named *_support.cpp in the folder are linked into each.
function(veldra_test_dir name)
  file(GLOB _plain CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB _pg CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_pg_test.cpp
                                  ${CMAKE_CURRENT_SOURCE_DIR}/*_mariadb_test.cpp)
  file(GLOB _cluster CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_cluster_test.cpp)
  if(_pg)
    list(REMOVE_ITEM _plain ${_pg})
  endif()
  if(_cluster)
    list(REMOVE_ITEM _plain ${_cluster})
  endif()
  file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp)
  foreach(kind plain pg cluster)
    if(NOT _${kind})
      continue()
    endif()
    if(kind STREQUAL "pg")
      set(_exe ${name}_pg_tests)
    elseif(kind STREQUAL "cluster")
      set(_exe ${name}_cluster_tests)
    else()
      set(_exe ${name}_tests)
    endif()
    add_executable(${_exe} ${_${kind}} ${_support})
    target_include_directories(${_exe} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${_exe} PRIVATE ${ARGN} veldra_testsupport GTest::gtest_main GTest::gmock)
    # The test environment (private home, offscreen Qt, the PostgreSQL
    # fixture's files) is set up by veldra_testsupport before main runs.
    if(kind STREQUAL "pg")
      gtest_discover_tests(${_exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 900 FIXTURES_REQUIRED servers)
    elseif(kind STREQUAL "cluster")
      gtest_discover_tests(${_exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED cluster RESOURCE_LOCK cluster)
    else()
      gtest_discover_tests(${_exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 900)
    endif()
  endforeach()
endfunction()
