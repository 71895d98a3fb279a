# Checks the wide block renderers of a Windows build, read with objdump:
#   cmake -DOBJDUMP=<objdump> -DOBJECTS=<a.obj|b.obj> -P CheckWideVectorMoves.cmake
# 64-bit Windows aligns the stack to 16 bytes only, so a 32- or 64-byte
# vector kept on the stack may sit at any multiple of 16. The renderers may
# therefore move wide vectors to and from memory only with instructions that
# take any address: an aligned move (vmovaps, vmovapd, vmovdqa*) of a ymm or
# zmm register would fault on such a slot.
string(REPLACE "|" ";" objects "${OBJECTS}")
set(checked 0)
foreach(object IN LISTS objects)
  if(NOT object MATCHES "ReverbKernels_avx")
    continue()
  endif()
  execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${object}" OUTPUT_VARIABLE dump
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot read ${object}")
  endif()
  # Aligned moves with a memory operand, then those of ymm or zmm registers.
  string(REGEX MATCHALL "(vmovap[sd]|vmovdqa[0-9]*)[ \t][^\n]*\\([^\n]*" moves "${dump}")
  set(aligned "")
  foreach(move IN LISTS moves)
    if(move MATCHES "[yz]mm")
      list(APPEND aligned "${move}")
    endif()
  endforeach()
  if(aligned)
    list(GET aligned 0 first)
    message(FATAL_ERROR "${object} moves a wide vector with an aligned instruction: ${first}")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no wide renderer among '${OBJECTS}'")
endif()
message(STATUS "${checked} wide renderers move vectors with unaligned instructions only: ok")
