# The layers of src/ as src/CMakeLists.txt lists them, lowest first, hold in
# the code: a folder's targets link or wait for only libraries listed above it
# (in framelark_library, target_link_libraries or add_dependencies alike), and
# a source file includes project headers, in quotes or angle brackets (or
# by a path from its own folder), only from its own folder and the folders
# its library reaches through those.
#
#   cmake -DROOT=<source folder> -P check-layers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT (the source folder) is not set")
endif()

# The text of a folder's CMakeLists.txt without its comments, so that a
# target named in a comment is not taken for a link.
function(read_build_text folder out)
  file(STRINGS ${ROOT}/src/${folder}/CMakeLists.txt lines)
  set(text "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(APPEND text "${line}\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(STRINGS ${ROOT}/src/CMakeLists.txt listing REGEX "^add_subdirectory\\(")
set(folders "")
foreach(line IN LISTS listing)
  string(REGEX REPLACE "^add_subdirectory\\(([^)]+)\\).*" "\\1" folder "${line}")
  list(APPEND folders ${folder})
  # The targets the folder makes; the first is its library.
  read_build_text(${folder} build_text)
  string(REGEX MATCHALL "(framelark_library|add_library|add_executable)\\([ \t\n]*framelark[a-z_]*" made "${build_text}")
  list(TRANSFORM made REPLACE ".*\\([ \t\n]*" "")
  set(made_in_${folder} ${made})
  foreach(target IN LISTS made)
    set(folder_of_${target} ${folder})
  endforeach()
endforeach()

set(failures 0)
set(above "")
foreach(folder IN LISTS folders)
  # The framelark_* targets this folder's targets link or are built after,
  # and what they reach.
  read_build_text(${folder} build_text)
  string(REGEX MATCHALL "(framelark_library|target_link_libraries|add_dependencies)\\([^)]*\\)" calls "${build_text}")
  string(REGEX MATCHALL "framelark_[a-z_]+" named "${calls}")
  # A target of src/ named anywhere else in the folder's build (a variable
  # set to it and linked through, a generator expression) counts alike.
  string(REGEX MATCHALL "framelark_[a-z_]+" mentioned "${build_text}")
  foreach(target IN LISTS mentioned)
    if(DEFINED folder_of_${target})
      list(APPEND named ${target})
    endif()
  endforeach()
  list(REMOVE_ITEM named framelark_library ${made_in_${folder}})
  list(REMOVE_DUPLICATES named)
  set(reach "")
  foreach(target IN LISTS named)
    set(dependency "${folder_of_${target}}")
    if(NOT dependency OR NOT dependency IN_LIST above)
      message(SEND_ERROR "src/${folder} links ${target}, which is not a folder listed above it")
      math(EXPR failures "${failures} + 1")
      continue()
    endif()
    list(APPEND reach ${dependency} ${reach_of_${dependency}})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set(reach_of_${folder} ${reach})

  file(GLOB sources ${ROOT}/src/${folder}/*.h ${ROOT}/src/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]+)[\">].*" "\\1" header "${include}")
      # A header found beside the source (as a quoted include is first looked
      # for, "../editor/X.h" among them) is named by its place under src/.
      get_filename_component(source_folder "${source}" DIRECTORY)
      if(include MATCHES "\"" AND EXISTS "${source_folder}/${header}")
        get_filename_component(found "${source_folder}/${header}" ABSOLUTE)
        file(RELATIVE_PATH header ${ROOT}/src "${found}")
      endif()
      # "core/../app/X.h" is found under src/ as app/X.h.
      cmake_path(SET header NORMALIZE "${header}")
      get_filename_component(home "${header}" DIRECTORY)
      # A header of no folder of src/ is the system's or a library's.
      if(home STREQUAL folder OR NOT home IN_LIST folders OR home IN_LIST reach)
        continue()
      endif()
      file(RELATIVE_PATH shown ${ROOT} ${source})
      if(home IN_LIST above)
        message(SEND_ERROR "${shown} includes ${header}, but src/${folder} does not link src/${home}")
      else()
        message(SEND_ERROR "${shown} includes ${header} from src/${home}, a layer above its own")
      endif()
      math(EXPR failures "${failures} + 1")
    endforeach()
  endforeach()
  list(APPEND above ${folder})
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) or link(s) against the layers of src/CMakeLists.txt")
endif()
list(LENGTH folders count)
message(STATUS "${count} layers, every include and link pointing down")
