# GoogleTest for every test program: Debian's library natively; for Windows, Debian's
# sources built with the cross compiler. Sets GTEST_LIBRARIES.
if(CMAKE_CROSSCOMPILING)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # googletest's own sources are not held to the project's warnings.
    target_compile_options(gtest PRIVATE -w)
    target_compile_options(gtest_main PRIVATE -w)
    set(GTEST_LIBRARIES gtest gtest_main)
else()
    find_package(GTest REQUIRED)
    set(GTEST_LIBRARIES GTest::gtest GTest::gtest_main)
endif()
include(GoogleTest)
