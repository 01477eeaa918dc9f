# Warnings and floating-point rules for every target of the project.
add_compile_options(
  -Wall -Wextra -Wpedantic
  -Wno-unused-parameter
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
# Every build gives the same floats: a multiply and an add are never fused into one rounding,
# whatever the optimisation level or the instruction set a function is compiled for (GCC fuses
# them by default wherever the target has FMA, as in its x86-64-v3 clones).
add_compile_options(-ffp-contract=off)
