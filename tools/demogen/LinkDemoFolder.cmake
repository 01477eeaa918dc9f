# Makes FOLDER a real folder holding a link to every top-level entry of SOURCE (an older build's
# link to the whole of SOURCE is replaced).
if(IS_SYMLINK ${FOLDER})
  file(REMOVE ${FOLDER})
endif()
file(MAKE_DIRECTORY ${FOLDER})
file(GLOB entries RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(entry IN LISTS entries)
  if(NOT EXISTS ${FOLDER}/${entry} AND NOT IS_SYMLINK ${FOLDER}/${entry})
    file(CREATE_LINK ${SOURCE}/${entry} ${FOLDER}/${entry} SYMBOLIC)
  endif()
endforeach()
