# Files that serve one system only. On Windows a file NAME_win.cpp (or
# NAME_msw.cpp, for wxMSW) takes the place of NAME.cpp, and the GTK and ALSA
# files drop out; elsewhere the Windows files drop out.
function(lorvane_system_sources var)
  set(files ${${var}})
  if(WIN32)
    foreach(f IN LISTS files)
      if(f MATCHES "^(.*)_(win|msw)\\.cpp$")
        list(REMOVE_ITEM files "${CMAKE_MATCH_1}.cpp")
      endif()
    endforeach()
    list(FILTER files EXCLUDE REGEX "(_gtk|/alsa_tone|/sound_device)\\.cpp$")
  else()
    list(FILTER files EXCLUDE REGEX "_(win|msw)\\.cpp$")
  endif()
  set(${var} ${files} PARENT_SCOPE)
endfunction()
