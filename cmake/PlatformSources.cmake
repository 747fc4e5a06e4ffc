# One whole file per system: the sources `*_win32.cpp` are Windows's, `*_posix.cpp` every
# other system's; this keeps the ones of the target's system in the list.
function(zvonar_platform_sources list_var)
  if(WIN32)
    list(FILTER ${list_var} EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER ${list_var} EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${list_var} ${${list_var}} PARENT_SCOPE)
endfunction()
