# cmake -DNM=<nm> -DLIBRARIES=<lib>|<lib>... -P VelotraCheckTestSymbols.cmake
#
# Fails when a shipped library exports a symbol of test support: a name that
# starts with "Test" or has "Test" followed by a capital or "ForTest" in it
# (test hooks, test access, the test web engine; hitTest is not one). Test
# entry points live in testing/, never in the libraries a host links.
string(REPLACE "|" ";" libraries "${LIBRARIES}")
set(found "")
foreach(library IN LISTS libraries)
  execute_process(COMMAND "${NM}" -DC --defined-only "${library}"
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${library}")
  endif()
  string(REGEX MATCHALL "[^\n]*([^A-Za-z\n]Test|Test[A-Z]|ForTest)[^\n]*" hits "${symbols}")
  foreach(hit IN LISTS hits)
    get_filename_component(name "${library}" NAME)
    string(APPEND found "\n  ${name}: ${hit}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "test symbols in the shipped libraries:${found}")
endif()
