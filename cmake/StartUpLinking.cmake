# Programs start sooner when the dynamic loader has less to do: relative relocations packed into
# a bitmap (the loader walks a few kilobytes instead of a table of hundreds of thousands of
# entries) where the linker and the C library support it.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" HV50_PACKED_RELOCATIONS)
if(HV50_PACKED_RELOCATIONS)
  add_link_options(-Wl,-z,pack-relative-relocs)
endif()
