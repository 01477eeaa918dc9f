# Makes FOLDER a copy of SOURCE: a real folder for every folder and a copy of every file, so that
# the pictures and sounds made at build time can go into any folder (anims/hint beside the text
# sources of anims/menu) without entering SOURCE. The game follows no link out of its asset
# folder, so the files are copies; links an older build made, to SOURCE, its folders or its
# files, are replaced.
function(copy_folder source folder)
  if(IS_SYMLINK ${folder})
    file(REMOVE ${folder})
  endif()
  file(MAKE_DIRECTORY ${folder})
  file(GLOB entries RELATIVE ${source} ${source}/*)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${source}/${entry} AND NOT IS_SYMLINK ${source}/${entry})
      copy_folder(${source}/${entry} ${folder}/${entry})
    else()
      if(IS_SYMLINK ${folder}/${entry})
        file(REMOVE ${folder}/${entry})
      endif()
      file(COPY_FILE ${source}/${entry} ${folder}/${entry} ONLY_IF_DIFFERENT)
    endif()
  endforeach()
endfunction()

copy_folder(${SOURCE} ${FOLDER})
