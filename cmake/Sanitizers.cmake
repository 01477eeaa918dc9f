# AddressSanitizer and UndefinedBehaviorSanitizer for the test build.
if(HV50_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # Tracking each variable's location through the optimised code costs a tenth of the compile
  # time of a test program; the sanitizers' reports need only the line tables. GCC's flag: clang
  # does not know it.
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fno-var-tracking-assignments HV50_HAVE_NO_VAR_TRACKING_ASSIGNMENTS)
  if(HV50_HAVE_NO_VAR_TRACKING_ASSIGNMENTS)
    add_compile_options(-fno-var-tracking-assignments)
  endif()
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  # Every executable links the defaults; libraries do not carry them.
  add_library(hv50_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.c)
  link_libraries("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:$<TARGET_OBJECTS:hv50_sanitizer_defaults>>")
endif()
