# Imported targets for the Debian packages Lorvane builds on; the Windows
# build has its own.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/DependenciesWindows.cmake)
  return()
endif()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# Debian ships no wxWidgetsConfig.cmake: wrap the find module's variables.
find_package(wxWidgets REQUIRED COMPONENTS core base)
add_library(lorvane_wx INTERFACE)
target_include_directories(lorvane_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(lorvane_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(lorvane_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(lorvane_wx INTERFACE ${wxWidgets_LIBRARIES})
add_library(lorvane::wx ALIAS lorvane_wx)

# The toolkit under wxGTK, for the few things wx does not offer (frame/*_gtk.cpp).
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
add_library(lorvane::toolkit ALIAS PkgConfig::GTK3)

find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
find_library(TINYXML_LIBRARY tinyxml REQUIRED)
add_library(lorvane_tinyxml INTERFACE)
target_include_directories(lorvane_tinyxml SYSTEM INTERFACE ${TINYXML_INCLUDE_DIR})
target_link_libraries(lorvane_tinyxml INTERFACE ${TINYXML_LIBRARY})
add_library(lorvane::tinyxml ALIAS lorvane_tinyxml)

# The programmer link's USB library, chosen at build time: libusb 0.1 on Linux,
# libusb-1.0 on Windows. A Linux build with tests needs both: the link tests
# run against each backend.
if(WIN32)
  set(_usb_backend_default libusb10)
else()
  set(_usb_backend_default libusb01)
endif()
set(LORVANE_USB_BACKEND ${_usb_backend_default} CACHE STRING
    "USB library the programmer link is built on: libusb01 or libusb10")
set_property(CACHE LORVANE_USB_BACKEND PROPERTY STRINGS libusb01 libusb10)
if(NOT LORVANE_USB_BACKEND MATCHES "^(libusb01|libusb10)$")
  message(FATAL_ERROR "LORVANE_USB_BACKEND must be libusb01 or libusb10, not '${LORVANE_USB_BACKEND}'")
endif()
set(LORVANE_USB_BACKENDS ${LORVANE_USB_BACKEND})
if(LORVANE_TESTS AND NOT WIN32)
  set(LORVANE_USB_BACKENDS libusb01 libusb10)
endif()

if(libusb01 IN_LIST LORVANE_USB_BACKENDS)
  find_path(LIBUSB_INCLUDE_DIR usb.h REQUIRED)
  find_library(LIBUSB_LIBRARY usb REQUIRED)
  add_library(lorvane_usb01 INTERFACE)
  target_include_directories(lorvane_usb01 SYSTEM INTERFACE ${LIBUSB_INCLUDE_DIR})
  target_link_libraries(lorvane_usb01 INTERFACE ${LIBUSB_LIBRARY})
  add_library(lorvane::usb01 ALIAS lorvane_usb01)
endif()
if(libusb10 IN_LIST LORVANE_USB_BACKENDS)
  # pkg-config also finds a cross-built libusb-1.0 (PKG_CONFIG_LIBDIR of the
  # MinGW sysroot).
  pkg_check_modules(LIBUSB1 REQUIRED IMPORTED_TARGET libusb-1.0)
  add_library(lorvane::usb10 ALIAS PkgConfig::LIBUSB1)
endif()

pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
add_library(lorvane::sound ALIAS PkgConfig::ALSA)
