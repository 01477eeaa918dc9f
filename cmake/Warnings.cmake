# Warnings for every target of the project.
add_compile_options(
  -Wall -Wextra -Wpedantic
  -Wno-unused-parameter
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
