# Makes one table set in the data tree:
#   cmake -DSET=... -DFLUID=... -DKEYFILE=... -DSTAMP=... -DTABLE_CACHE=... -DMIRASYS=... -DGENDATA=...
#         -DDATA=... -P GenerateSet.cmake
#
# The set comes from the cache when the cache holds it under the set's
# current key (KEYFILE); otherwise MiraSys of the generator's build writes
# it, with TAVOMIRA at that build's data tree (GENDATA) and RPPrefix unset,
# and it goes into the cache for every later build. A set that cannot be
# generated fails the build. STAMP records the key the data tree's copy was
# made from.
#
# The ".DEF" line names the fluid files the set was generated with; in the
# cache they stand below a placeholder, in the data tree below the data
# tree's own folder, whose fluid files are the same.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/MiraCachePrune.cmake")

set(_placeholder "@MIRA_DATA_DIR@")
set(_keep 4)  # sets of other keys kept in the cache, the most recently used ones

file(READ "${KEYFILE}" _key)
set(_folder "${DATA}/PropTables/${SET}")
set(_files "${SET}.DEF")
foreach(_n 001 002 003 004 005 006 007 008 009 010)
  list(APPEND _files "${SET}${_n}.bin")
endforeach()

# Writes the set into the new folder `into`, whose last component is the
# set's name; a failure removes `scratch` (the folder it was written in).
function(_generate into scratch)
  file(REMOVE_RECURSE "${into}")
  get_filename_component(_parent "${into}" DIRECTORY)
  file(MAKE_DIRECTORY "${_parent}")
  if(NOT EXISTS "${MIRASYS}")
    message(FATAL_ERROR "No table generator at ${MIRASYS} to write the table set ${SET}")
  endif()
  set(ENV{TAVOMIRA} "${GENDATA}")
  unset(ENV{RPPrefix})
  execute_process(COMMAND "${MIRASYS}" "${FLUID}" "${into}"
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  set(_missing "")
  foreach(_f IN LISTS _files)
    if(NOT EXISTS "${into}/${_f}")
      list(APPEND _missing "${_f}")
    endif()
  endforeach()
  if(NOT _rc EQUAL 0 OR _missing)
    file(REMOVE_RECURSE "${scratch}")
    set(_why "MiraSys exited with ${_rc}")
    if(_missing)
      list(JOIN _missing " " _missing)
      string(APPEND _why "; not written: ${_missing}")
    endif()
    message(FATAL_ERROR "The table set ${SET} (fluid ${FLUID}) could not be generated: ${_why}\n${_err}${_out}")
  endif()
endfunction()

# Rewrites the folder in front of the fluid files of the ".DEF" line.
function(_rename_data def from to)
  file(READ "${def}" _line)
  string(REPLACE "${from}/" "${to}/" _line "${_line}")
  file(WRITE "${def}" "${_line}")
endfunction()

# Copies the set from the folder `from` into the data tree.
function(_install from from_data)
  file(REMOVE_RECURSE "${_folder}")
  file(MAKE_DIRECTORY "${_folder}")
  foreach(_f IN LISTS _files)
    file(COPY_FILE "${from}/${_f}" "${_folder}/${_f}")
  endforeach()
  _rename_data("${_folder}/${SET}.DEF" "${from_data}" "${DATA}")
  # Newer than the key they were made from, whatever the copies' times.
  foreach(_f IN LISTS _files)
    file(TOUCH "${_folder}/${_f}")
  endforeach()
endfunction()

if(TABLE_CACHE)
  set(_entry "${TABLE_CACHE}/${SET}/${_key}")
  if(NOT IS_DIRECTORY "${_entry}")
    string(RANDOM LENGTH 12 _tag)
    set(_tmp "${TABLE_CACHE}/${SET}/tmp-${_tag}")
    _generate("${_tmp}/${SET}" "${_tmp}")
    _rename_data("${_tmp}/${SET}/${SET}.DEF" "${GENDATA}" "${_placeholder}")
    # Complete or not at all: another build may store the same set at the
    # same time, and the first one stays (a folder is never renamed onto a
    # folder that holds files).
    file(RENAME "${_tmp}/${SET}" "${_entry}" RESULT _rc)
    file(REMOVE_RECURSE "${_tmp}")
    if(NOT IS_DIRECTORY "${_entry}")
      message(FATAL_ERROR "The table set ${SET} could not be stored in the cache ${TABLE_CACHE}: ${_rc}")
    endif()
  endif()
  _install("${_entry}" "${_placeholder}")
  file(TOUCH "${_entry}/used")
  mira_prune_cache("${TABLE_CACHE}/${SET}" ${_keep})
else()
  get_filename_component(_stamps "${STAMP}" DIRECTORY)
  set(_new "${_stamps}/new/${SET}")
  _generate("${_new}" "${_new}")
  _install("${_new}" "${GENDATA}")
  file(REMOVE_RECURSE "${_new}")
endif()
file(WRITE "${STAMP}" "${_key}")
