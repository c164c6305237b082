# Imported targets for the Windows build: the libraries cross-built by
# scripts/package-windows into LORVANE_WIN_PREFIX (wxMSW static with its
# wx-config, TinyXML static, libusb-1.0 as a DLL, GoogleTest), found through
# the toolchain file's root path.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# wx-config of the cross-built wxMSW gives the flags; FindwxWidgets would
# pick the host's wx-config when cross-compiling.
find_program(LORVANE_WX_CONFIG wx-config PATHS ${LORVANE_WIN_PREFIX}/bin NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND ${LORVANE_WX_CONFIG} --cxxflags
                OUTPUT_VARIABLE _wx_cxxflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${LORVANE_WX_CONFIG} --libs core,base
                OUTPUT_VARIABLE _wx_libs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(_wx_cxxflags UNIX_COMMAND "${_wx_cxxflags}")
separate_arguments(_wx_libs UNIX_COMMAND "${_wx_libs}")
add_library(lorvane_wx INTERFACE)
foreach(_flag IN LISTS _wx_cxxflags)
  if(_flag MATCHES "^-I(.*)")
    target_include_directories(lorvane_wx SYSTEM INTERFACE "${CMAKE_MATCH_1}")
  elseif(_flag MATCHES "^-D(.*)")
    target_compile_definitions(lorvane_wx INTERFACE "${CMAKE_MATCH_1}")
  else()
    target_compile_options(lorvane_wx INTERFACE "$<$<COMPILE_LANGUAGE:C,CXX>:${_flag}>")
  endif()
endforeach()
target_link_libraries(lorvane_wx INTERFACE ${_wx_libs})
add_library(lorvane::wx ALIAS lorvane_wx)

# Nothing of the toolkit is called directly on Windows (frame/*_msw.cpp use wx).
add_library(lorvane_toolkit INTERFACE)
add_library(lorvane::toolkit ALIAS lorvane_toolkit)

find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
find_library(TINYXML_LIBRARY tinyxml REQUIRED)
add_library(lorvane_tinyxml INTERFACE)
target_include_directories(lorvane_tinyxml SYSTEM INTERFACE ${TINYXML_INCLUDE_DIR})
target_link_libraries(lorvane_tinyxml INTERFACE ${TINYXML_LIBRARY})
add_library(lorvane::tinyxml ALIAS lorvane_tinyxml)

# The sound of the platform layer: the waveOut API of winmm.
add_library(lorvane_sound INTERFACE)
target_link_libraries(lorvane_sound INTERFACE winmm)
add_library(lorvane::sound ALIAS lorvane_sound)

# The programmer link's USB library: libusb-1.0 (Debian has no Windows
# build of libusb 0.1), through its pkg-config file in the prefix, never
# the host's.
set(LORVANE_USB_BACKEND libusb10 CACHE STRING "USB library the programmer link is built on")
if(NOT LORVANE_USB_BACKEND STREQUAL "libusb10")
  message(FATAL_ERROR "the Windows build has libusb-1.0 only (LORVANE_USB_BACKEND=libusb10)")
endif()
set(LORVANE_USB_BACKENDS libusb10)
set(ENV{PKG_CONFIG_LIBDIR} "${LORVANE_WIN_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
pkg_check_modules(LIBUSB1 REQUIRED IMPORTED_TARGET libusb-1.0)
add_library(lorvane::usb10 ALIAS PkgConfig::LIBUSB1)
