# Writes one table set: cmake -DMIRASYS=... -DDATA=... -DFLUID=... -DFOLDER=... -P GenerateSet.cmake
# A set that cannot be generated is reported as a warning: the build goes on
# without it (the program then reports the missing tables at run time).
file(REMOVE_RECURSE "${FOLDER}")
get_filename_component(_parent "${FOLDER}" DIRECTORY)
file(MAKE_DIRECTORY "${_parent}")
set(ENV{TAVOMIRA} "${DATA}")
unset(ENV{RPPrefix})
execute_process(COMMAND "${MIRASYS}" "${FLUID}" "${FOLDER}"
  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(WARNING "No table set for ${FLUID} in ${FOLDER}: ${_err}")
  file(REMOVE_RECURSE "${FOLDER}")
endif()
