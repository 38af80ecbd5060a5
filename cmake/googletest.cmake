# GoogleTest for the tests: sets VORNA_GTEST_FOUND and, when found, the
# targets GTest::gtest and GTest::gtest_main.
# A cross build needs GoogleTest compiled for its target, so it builds it
# from source (Debian's libgtest-dev ships the sources in /usr/src/googletest);
# a native build takes the installed library unless sources are given.
set(VORNA_GTEST_SOURCE "" CACHE PATH "GoogleTest sources to build with the tests (e.g. /usr/src/googletest)")
set(VORNA_GTEST_FOUND FALSE)
set(vorna_gtest_source "${VORNA_GTEST_SOURCE}")
if(NOT vorna_gtest_source AND CMAKE_CROSSCOMPILING AND EXISTS /usr/src/googletest/CMakeLists.txt)
  set(vorna_gtest_source /usr/src/googletest)
endif()

if(vorna_gtest_source)
  if(NOT EXISTS "${vorna_gtest_source}/CMakeLists.txt")
    message(FATAL_ERROR "VORNA_GTEST_SOURCE: no CMakeLists.txt in ${vorna_gtest_source}")
  endif()
  # GoogleTest only (no GoogleMock), not installed, built once for every
  # test executable; gtest_force_shared_crt matters to MSVC alone.
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory("${vorna_gtest_source}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  # GCC 12 gives a false -Wrestrict in gtest.cc (std::string insert) on 32-bit targets.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(gtest PRIVATE -Wno-restrict)
  endif()
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_EXE_LINKER_FLAGS MATCHES "(^| )-static( |$)")
    target_sources(gtest PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gtest_static_getaddrinfo.cpp)
    target_link_options(gtest INTERFACE -Wl,--wrap=getaddrinfo)
  endif()
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  set(VORNA_GTEST_FOUND TRUE)
  message(STATUS "GoogleTest built from ${vorna_gtest_source}")
else()
  find_package(GTest QUIET)
  if(GTest_FOUND)
    set(VORNA_GTEST_FOUND TRUE)
  endif()
endif()
