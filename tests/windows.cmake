# The tests of the Windows build: the GUI-free modules and the Windows
# platform layer, cross-built and run under wine64 (the toolchain's
# CMAKE_CROSSCOMPILING_EMULATOR), one ctest test per executable. The GUI,
# the virtual programmer (umockdev) and the Debian package are Linux tests.
find_package(GTest REQUIRED)

# Fixture files live on the build machine: the tests reach them through
# Wine's Z: drive, and srec_cat runs as a host program (memory/host_shell_win.cpp).
set(LORVANE_WINE_TMPDIR "${CMAKE_BINARY_DIR}/wine-tmp")
file(MAKE_DIRECTORY "${LORVANE_WINE_TMPDIR}")

# lorvane_add_test(NAME SOURCES... LIBS... [GUI] [UMOCKDEV] [SERIAL] [BATCH n]),
# as on Linux; GUI and UMOCKDEV tests are not made here.
function(lorvane_add_test name)
  cmake_parse_arguments(T "GUI;UMOCKDEV;SERIAL" "BATCH" "SOURCES;LIBS" ${ARGN})
  if(T_GUI OR T_UMOCKDEV)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900
    ENVIRONMENT "TEST_TMPDIR=${LORVANE_WINE_TMPDIR};WINEDEBUG=-all")
endfunction()

add_subdirectory(support)
foreach(dir devices memory fuses sequencer chip platform_win gui_win)
  add_subdirectory(${dir})
endforeach()
