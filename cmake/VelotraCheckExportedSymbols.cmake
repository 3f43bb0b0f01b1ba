# cmake -DNM=<nm> -DLIBRARIES=<library file>=<headers file>|... -P VelotraCheckExportedSymbols.cmake
#
# Fails when a shipped library exports a symbol of the kit that belongs to no
# class or function its list declares exported (cmake/public-headers/<library>.txt,
# host API and kit-internal part alike; the headers file names them, one
# absolute path a line). So a test entry point, a helper that lost its place
# in the lists, or a class exported without being listed shows up by name.
#
# A symbol "belongs" to a declaration when, after the kit's namespaces
# (velotra, velotra::platform, ... as the headers open them), its first name
# is a class or struct declared with an export macro in those headers, or a
# function or variable declared with one. A weak symbol (an inline class's
# vtable or type information, a template's instantiation) is a copy that
# every library using the class holds: it belongs when any library's lists
# declare its class. Symbols outside namespace velotra (instantiations of the
# standard library's templates over the kit's classes) are not the kit's own
# and are not checked.
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" pairs "${LIBRARIES}")
set(found "")
set(all_declared "")
set(all_namespaces "velotra")
set(libraries "")
foreach(pair IN LISTS pairs)
  string(FIND "${pair}" "=" eq)
  string(SUBSTRING "${pair}" 0 ${eq} library)
  math(EXPR from "${eq} + 1")
  string(SUBSTRING "${pair}" ${from} -1 headers_file)
  file(STRINGS "${headers_file}" headers)

  # What the headers declare exported, and the namespaces they open.
  set(declared "")
  set(namespaces "velotra")
  foreach(header IN LISTS headers)
    file(READ "${header}" text)
    string(REGEX MATCHALL "(class|struct)[ \t\n]+VELOTRA[A-Z]*_EXPORT[ \t\n]+[A-Za-z_][A-Za-z0-9_]*" classes "${text}")
    foreach(c IN LISTS classes)
      string(REGEX REPLACE ".*[ \t\n]" "" c "${c}")
      list(APPEND declared "${c}")
    endforeach()
    # Functions and variables: the name before the first "(", "=", "[" or ";"
    # after the macro (class and struct declarations aside).
    string(REGEX MATCHALL "VELOTRA[A-Z]*_EXPORT[ \t\n]+[^(;=[{]*[(;=[]" others "${text}")
    foreach(o IN LISTS others)
      if(o MATCHES "^VELOTRA[A-Z]*_EXPORT[ \t\n]+(class|struct)[ \t\n]")
        continue()
      endif()
      # (A match ending in ";" arrives without it: ";" separates list items.)
      if(o MATCHES "([A-Za-z_][A-Za-z0-9_]*)[ \t\n]*[(=[]?$")
        list(APPEND declared "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    string(REGEX MATCHALL "namespace[ \t\n]+[A-Za-z_][A-Za-z0-9_:]*[ \t\n]*{" opened "${text}")
    foreach(n IN LISTS opened)
      string(REGEX REPLACE "^namespace[ \t\n]+([A-Za-z0-9_:]+).*" "\\1" n "${n}")
      string(REPLACE "::" ";" parts "${n}")
      list(APPEND namespaces ${parts})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES declared)
  list(REMOVE_DUPLICATES namespaces)
  string(MAKE_C_IDENTIFIER "${library}" key)
  set(declared_${key} "${declared}")
  list(APPEND all_declared ${declared})
  list(APPEND all_namespaces ${namespaces})
  list(APPEND libraries "${library}")
endforeach()
list(REMOVE_DUPLICATES all_declared)
list(REMOVE_DUPLICATES all_namespaces)

foreach(library IN LISTS libraries)
  string(MAKE_C_IDENTIFIER "${library}" key)
  set(declared "${declared_${key}}")
  set(namespaces "${all_namespaces}")

  execute_process(COMMAND "${NM}" -DC --defined-only "${library}"
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${library}")
  endif()
  get_filename_component(shown "${library}" NAME)
  string(REPLACE ";" "\\;" symbols "${symbols}")
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    # "<address> <type> <name>"
    if(NOT line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) (.*)$")
      continue()
    endif()
    set(type "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "^((construction vtable for .*-in-)|(vtable|typeinfo name|typeinfo|VTT|guard variable) for |(non-)?virtual thunk to |covariant return thunk to )+" "" name "${name}")
    if(NOT name MATCHES "^velotra::")
      continue()
    endif()
    # The qualified name up to its parameters, template arguments or ABI tag.
    string(REGEX REPLACE "[(<[].*$" "" qualified "${name}")
    # A function template's instance demangles with its return type first
    # ("velotra::X* std::__addressof<velotra::X>(velotra::X&)"), and the type
    # information of a function type, which clang's undefined-behaviour
    # sanitizer emits for its call checks, as a bare signature
    # ("velotra::X& (velotra::X&)"): the entity is what follows the return
    # type, nothing for a signature. A conversion operator keeps its space.
    if(qualified MATCHES " " AND NOT qualified MATCHES "::operator ")
      string(REGEX REPLACE "^.* " "" qualified "${qualified}")
      if(NOT qualified MATCHES "^velotra::")
        continue()
      endif()
    endif()
    string(REPLACE "::" ";" parts "${qualified}")
    set(first "")
    foreach(part IN LISTS parts)
      if(part IN_LIST namespaces)
        continue()
      endif()
      set(first "${part}")
      break()
    endforeach()
    if(first IN_LIST declared)
      continue()
    endif()
    if(type MATCHES "^[VvWwu]$" AND first IN_LIST all_declared)
      continue()
    endif()
    string(APPEND found "\n  ${shown}: ${name}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "the shipped libraries export symbols that belong to no class or function "
                      "their lists (cmake/public-headers/) declare exported:${found}")
endif()
