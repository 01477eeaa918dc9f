# hv50_library(<name> [DEPS <targets>...] [DEFINITIONS <macros>...])
#   A static library of every source in the calling folder. Headers are included by their
#   path from the repository root, which is the only include folder.
function(hv50_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;DEFINITIONS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.(cpp|c)$")
  if(compiled)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    # A folder of headers only (or one not yet filled) still offers its include path and links.
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} ${scope} ${ARG_DEPS})
  target_compile_definitions(${name} ${scope} ${ARG_DEFINITIONS})
endfunction()

# hv50_test(<name> [DEPS <targets>...] [ENVIRONMENT <VAR=value>...] [TIMEOUT <seconds, 120 by default>])
#   One GoogleTest program of every test source in the calling folder; each test case runs
#   in its own process through gtest_discover_tests, headless, labelled with the program's name
#   (ctest -L <name> runs the cases of one program).
#   With HV50_UNITY the sources are compiled in batches of eight (a unity build): GoogleTest's
#   and the standard library's headers are read, and their inline code compiled and instrumented,
#   once per batch rather than once per file, which makes most of a cold sanitizer build. Names
#   in a test file's anonymous namespace are then shared with the rest of its batch: give helpers
#   distinct names, or put a shared one in the folder's support header.
function(hv50_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources MATCHES "\\.cpp")
    return()
  endif()
  add_executable(${name} ${sources})
  if(HV50_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # GCC warns about anonymous-namespace types used by a test case's class outside the main
    # file, meant for headers; in a batch every test file is included.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      # A parallel run with no timings yet (a fresh clone) starts the programs allowed longer
      # first, so that none of their long cases starts last and holds up the end of the run.
      COST ${ARG_TIMEOUT}
      LABELS ${name}
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;${ARG_ENVIRONMENT}")
endfunction()

# hv50_module_beside(<executable> <module>)
#   Keeps a copy of the module in the executable's folder, fresh after every build of the module:
#   programs load their modules from their own folder, so a copied or installed folder runs.
function(hv50_module_beside executable module)
  get_target_property(folder ${executable} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    get_target_property(folder ${executable} BINARY_DIR)
  endif()
  set(copy ${folder}/${CMAKE_SHARED_MODULE_PREFIX}${module}${CMAKE_SHARED_MODULE_SUFFIX})
  # Programs sharing a folder share the copy.
  string(MD5 key ${copy})
  set(copier hv50_copy_${key})
  if(NOT TARGET ${copier})
    add_custom_command(OUTPUT ${copy}
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${module}> ${copy}
      DEPENDS ${module})
    add_custom_target(${copier} DEPENDS ${copy})
  endif()
  add_dependencies(${executable} ${copier})
endfunction()
