cmake_minimum_required(VERSION 3.25)
# The C host of examples/host on a copy of its folder: it loads libMiraLib.so,
# runs the plate for three heat loads and prints what its README states,
# Th = 80 F + Q / (U A) with U A = 10 Btu/h F and the 110 F limit.
#   cmake -DHOST=<mira-host> -DEXAMPLE=<examples/host> -DWORK=<scratch folder> -P HostExample.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${EXAMPLE}/host.dat" "${EXAMPLE}/plate.sys" DESTINATION "${WORK}")
execute_process(COMMAND "${HOST}" WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE _status OUTPUT_VARIABLE _out
                ERROR_VARIABLE _err)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "mira-host exited with ${_status}:\n${_out}\n${_err}")
endif()
foreach(_row "100\t90.0000\tno" "200\t100.0000\tno" "400\t120.0000\tyes")
  string(FIND "${_out}" "${_row}\n" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "mira-host did not print \"${_row}\":\n${_out}")
  endif()
endforeach()
# The output file is asked for once, with the last run.
if(NOT EXISTS "${WORK}/Out.xls")
  message(FATAL_ERROR "mira-host's system wrote no Out.xls")
endif()
file(READ "${WORK}/Out.xls" _table)
if(NOT _table MATCHES "\nP\t[^\n]*\t400\t120\t")
  message(FATAL_ERROR "Out.xls does not hold the last run (Q 400, Th 120):\n${_table}")
endif()
file(REMOVE_RECURSE "${WORK}")
