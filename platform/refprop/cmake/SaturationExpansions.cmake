# Installs the saturation expansions of the pure fluids (<fluid>.hsx) into OUT:
#   cmake -DTOOL=... -DOUT=... -DSOURCE=... -DTABLE_CACHE=... -DCONTEXT=... -DNAMES=... -DHFE=...
#         -P SaturationExpansions.cmake
#
# Like the refrigerant table sets, the expansions are the same byte for byte
# whenever the sources that produce them are: they come from the cache when
# it holds them under the key of those sources (the property library with
# its equations and this script, the build's flags, the compiler); otherwise
# TOOL fits them to the exact equilibrium and they go into the cache for
# every later build. An expansion that cannot be fitted fails the build.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../../cmake/MiraCachePrune.cmake")

set(_keep 4)  # keys kept in the cache, the most recently used ones

file(GLOB_RECURSE _inputs LIST_DIRECTORIES false RELATIVE "${SOURCE}"
  "${SOURCE}/platform/refprop/*" "${SOURCE}/cmake/*")
list(FILTER _inputs EXCLUDE REGEX "^platform/refprop/tools/")
list(FILTER _inputs EXCLUDE REGEX "(^|/)\\.[^/]*$|~$")
list(APPEND _inputs "CMakeLists.txt")
list(SORT _inputs)
set(_manifest "${CONTEXT}\n")
foreach(_file IN LISTS _inputs)
  file(SHA256 "${SOURCE}/${_file}" _hash)
  string(APPEND _manifest "${_hash}  ${_file}\n")
endforeach()
string(SHA256 _key "${_manifest}")

# Fits every expansion into the new folder `into`.
function(_fit into)
  file(REMOVE_RECURSE "${into}")
  file(MAKE_DIRECTORY "${into}")
  execute_process(COMMAND "${TOOL}" "${into}" ${HFE}
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  set(_missing "")
  foreach(_n IN LISTS NAMES)
    if(NOT EXISTS "${into}/${_n}.hsx")
      list(APPEND _missing "${_n}.hsx")
    endif()
  endforeach()
  if(NOT _rc EQUAL 0 OR _missing)
    file(REMOVE_RECURSE "${into}")
    message(FATAL_ERROR "The saturation expansions could not be fitted (exit ${_rc}; not written: ${_missing})\n${_err}${_out}")
  endif()
endfunction()

if(TABLE_CACHE)
  set(_root "${TABLE_CACHE}/SaturationExpansions")
  set(_from "${_root}/${_key}")
  if(NOT IS_DIRECTORY "${_from}")
    string(RANDOM LENGTH 12 _tag)
    _fit("${_root}/tmp-${_tag}")
    # Complete or not at all: another build may store the same key at the
    # same time, and the first one stays.
    file(RENAME "${_root}/tmp-${_tag}" "${_from}" RESULT _rc)
    file(REMOVE_RECURSE "${_root}/tmp-${_tag}")
    if(NOT IS_DIRECTORY "${_from}")
      message(FATAL_ERROR "The saturation expansions could not be stored in the cache ${_root}: ${_rc}")
    endif()
  endif()
  file(TOUCH "${_from}/used")
  mira_prune_cache("${_root}" ${_keep})
else()
  set(_from "${OUT}/new-expansions")
  _fit("${_from}")
endif()

foreach(_n IN LISTS NAMES)
  if(NOT EXISTS "${_from}/${_n}.hsx")
    message(FATAL_ERROR "No saturation expansions ${_n}.hsx in ${_from}")
  endif()
  file(COPY_FILE "${_from}/${_n}.hsx" "${OUT}/${_n}.hsx")
  file(TOUCH "${OUT}/${_n}.hsx")
endforeach()
if(NOT TABLE_CACHE)
  file(REMOVE_RECURSE "${_from}")
endif()
