# In the normal (gcc) builds every fuzz target is also built as a plain
# program with a replay main, and a test runs it over the target's seed
# corpus and kept crash inputs (fuzz/corpus/<name>/), so CI exercises them.
function(velotra_add_fuzz_replays)
  file(GLOB fuzz_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp")
  foreach(src IN LISTS fuzz_sources)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name}_replay ${src} "${PROJECT_SOURCE_DIR}/fuzz/replay/ReplayMain.cpp")
    target_link_libraries(${name}_replay PRIVATE VelotraTesting)
    add_test(NAME ${name}_corpus COMMAND ${name}_replay "${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}")
  endforeach()
endfunction()
