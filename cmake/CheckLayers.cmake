cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes a header of a layer above its own.
#   cmake -DROOT=<source tree> -P CheckLayers.cmake
#
# Layers from the bottom up; a file may include headers of its own layer and
# of the layers below it. The platform libraries sit below everything, the
# programs, tools and benchmarks on top.
set(_layers platform base numerics properties correlations coil components network system apps)
set(_top_folders tools bench)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: ROOT is not set")
endif()

function(_layer_rank name out)
  list(FIND _layers "${name}" _r)
  if(_r LESS 0)
    list(FIND _top_folders "${name}" _t)
    if(_t GREATER_EQUAL 0)
      list(LENGTH _layers _r)
    endif()
  endif()
  set(${out} ${_r} PARENT_SCOPE)
endfunction()

set(_violations "")
set(_checked 0)
foreach(_folder IN LISTS _layers _top_folders)
  if(NOT IS_DIRECTORY "${ROOT}/${_folder}")
    continue()
  endif()
  _layer_rank(${_folder} _own)
  file(GLOB_RECURSE _files RELATIVE "${ROOT}" "${ROOT}/${_folder}/*.h" "${ROOT}/${_folder}/*.hpp"
       "${ROOT}/${_folder}/*.c" "${ROOT}/${_folder}/*.cpp")
  foreach(_file IN LISTS _files)
    math(EXPR _checked "${_checked} + 1")
    file(STRINGS "${ROOT}/${_file}" _incs REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(_inc IN LISTS _incs)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" _path "${_inc}")
      string(REGEX MATCH "^[^/]+" _head "${_path}")
      # Benchmarks may borrow the tests' fixtures; the engine itself never does.
      if(_head STREQUAL "tests" AND NOT _folder IN_LIST _top_folders)
        list(APPEND _violations "${_file} includes ${_path} (test code)")
        continue()
      endif()
      _layer_rank("${_head}" _theirs)
      if(_theirs GREATER _own)
        list(APPEND _violations "${_file} includes ${_path} (layer ${_head} is above ${_folder})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_violations)
  list(JOIN _violations "\n  " _text)
  message(FATAL_ERROR "Includes from a layer above:\n  ${_text}")
endif()
message(STATUS "Layer check: ${_checked} files include only their own layer and the layers below it")
