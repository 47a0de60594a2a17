# Runs at the start of every build, before the table sets:
#   cmake -DSOURCE=... -DKEYS=... -DBUILT=... -DDATA=... -DTABLE_CACHE=... -DCONTEXT=...
#         -DGEN_BUILD=... -DGEN_GENERATOR=... -DGEN_MAKE=... -DCC=... -DCXX=... -DJOBS=...
#         -P PrepareSets.cmake
#
# 1. The key of every set: a hash of everything that goes into the set (the
#    property library with its fluid and mixture files, the layers the
#    generator is built from, the generator's program, the build scripts,
#    the compiler) and of the set's line in the fluid list. KEYS/<set>.key is
#    rewritten only when the key changes, so a set is made again exactly
#    when something that produces it changed.
# 2. When a set is neither in the cache nor already made from its current
#    key, the generator is built: MiraSys and the property library in a
#    build of their own (GEN_BUILD), always optimised and never
#    instrumented, whatever this build's type and sanitizers.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/fluids.cmake")
set(_build_type Release)

# Everything the generator is made of; the property library's development
# tools are not part of it.
file(GLOB_RECURSE _inputs LIST_DIRECTORIES false RELATIVE "${SOURCE}"
  "${SOURCE}/platform/refprop/*" "${SOURCE}/properties/*" "${SOURCE}/base/*" "${SOURCE}/numerics/*"
  "${SOURCE}/apps/console/*" "${SOURCE}/tools/proptables/*" "${SOURCE}/cmake/*")
list(FILTER _inputs EXCLUDE REGEX "^platform/refprop/tools/")
# A set's own line of the fluid list goes into its key instead: a fluid added
# to the list leaves the others' sets as they are.
list(REMOVE_ITEM _inputs "tools/proptables/fluids.cmake")
# Editor files and other hidden files are no input.
list(FILTER _inputs EXCLUDE REGEX "(^|/)\\.[^/]*$|~$")
list(APPEND _inputs "CMakeLists.txt")
list(SORT _inputs)
set(_manifest "${CONTEXT} ${_build_type}\n")
foreach(_file IN LISTS _inputs)
  file(SHA256 "${SOURCE}/${_file}" _hash)
  string(APPEND _manifest "${_hash}  ${_file}\n")
endforeach()
string(SHA256 _common "${_manifest}")

file(MAKE_DIRECTORY "${KEYS}")
set(_needed "")
foreach(_entry IN LISTS MIRA_BUNDLED_TABLE_SETS)
  string(REPLACE "=" ";" _pair "${_entry}")
  list(GET _pair 0 _set)
  string(SHA256 _key "${_common}\n${_entry}")
  set(_keyfile "${KEYS}/${_set}.key")
  set(_old "")
  if(EXISTS "${_keyfile}")
    file(READ "${_keyfile}" _old)
  endif()
  if(NOT _old STREQUAL _key)
    file(WRITE "${_keyfile}" "${_key}")
  endif()
  set(_made "")
  if(EXISTS "${BUILT}/${_set}.key" AND EXISTS "${DATA}/PropTables/${_set}/${_set}.DEF")
    file(READ "${BUILT}/${_set}.key" _made)
  endif()
  if(NOT _made STREQUAL _key AND NOT (TABLE_CACHE AND IS_DIRECTORY "${TABLE_CACHE}/${_set}/${_key}"))
    list(APPEND _needed "${_set}")
  endif()
endforeach()

if(NOT _needed)
  return()
endif()
list(JOIN _needed " " _names)
message(STATUS "Table sets to generate: ${_names}; building the generator in ${GEN_BUILD}")

# The generator's build is a build of its own, not a part of this one's:
# the make of this build shares no job slots with it.
unset(ENV{MAKEFLAGS})
unset(ENV{MFLAGS})
unset(ENV{MAKELEVEL})
if(NOT EXISTS "${GEN_BUILD}/CMakeCache.txt")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${GEN_BUILD}" -G "${GEN_GENERATOR}"
            "-DCMAKE_MAKE_PROGRAM=${GEN_MAKE}" "-DCMAKE_C_COMPILER=${CC}" "-DCMAKE_CXX_COMPILER=${CXX}"
            -DCMAKE_BUILD_TYPE=${_build_type} -DMIRA_BUILD_TESTS=OFF -DMIRA_BUILD_BENCH=OFF -DMIRA_SANITIZE=OFF
            -DMIRA_TABLE_GENERATOR_BUILD=ON "-DMIRA_TABLE_CACHE=${TABLE_CACHE}"
    OUTPUT_QUIET
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    file(REMOVE "${GEN_BUILD}/CMakeCache.txt")
    message(FATAL_ERROR "The table generator's build in ${GEN_BUILD} could not be configured")
  endif()
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${GEN_BUILD}" --target MiraSys refprop mira_refprop_data --parallel ${JOBS}
  RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "The table generator (MiraSys in ${GEN_BUILD}) could not be built")
endif()
