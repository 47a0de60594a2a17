# The folder of generated property data shared by every build folder (the
# refrigerant table sets, the saturation expansions), each kept under a key
# of the sources that produce it. Empty: no cache.
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_default_cache "$ENV{XDG_CACHE_HOME}/tavomira/proptables")
elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
  set(_default_cache "$ENV{HOME}/.cache/tavomira/proptables")
else()
  set(_default_cache "")
endif()
set(MIRA_TABLE_CACHE "${_default_cache}" CACHE PATH
    "Folder of generated refrigerant table sets shared by build folders (empty: no cache)")
