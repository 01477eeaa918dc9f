# Makes FOLDER a mirror of SOURCE: a real folder for every folder and a link for every file, so
# that the pictures and sounds made at build time can go into any folder (anims/hint beside the
# text sources of anims/menu) without entering SOURCE. An older build's links to the whole of
# SOURCE or to its folders are replaced.
function(mirror_folder source folder)
  if(IS_SYMLINK ${folder})
    file(REMOVE ${folder})
  endif()
  file(MAKE_DIRECTORY ${folder})
  file(GLOB entries RELATIVE ${source} ${source}/*)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${source}/${entry} AND NOT IS_SYMLINK ${source}/${entry})
      mirror_folder(${source}/${entry} ${folder}/${entry})
    elseif(NOT EXISTS ${folder}/${entry} AND NOT IS_SYMLINK ${folder}/${entry})
      file(CREATE_LINK ${source}/${entry} ${folder}/${entry} SYMBOLIC)
    endif()
  endforeach()
endfunction()

mirror_folder(${SOURCE} ${FOLDER})
