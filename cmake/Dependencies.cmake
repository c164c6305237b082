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

find_path(LIBUSB_INCLUDE_DIR usb.h REQUIRED)
find_library(LIBUSB_LIBRARY usb REQUIRED)
add_library(lorvane_usb INTERFACE)
target_include_directories(lorvane_usb SYSTEM INTERFACE ${LIBUSB_INCLUDE_DIR})
target_link_libraries(lorvane_usb INTERFACE ${LIBUSB_LIBRARY})
add_library(lorvane::usb ALIAS lorvane_usb)

pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
add_library(lorvane::sound ALIAS PkgConfig::ALSA)
