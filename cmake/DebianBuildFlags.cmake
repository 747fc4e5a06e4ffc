# Debian's default hardening (dpkg-buildflags, hardening=+all): stack protector, FORTIFY,
# format checks, relro and immediate binding, for every target of a native optimised build,
# as Debian's own packages get them. The build type keeps its -O and -g; the file prefix map
# is left out so that a debugger finds the sources of a developer's build.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
set(default_flags OFF)
if(DPKG_BUILDFLAGS AND NOT CMAKE_CROSSCOMPILING AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize"
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(default_flags ON)
endif()
option(ZVONAR_DEBIAN_BUILDFLAGS "Build with Debian's hardening flags from dpkg-buildflags"
       ${default_flags})

if(ZVONAR_DEBIAN_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g|-O.*|-ffile-prefix-map=.*)$")
    if(kind STREQUAL LDFLAGS)
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
    message(STATUS "Debian ${kind}: ${flags}")
  endforeach()
endif()
