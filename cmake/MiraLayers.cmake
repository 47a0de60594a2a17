# One static library per layer folder. Sources are picked up from the folder
# itself (and its subfolders with RECURSE), so adding a class family means
# adding its files, nothing more.
#
#   mira_layer(<target> [RECURSE] DEPS <targets...>)
function(mira_layer target)
  cmake_parse_arguments(ML "RECURSE" "" "DEPS" ${ARGN})
  if(ML_RECURSE)
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  else()
    file(GLOB _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  endif()
  if(_srcs)
    add_library(${target} STATIC ${_srcs})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ML_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ML_DEPS})
  endif()
endfunction()

# One GoogleTest program per layer, from every source in tests/<layer>/.
#
#   mira_test(<layer> DEPS <targets...>)
function(mira_test layer)
  cmake_parse_arguments(MT "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp")
  if(NOT _srcs)
    return()
  endif()
  set(_exe mira_${layer}_tests)
  add_executable(${_exe} ${_srcs})
  target_link_libraries(${_exe} PRIVATE ${MT_DEPS} mira_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${_exe} PRIVATE
    MIRA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    MIRA_DATA_DIR="${MIRA_DATA_DIR}")
  gtest_discover_tests(${_exe}
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TAVOMIRA=${MIRA_DATA_DIR}")
endfunction()

# A development program of a platform library (the fitting and checking tools
# under platform/*/tools). Neither the build nor the tests run them, so they
# stay out of "all"; the target mira_dev_tools builds every one, which keeps
# them compiling against today's headers.
#
#   mira_dev_tool(<target> SOURCES <files...> DEPS <targets...>)
function(mira_dev_tool target)
  cmake_parse_arguments(MD "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} EXCLUDE_FROM_ALL ${MD_SOURCES})
  target_link_libraries(${target} PRIVATE ${MD_DEPS})
  if(NOT TARGET mira_dev_tools)
    add_custom_target(mira_dev_tools)
  endif()
  add_dependencies(mira_dev_tools ${target})
endfunction()
