# The layer check on a small tree of three layers (base, low, high), first as
# it should be, then with one wrong include or link planted at a time: each
# plant is found and named, whichever form it takes.
#
#   cmake -DCHECK=<check-layers.cmake> -DWORK=<scratch folder> -P layer-check-cases.cmake
cmake_minimum_required(VERSION 3.25)

# name | file to change | text appended to it | what the check must say ("" = it passes)
set(cases
  "sound||||"
  "upward library dependency|src/low/CMakeLists.txt|framelark_library(framelark_extra DEPS framelark_high)|src/low links framelark_high, which is not a folder listed above it"
  "upward target_link_libraries|src/low/CMakeLists.txt|target_link_libraries(framelark_low PUBLIC framelark_high)|src/low links framelark_high, which is not a folder listed above it"
  "multi-line upward target_link_libraries|src/low/CMakeLists.txt|target_link_libraries(\n  framelark_low\n  PRIVATE framelark_high)|src/low links framelark_high"
  "upward add_dependencies|src/low/CMakeLists.txt|add_dependencies(framelark_low framelark_high)|src/low links framelark_high"
  "upward link through a variable|src/low/CMakeLists.txt|set(above framelark_high)\ntarget_link_libraries(framelark_low PRIVATE \${above})|src/low links framelark_high"
  "upward link in a comment only|src/low/CMakeLists.txt|# target_link_libraries(framelark_low PUBLIC framelark_high)|"
  "upward quoted include|src/low/Low.cpp|#include \"high/High.h\"|src/low/Low.cpp includes high/High.h from src/high, a layer above its own"
  "upward relative include|src/low/Low.cpp|#include \"../high/High.h\"|src/low/Low.cpp includes high/High.h from src/high, a layer above its own"
  "upward include through a folder's parent|src/low/Low.cpp|#include <low/../high/High.h>|src/low/Low.cpp includes high/High.h from src/high, a layer above its own"
  "relative include of its own folder|src/low/Low.cpp|#include \"./Low.h\"\n#include \"Low.h\"|"
  "upward angle-bracket include|src/low/Low.cpp|#include <high/High.h>|src/low/Low.cpp includes high/High.h from src/high, a layer above its own"
  "include of a lower layer not linked|src/base/Base.cpp|#include <low/Low.h>|src/base/Base.cpp includes low/Low.h from src/low, a layer above its own"
  "include of a lower layer reached|src/high/High.cpp|#include <base/Base.h>|"
  "system header in angle brackets|src/low/Low.cpp|#include <QString>\n#include <xcb/xcb.h>|"
)

function(write_tree root)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/src/CMakeLists.txt "add_subdirectory(base)\nadd_subdirectory(low)\nadd_subdirectory(high)\n")
  file(WRITE ${root}/src/base/CMakeLists.txt "framelark_library(framelark_base DEPS Qt6::Core)\n")
  file(WRITE ${root}/src/low/CMakeLists.txt "# Links the base only.\nframelark_library(framelark_low DEPS framelark_base)\n")
  file(WRITE ${root}/src/high/CMakeLists.txt "framelark_library(framelark_high DEPS framelark_low)\n")
  foreach(layer base low high)
    string(SUBSTRING ${layer} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${layer} 1 -1 rest)
    file(WRITE ${root}/src/${layer}/${first}${rest}.h "#pragma once\n")
    file(WRITE ${root}/src/${layer}/${first}${rest}.cpp "#include \"${layer}/${first}${rest}.h\"\n")
  endforeach()
  file(APPEND ${root}/src/low/Low.cpp "#include \"base/Base.h\"\n")
  file(APPEND ${root}/src/high/High.cpp "#include \"low/Low.h\"\n")
endfunction()

set(failures 0)
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 changed)
  list(GET fields 2 planted)
  list(GET fields 3 expected)
  string(REPLACE "\\n" "\n" planted "${planted}")

  set(root ${WORK}/tree)
  write_tree(${root})
  if(changed)
    file(APPEND ${root}/${changed} "${planted}\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # CMake wraps long messages; compare with the lines joined.
  string(REGEX REPLACE "[ \t]*\n[ \t]*" " " said "${out}")
  if(expected STREQUAL "")
    if(NOT status EQUAL 0 OR NOT said MATCHES "3 layers, every include and link pointing down")
      message(SEND_ERROR "${name}: the check should pass, but said:\n${out}")
      math(EXPR failures "${failures} + 1")
    endif()
  else()
    string(FIND "${said}" "${expected}" at)
    if(status EQUAL 0 OR at EQUAL -1)
      message(SEND_ERROR "${name}: the check should fail with \"${expected}\", but said (status ${status}):\n${out}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK}/tree)

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) of the layer check went wrong")
endif()
