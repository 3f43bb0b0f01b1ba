# velotra_library(<target> DIRS <folders...> LINKS <link arguments...>)
#
# Builds one shared library from every .cpp under the given folders, except
# the tests (*_test.cpp), which are collected for the library's test program.
# Each library gets its own export macro header, <target>Export.h, generated
# into the build tree: VELOTRA<NAME>_EXPORT, e.g. VELOTRA_EXPORT for Velotra
# and VELOTRAPLATFORM_EXPORT for VelotraPlatform.
include(GenerateExportHeader)

set_property(GLOBAL PROPERTY VELOTRA_LIBRARIES "")

function(velotra_library target)
  cmake_parse_arguments(ARG "" "" "DIRS;LINKS" ${ARGN})
  set(sources "")
  set(tests "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    foreach(f IN LISTS found)
      if(f MATCHES "_test\\.cpp$")
        list(APPEND tests ${f})
      else()
        list(APPEND sources ${f})
      endif()
    endforeach()
  endforeach()
  if(NOT sources)
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
    file(WRITE ${stub} "// ${target} holds no code yet.\n")
    list(APPEND sources ${stub})
  endif()
  add_library(${target} SHARED ${sources})
  string(TOUPPER ${target} upper)
  generate_export_header(${target}
    BASE_NAME ${upper}
    EXPORT_FILE_NAME "${CMAKE_CURRENT_BINARY_DIR}/include/${target}Export.h")
  target_include_directories(${target} PUBLIC
    "${CMAKE_CURRENT_SOURCE_DIR}"
    "${CMAKE_CURRENT_BINARY_DIR}/include")
  target_link_libraries(${target} ${ARG_LINKS})
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  set_property(GLOBAL APPEND PROPERTY VELOTRA_LIBRARIES ${target})
  set_property(GLOBAL PROPERTY VELOTRA_TESTS_${target} "${tests}")
endfunction()

# One test program per library: <target>_tests, linked with the test-support library.
function(velotra_add_tests)
  get_property(libs GLOBAL PROPERTY VELOTRA_LIBRARIES)
  foreach(lib IN LISTS libs)
    get_property(tests GLOBAL PROPERTY VELOTRA_TESTS_${lib})
    if(tests)
      add_executable(${lib}_tests ${tests})
      target_link_libraries(${lib}_tests PRIVATE ${lib} VelotraTesting)
      gtest_discover_tests(${lib}_tests
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300)
    endif()
  endforeach()
endfunction()
