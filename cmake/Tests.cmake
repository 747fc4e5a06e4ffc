# zvonar_add_test(<name> SOURCES <file>... LIBRARIES <library>... [CXX17] [NO_AUTOMOC]
#                 [DISCOVERY <argument>...])
# A GoogleTest program with the project's warnings, its tests found by ctest; the DISCOVERY
# arguments go to gtest_discover_tests (PROPERTIES, DISCOVERY_TIMEOUT ...).
function(zvonar_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CXX17;NO_AUTOMOC" "" "SOURCES;LIBRARIES;DISCOVERY")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  if(arg_CXX17)
    set_target_properties(${name} PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
  endif()
  if(arg_NO_AUTOMOC)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  endif()
  zvonar_warnings(${name})
  gtest_discover_tests(${name} ${arg_DISCOVERY})
endfunction()
