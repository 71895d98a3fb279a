# An LV2 library of the bundle exports its one entry point (EXPORT) and
# nothing else; with HEADLESS set it needs no library of a display or a
# toolkit either (the DSP library, which hosts load without a display).
#   cmake -DNM=nm -DOBJDUMP=objdump -DLIBRARY=solenne_dsp.so -DEXPORT=lv2_descriptor -DHEADLESS=ON
#         -P CheckLv2Library.cmake
execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot list the symbols of ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* ([^ ]+)$" "\\1" name "${line}")
  list(APPEND exported "${name}")
endforeach()
if(NOT exported STREQUAL EXPORT)
  message(FATAL_ERROR "${LIBRARY} exports ${exported}, not ${EXPORT} alone")
endif()
if(NOT HEADLESS)
  message(STATUS "${LIBRARY}: exports ${EXPORT} only")
  return()
endif()

execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}" OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read the headers of ${LIBRARY}")
endif()
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
foreach(entry IN LISTS needed)
  if(entry MATCHES "(X11|xcb|cairo|pango|glib|gtk|Qt)")
    message(FATAL_ERROR "${LIBRARY} needs a toolkit or display library: ${entry}")
  endif()
endforeach()
message(STATUS "${LIBRARY}: exports ${EXPORT} only; ${needed}")
