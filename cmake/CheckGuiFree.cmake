# Fails when the static library LIB refers to wxWidgets, GTK or libusb:
# the core logic must stay testable without a window or a programmer.
execute_process(COMMAND nm -u -C ${LIB} OUTPUT_VARIABLE undefined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REGEX MATCHALL "[^\n]*(wx[A-Z][A-Za-z]*|gtk_|usb_[a-z_]+)[^\n]*" offending "${undefined}")
if(offending)
  list(JOIN offending "\n" text)
  message(FATAL_ERROR "${LIB} depends on GUI or USB code:\n${text}")
endif()
message(STATUS "${LIB}: no wxWidgets, GTK or libusb references")
