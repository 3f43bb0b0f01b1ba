# velotra_library(<target> DIRS <folders...> LINKS <link arguments...>)
#
# Compiles every .cpp under the given folders once, as <target>_objects,
# except the tests (*_test.cpp), which are collected for the library's test
# program. The objects make two libraries: <target>, the shared library that
# is shipped and installed, and <target>_static, which the test programs, the
# test-support library, the benchmarks and the demo link, so that they reach
# the kit's internals without the shipped library exporting them. A library
# named in LINKS is taken as its static variant by the static variant.
# Each library gets its own export macro header, <velotra/<target>Export.h>,
# generated into the build tree: VELOTRA<NAME>_EXPORT, e.g. VELOTRA_EXPORT for
# Velotra and VELOTRAPLATFORM_EXPORT for VelotraPlatform.
#
# Every include of the kit's own headers names the kit, as a host's does:
# <velotra/core/Velotra.h>, <velotra/VelotraExport.h>. The build tree's
# <build>/include/velotra/ links to each top-level source folder and holds the
# generated export headers; <build>/include is the only include folder of the
# kit, so an include that does not name the kit fails to compile
# (scripts/rewrite-includes.sh turns the old form into this one).
#
# The export rule: a shipped library exports its listed headers' classes and
# functions and nothing else. Each list, cmake/public-headers/<target>.txt,
# has two parts:
#   - the host API (above the line "[internal]"): what a host includes; these
#     headers are installed;
#   - the kit-internal part (below it): classes another library of the kit
#     uses, so they cross the shared libraries' boundary and are exported, but
#     no host includes them and they are not installed.
# A host-facing header never includes a kit-internal one, with one exception:
# a kit-internal header that sits in a folder named "internal" (the marking a
# host sees in the include, <velotra/.../internal/X.h>) is installed when a
# host-facing header includes it. The configure step refuses everything else:
#   - an export macro in a header of neither part;
#   - a host-facing header (or an installed internal one) that includes an
#     unmarked kit-internal header, or a header of no list.
#   - A new class a host uses: list its header in the host part (and every
#     header of the kit it includes that is not listed yet), then add the macro.
#   - A new internal class: no macro, no listing; its tests reach it through
#     the static variant.
#   - A class another library of the kit uses: list it in the internal part
#     and add the macro. A missing one fails the shared library's link
#     (--no-undefined) and names the symbol.
# The test ShippedLibrariesExportOnlyTheirLists (cmake/VelotraCheckExportedSymbols.cmake)
# checks the built libraries: every exported symbol belongs to a class or
# function declared with the export macro in one of the library's two parts.
include(GenerateExportHeader)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_property(GLOBAL PROPERTY VELOTRA_LIBRARIES "")

# Makes <build>/include/velotra/: a link to each top-level folder of the
# sources (build trees and hidden folders aside) and, beside them, the
# generated export headers. A folder added later is linked when the build
# configures again, which the glob's CONFIGURE_DEPENDS sees to.
function(velotra_include_tree)
  set(tree "${PROJECT_BINARY_DIR}/include/velotra")
  file(MAKE_DIRECTORY "${tree}")
  # Export headers that builds before the velotra/ folder generated.
  file(GLOB stale "${PROJECT_BINARY_DIR}/include/*Export.h")
  if(stale)
    file(REMOVE ${stale})
  endif()
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}"
    "${PROJECT_SOURCE_DIR}/*")
  set(folders "")
  foreach(child IN LISTS children)
    set(path "${PROJECT_SOURCE_DIR}/${child}")
    if(IS_DIRECTORY "${path}" AND NOT child MATCHES "^\\."
       AND NOT path STREQUAL PROJECT_BINARY_DIR
       AND NOT EXISTS "${path}/CMakeCache.txt" AND NOT EXISTS "${path}/CMakeFiles")
      list(APPEND folders "${child}")
    endif()
  endforeach()
  file(GLOB links LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
  foreach(link IN LISTS links)
    if(IS_SYMLINK "${tree}/${link}" AND NOT link IN_LIST folders)
      file(REMOVE "${tree}/${link}")
    endif()
  endforeach()
  foreach(folder IN LISTS folders)
    set(link "${tree}/${folder}")
    if(IS_SYMLINK "${link}")
      file(READ_SYMLINK "${link}" points_to)
      if(points_to STREQUAL "${PROJECT_SOURCE_DIR}/${folder}")
        continue()
      endif()
    endif()
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${link}" SYMBOLIC)
  endforeach()
endfunction()
velotra_include_tree()

# velotra_precompile(<target> <headers...>): with VELOTRA_PCH, the target
# compiles the given heavy headers (and the standard ones every file uses) once
# into a precompiled header that each of its sources loads. The Makefile sets
# CCACHE_SLOPPINESS so that ccache can cache such compiles.
function(velotra_precompile target)
  if(VELOTRA_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN}
      <functional> <map> <memory> <mutex> <optional> <string> <string_view> <vector>)
  endif()
endfunction()

# velotra_unity(<targets...>): with VELOTRA_UNITY, each target compiles its
# sources in batches of VELOTRA_UNITY_BATCH (CMake's unity build). A batch is
# one translation unit, so names in anonymous namespaces and static functions
# must differ between the sources of a target: give a file-local helper a name
# of its own (or, when a source cannot share a batch at all, set its
# SKIP_UNITY_BUILD_INCLUSION property). Sources with compile definitions of
# their own (the files that read the source tree's path) compile on their own.
function(velotra_unity)
  if(VELOTRA_UNITY)
    set_target_properties(${ARGN} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELOTRA_UNITY_BATCH})
    # GCC takes the sources a batch includes for headers and warns of a
    # class that holds a type of the source's anonymous namespace; the
    # build of each source on its own keeps the warning.
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endforeach()
  endif()
endfunction()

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
  get_property(known GLOBAL PROPERTY VELOTRA_LIBRARIES)
  set(object_links "")
  set(static_links "")
  foreach(item IN LISTS ARG_LINKS)
    if(item IN_LIST known)
      list(APPEND object_links ${item}_objects)
      list(APPEND static_links ${item}_static)
    else()
      list(APPEND object_links ${item})
      list(APPEND static_links ${item})
    endif()
  endforeach()

  add_library(${target}_objects OBJECT ${sources})
  velotra_unity(${target}_objects)
  velotra_precompile(${target}_objects <nlohmann/json.hpp>)
  # The objects are compiled for the shared library (its export symbol set).
  target_compile_definitions(${target}_objects PRIVATE ${target}_EXPORTS)
  target_link_libraries(${target}_objects ${object_links})

  add_library(${target} SHARED $<TARGET_OBJECTS:${target}_objects>)
  target_link_libraries(${target} ${ARG_LINKS})
  # Installed, a library finds the kit's libraries it needs beside itself,
  # whether or not the host links them directly.
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    INSTALL_RPATH "$ORIGIN")
  if(NOT VELOTRA_SANITIZE AND NOT VELOTRA_SANITIZE_THREAD)
    # A symbol that another library of the kit does not export fails the
    # link here, not when a host loads the library.
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()

  add_library(${target}_static STATIC $<TARGET_OBJECTS:${target}_objects>)
  target_link_libraries(${target}_static ${static_links})

  string(TOUPPER ${target} upper)
  generate_export_header(${target}
    BASE_NAME ${upper}
    EXPORT_FILE_NAME "${PROJECT_BINARY_DIR}/include/velotra/${target}Export.h")
  foreach(variant IN ITEMS ${target}_objects ${target} ${target}_static)
    target_include_directories(${variant} PUBLIC
      "$<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>"
      "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VELOTRA_LIBRARIES ${target})
  set_property(GLOBAL PROPERTY VELOTRA_TESTS_${target} "${tests}")
  velotra_read_public_headers(${target})
  velotra_check_exports(${target} ${ARG_DIRS})
endfunction()

# Refuses to configure when a header of the library that is not in its
# public list carries an export macro (see the export rule above).
function(velotra_check_exports target)
  get_property(public GLOBAL PROPERTY VELOTRA_PUBLIC_HEADERS_${target})
  set(refused "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}"
      "${PROJECT_SOURCE_DIR}/${dir}/*.h")
    foreach(header IN LISTS headers)
      if(header IN_LIST public)
        continue()
      endif()
      file(STRINGS "${PROJECT_SOURCE_DIR}/${header}" exported REGEX "VELOTRA[A-Z]*_EXPORT($|[^A-Za-z_])")
      if(exported)
        string(APPEND refused "\n  ${header}")
      endif()
    endforeach()
  endforeach()
  if(refused)
    message(FATAL_ERROR "${target}: headers not in cmake/public-headers/${target}.txt export "
                        "classes or functions (list the header in its host or internal part, "
                        "or drop the export macro; see cmake/VelotraLibrary.cmake):${refused}")
  endif()
endfunction()

# The listed headers of a library: cmake/public-headers/<target>.txt, one path
# a line relative to the source root ("#" starts a comment); the line
# "[internal]" starts the kit-internal part. Sets the global properties
# VELOTRA_HOST_HEADERS_<target>, VELOTRA_INTERNAL_HEADERS_<target> and
# VELOTRA_PUBLIC_HEADERS_<target> (both parts: the headers that may export).
function(velotra_read_public_headers target)
  set(list_file "${PROJECT_SOURCE_DIR}/cmake/public-headers/${target}.txt")
  set(host "")
  set(internal "")
  set(part host)
  if(EXISTS "${list_file}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_file}")
    file(STRINGS "${list_file}" lines)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "#.*$" "" line "${line}")
      string(STRIP "${line}" line)
      if(line STREQUAL "")
        continue()
      endif()
      if(line STREQUAL "[internal]")
        set(part internal)
        continue()
      endif()
      if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${line}")
        message(FATAL_ERROR "${list_file}: ${line} does not exist")
      endif()
      if(line IN_LIST host OR line IN_LIST internal)
        message(FATAL_ERROR "${list_file}: ${line} is listed twice")
      endif()
      list(APPEND ${part} "${line}")
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY VELOTRA_HOST_HEADERS_${target} "${host}")
  set_property(GLOBAL PROPERTY VELOTRA_INTERNAL_HEADERS_${target} "${internal}")
  set_property(GLOBAL PROPERTY VELOTRA_PUBLIC_HEADERS_${target} "${host};${internal}")
endfunction()

# velotra_listed_headers(<host out> <internal out>): the host-facing and the
# kit-internal headers of every library.
function(velotra_listed_headers host_out internal_out)
  get_property(libs GLOBAL PROPERTY VELOTRA_LIBRARIES)
  set(host "")
  set(internal "")
  foreach(lib IN LISTS libs)
    get_property(h GLOBAL PROPERTY VELOTRA_HOST_HEADERS_${lib})
    get_property(i GLOBAL PROPERTY VELOTRA_INTERNAL_HEADERS_${lib})
    list(APPEND host ${h} "${lib}Export.h")
    list(APPEND internal ${i})
  endforeach()
  set(${host_out} "${host}" PARENT_SCOPE)
  set(${internal_out} "${internal}" PARENT_SCOPE)
endfunction()

# Whether a kit-internal header carries the marking that lets it be installed:
# a folder named "internal" in its path.
function(velotra_is_marked_internal header out)
  if(header MATCHES "(^|/)internal/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# velotra_installed_headers(<out>): the headers installed for hosts: every
# host-facing one and the marked kit-internal ones they reach. Refuses to
# configure when one of them includes an unmarked kit-internal header or a
# header of no list, or includes with quotes.
function(velotra_installed_headers out)
  velotra_listed_headers(host internal)
  set(installed "")
  set(pending "")
  foreach(header IN LISTS host)
    if(NOT header MATCHES "Export\\.h$")
      list(APPEND pending "${header}")
    endif()
  endforeach()
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST installed)
      continue()
    endif()
    list(APPEND installed "${header}")
    file(STRINGS "${PROJECT_SOURCE_DIR}/${header}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      if(line MATCHES "^[^\"<]*<velotra/([^>]+)>")
        set(included "${CMAKE_MATCH_1}")
        if(included IN_LIST host)
          continue()
        endif()
        if(included IN_LIST internal)
          velotra_is_marked_internal("${included}" marked)
          if(marked)
            list(APPEND pending "${included}")
            continue()
          endif()
          message(FATAL_ERROR "${header} is installed for hosts and includes <velotra/${included}>, "
                              "which is kit-internal: include it only in sources, make it host API "
                              "(the host part of its list), or move it into a folder named internal/ "
                              "(see cmake/VelotraLibrary.cmake)")
        endif()
        message(FATAL_ERROR "${header} is installed for hosts and includes <velotra/${included}>, "
                            "which is not public: add it to cmake/public-headers/<its library>.txt "
                            "or include it only in sources")
      elseif(line MATCHES "^[^\"<]*\"([^\"]+)\"")
        message(FATAL_ERROR "${header} includes \"${CMAKE_MATCH_1}\" with quotes: "
                            "the kit's headers are included as <velotra/...>")
      endif()
    endforeach()
  endwhile()
  set(${out} "${installed}" PARENT_SCOPE)
endfunction()

# Installs every library, its host-facing headers (and the marked internal
# ones they include) and export header, the resources and the CMake package
# (find_package(Velotra); targets Velotra::<library>). The installed tree
# therefore always compiles, and holds nothing kit-internal unmarked.
function(velotra_install)
  get_property(libs GLOBAL PROPERTY VELOTRA_LIBRARIES)
  velotra_installed_headers(installed)
  set_property(GLOBAL PROPERTY VELOTRA_INSTALLED_HEADERS "${installed}")
  foreach(header IN LISTS installed)
    get_filename_component(dir "${header}" DIRECTORY)
    install(FILES "${PROJECT_SOURCE_DIR}/${header}"
            DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/velotra/${dir}" COMPONENT development)
  endforeach()
  foreach(lib IN LISTS libs)
    install(FILES "${PROJECT_BINARY_DIR}/include/velotra/${lib}Export.h"
            DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/velotra" COMPONENT development)
  endforeach()
  # What `cmake --install` copies, as one target: `make demo`, which builds
  # only what the demo runs, builds this too, so installing right after it works.
  add_custom_target(velotra-installed)
  add_dependencies(velotra-installed ${libs})
  install(TARGETS ${libs} EXPORT VelotraTargets
          LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT runtime
          ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development
          RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT runtime)
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/core/Resources/"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/velotra/Resources" COMPONENT runtime
          PATTERN "README.md" EXCLUDE)
  set(config_dir "${CMAKE_INSTALL_LIBDIR}/cmake/Velotra")
  install(EXPORT VelotraTargets NAMESPACE Velotra:: DESTINATION "${config_dir}" COMPONENT development)
  configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/VelotraConfig.cmake.in"
    "${CMAKE_CURRENT_BINARY_DIR}/VelotraConfig.cmake" INSTALL_DESTINATION "${config_dir}")
  write_basic_package_version_file("${CMAKE_CURRENT_BINARY_DIR}/VelotraConfigVersion.cmake"
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES "${CMAKE_CURRENT_BINARY_DIR}/VelotraConfig.cmake"
                "${CMAKE_CURRENT_BINARY_DIR}/VelotraConfigVersion.cmake"
          DESTINATION "${config_dir}" COMPONENT development)
endfunction()

# velotra_static_variants(<out> <libraries...>): the static variants of the
# kit's libraries named.
function(velotra_static_variants out)
  set(variants "")
  foreach(lib IN LISTS ARGN)
    list(APPEND variants ${lib}_static)
  endforeach()
  set(${out} "${variants}" PARENT_SCOPE)
endfunction()

# One test program per library: <target>_tests, linked with the test-support library.
function(velotra_add_tests)
  get_property(libs GLOBAL PROPERTY VELOTRA_LIBRARIES)
  foreach(lib IN LISTS libs)
    get_property(tests GLOBAL PROPERTY VELOTRA_TESTS_${lib})
    if(tests)
      velotra_add_test_program(${lib}_tests ${lib} ${tests})
    endif()
  endforeach()
endfunction()

# velotra_add_test_program(<name> <library> <sources...>): a test program of
# the given sources, linked with the library's static variant and the
# test-support library.
function(velotra_add_test_program name lib)
  add_executable(${name} ${ARGN})
  velotra_unity(${name})
  target_link_libraries(${name} PRIVATE ${lib}_static VelotraTesting)
  velotra_precompile(${name} <gtest/gtest.h> <nlohmann/json.hpp>)
  if(VELOTRA_TEST_PER_PROGRAM)
    # One process for the whole program: under a sanitizer a process
    # start costs more than most tests.
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT 1200)
  else()
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# Refuses to configure when one of the given files includes a header of the
# kit that a host does not get installed (or an export header), or includes a
# header with quotes: a host's source that must build against the installed
# kit alone. With LOCAL, a quoted include of a header beside the file (the
# host's own) is allowed. Call it after velotra_install().
function(velotra_check_public_includes)
  cmake_parse_arguments(arg "LOCAL" "" "" ${ARGN})
  get_property(libs GLOBAL PROPERTY VELOTRA_LIBRARIES)
  get_property(installed GLOBAL PROPERTY VELOTRA_INSTALLED_HEADERS)
  foreach(lib IN LISTS libs)
    list(APPEND installed "${lib}Export.h")
  endforeach()
  foreach(file IN LISTS arg_UNPARSED_ARGUMENTS)
    get_filename_component(dir "${file}" DIRECTORY)
    file(RELATIVE_PATH shown "${PROJECT_SOURCE_DIR}" "${file}")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      if(line MATCHES "^[^\"<]*<velotra/([^>]+)>")
        if(NOT CMAKE_MATCH_1 IN_LIST installed)
          message(FATAL_ERROR "${shown} includes <velotra/${CMAKE_MATCH_1}>, which a host does not get: "
                              "add it to the host part of cmake/public-headers/<its library>.txt "
                              "or include it only in sources")
        endif()
      elseif(line MATCHES "^[^\"<]*\"([^\"]+)\"")
        if(NOT (arg_LOCAL AND EXISTS "${dir}/${CMAKE_MATCH_1}"))
          message(FATAL_ERROR "${shown} includes \"${CMAKE_MATCH_1}\" with quotes: "
                              "the kit's headers are included as <velotra/...>")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
