# Included by platform/refprop/CMakeLists.txt: copies the reference transport
# files (.htr) into the data tree's bin/fluids/helmholtz, where the library
# looks for them beside the Helmholtz fluid files (.hfe) their critical
# enhancement and corresponding-states models evaluate, and declares the
# developer check of the transport models.
set(_rp_helmholtz "${_rp_fluids}/helmholtz")
file(MAKE_DIRECTORY "${_rp_helmholtz}")
file(GLOB _rp_htr_files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/fluids/helmholtz/*.htr")
# The Helmholtz fluid files come with the equations' own rule where it runs
# first; otherwise they are copied here as well.
if(NOT DEFINED _rp_hfe)
  file(GLOB _rp_hfe_here CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/fluids/helmholtz/*.hfe")
  list(APPEND _rp_htr_files ${_rp_hfe_here})
endif()
set(_rp_htr_outputs)
foreach(_src IN LISTS _rp_htr_files)
  get_filename_component(_file "${_src}" NAME)
  add_custom_command(OUTPUT "${_rp_helmholtz}/${_file}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${_src}" "${_rp_helmholtz}/${_file}"
    DEPENDS "${_src}" VERBATIM)
  list(APPEND _rp_htr_outputs "${_rp_helmholtz}/${_file}")
endforeach()
add_custom_target(mira_refprop_transport_data ALL DEPENDS ${_rp_htr_outputs})
add_dependencies(mira_refprop mira_refprop_transport_data)

# refprop_trn_check compares the reference transport models with tabulated
# reference values (a developer's measurement, not a test).
mira_dev_tool(refprop_trn_check SOURCES tools/trn_check.cpp DEPS mira_refprop)
