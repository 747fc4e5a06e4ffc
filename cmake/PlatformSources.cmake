# One whole file per system. Sources named `*_win32.*` or `win32_*` are Windows's, those named
# `*_posix.*` or `linux_*` every other system's; every other source is every system's.

# zvonar_platform_sources(<list_var>): keeps of the list's system files those of the target's
# system.
function(zvonar_platform_sources list_var)
  if(WIN32)
    list(FILTER ${list_var} EXCLUDE REGEX "(_posix\\.[a-z]+|(^|/)linux_[^/]*)$")
  else()
    list(FILTER ${list_var} EXCLUDE REGEX "(_win32\\.[a-z]+|(^|/)win32_[^/]*)$")
  endif()
  set(${list_var} ${${list_var}} PARENT_SCOPE)
endfunction()

# zvonar_folder_sources(<list_var>): every source and header of the calling folder, those of
# the target's system among them.
function(zvonar_folder_sources list_var)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  zvonar_platform_sources(sources)
  set(${list_var} ${sources} PARENT_SCOPE)
endfunction()
