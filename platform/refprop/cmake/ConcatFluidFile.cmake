# Writes an installed fluid file as the equation-of-state part followed by the
# transport part when the fluid has one.
#   cmake -DEOS=<file.eos> -DTRN=<file.trn> -DOUT=<file.fld> -P ConcatFluidFile.cmake
file(READ "${EOS}" _text)
if(TRN AND EXISTS "${TRN}")
  file(READ "${TRN}" _trn)
  string(APPEND _text "\n${_trn}")
endif()
file(WRITE "${OUT}.tmp" "${_text}")
file(RENAME "${OUT}.tmp" "${OUT}")
