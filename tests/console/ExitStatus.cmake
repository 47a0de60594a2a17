cmake_minimum_required(VERSION 3.25)
# MiraSys in its control-file mode on a scratch folder: the exit status says
# whether the run was made.
#   cmake -DMIRASYS=<program> -DFIXTURES=<tests/fixtures> -DWORK=<scratch folder>
#         -DCONTROL=<text of SystemConfig.dat> -DEXPECT=<exit status> [-DSAYS=<console text>] -P ExitStatus.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${FIXTURES}/system/doubling.sys" DESTINATION "${WORK}")
file(WRITE "${WORK}/batch.dat" "two runs !\nN\t2\t!\n5\n7\n")
string(REPLACE "|" "\n" _control "${CONTROL}")
file(WRITE "${WORK}/SystemConfig.dat" "${_control}\n")

execute_process(COMMAND "${MIRASYS}" WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE _status OUTPUT_VARIABLE _out)
if(NOT _status EQUAL EXPECT)
  message(FATAL_ERROR "MiraSys exited with ${_status}, not ${EXPECT}:\n${_out}")
endif()
if(DEFINED SAYS AND NOT _out MATCHES "${SAYS}")
  message(FATAL_ERROR "MiraSys did not say \"${SAYS}\":\n${_out}")
endif()
if(EXPECT EQUAL 0 AND NOT EXISTS "${WORK}/Out.xls")
  message(FATAL_ERROR "MiraSys exited with 0 but wrote no Out.xls")
endif()
if(NOT EXPECT EQUAL 0 AND EXISTS "${WORK}/Out.xls")
  message(FATAL_ERROR "MiraSys wrote Out.xls for a run it did not make")
endif()
file(REMOVE_RECURSE "${WORK}")
