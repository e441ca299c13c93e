# Build helpers shared by every folder.
#
# One library per folder of src/, its sources picked up from the folder itself,
# so adding a file needs no edit here. Dependencies are named explicitly and
# must only point to lower layers.

function(framelark_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(FRAMELARK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(FRAMELARK_SANITIZE)
    # The instrumentation changes what g++ inlines, and its guess that a
    # value may be read before it is set then fires on variants copied whole
    # (a selection made with its default mode). The plain build keeps the
    # warning; the sanitized one would only stop on the guess.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# framelark_beside_text_engines(<target>): a program that runs from the build
# and may read text finds the text engines module where every program looks
# first, beside itself. Programs of one folder link in parallel and share the
# link: each makes its own under a name of its own and renames it into place,
# which replaces the link in one step whoever comes first.
function(framelark_beside_text_engines target)
  add_dependencies(${target} framelark_text_engines)
  set(link $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_NAME:framelark_text_engines>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:framelark_text_engines> ${link}.${target}
    COMMAND ${CMAKE_COMMAND} -E rename ${link}.${target} ${link}
    VERBATIM)
endfunction()

# framelark_library(<name> [DEPS <targets>...])
function(framelark_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    framelark_warnings(${name})
  else()
    # A folder with headers only (or none yet).
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The same work runs several times slower under the sanitizers (a text
# reading takes half a minute there, the editor's guessing attacks over ten
# minutes on a busy machine). Every bound a test sets on a wait (waitUntil,
# tests/support/TestSupport.h) stretches by FRAMELARK_TEST_TIME_SCALE there;
# the programs a test starts inherit it. ctest's bound on a whole program
# stretches twice as far: the long programs (the scrolling corpus, the
# guessing attacks) are hours of one core's work there, which a machine busy
# with other work spreads over more than an hour; the bound is only there to
# end a program that hangs.
if(FRAMELARK_SANITIZE)
  set(FRAMELARK_TEST_TIME_SCALE 4)
  set(FRAMELARK_TEST_PROGRAM_TIME_SCALE 8)
  # Reports with the stack that led there.
  set(FRAMELARK_TEST_ENVIRONMENT
    "FRAMELARK_TEST_TIME_SCALE=${FRAMELARK_TEST_TIME_SCALE};UBSAN_OPTIONS=print_stacktrace=1;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=print_suppressions=0:suppressions=${PROJECT_SOURCE_DIR}/tests/support/leak-suppressions.txt")
else()
  set(FRAMELARK_TEST_TIME_SCALE 1)
  set(FRAMELARK_TEST_PROGRAM_TIME_SCALE 1)
  set(FRAMELARK_TEST_ENVIRONMENT "")
endif()

# framelark_test(<folder> LIBS <targets>... [DISPLAY] [TWO_SCREENS] [SCREEN WxHxD] [TIMEOUT s])
#
# One test program per folder of tests/. It always runs through
# tests/support/run-isolated: a fresh HOME and XDG folders and a private
# D-Bus session; with DISPLAY it also gets its own Xvfb, otherwise the
# offscreen platform. TWO_SCREENS runs it on an Xorg dummy display with two
# monitors of different sizes (see run-isolated).
function(framelark_test folder)
  cmake_parse_arguments(ARG "DISPLAY;TWO_SCREENS" "SCREEN;TIMEOUT" "LIBS" ${ARGN})
  string(REPLACE "/" "_" flat ${folder})
  set(name framelark_${flat}_tests)
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} framelark_fakes framelark_testsupport)
  framelark_warnings(${name})
  framelark_beside_text_engines(${name})
  set(runner ${PROJECT_SOURCE_DIR}/tests/support/run-isolated)
  set(mode --offscreen)
  if(ARG_DISPLAY)
    set(mode --display)
  endif()
  if(ARG_TWO_SCREENS)
    set(mode --two-screens)
  endif()
  if(NOT ARG_SCREEN)
    set(ARG_SCREEN 1920x1080x24)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${FRAMELARK_TEST_PROGRAM_TIME_SCALE}")
  add_test(NAME ${flat} COMMAND ${runner} ${mode} --screen ${ARG_SCREEN} -- $<TARGET_FILE:${name}>)
  set_tests_properties(${flat} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS ${flat})
  if(FRAMELARK_TEST_ENVIRONMENT)
    set_tests_properties(${flat} PROPERTIES ENVIRONMENT "${FRAMELARK_TEST_ENVIRONMENT}")
  endif()
endfunction()

# framelark_bench(<name> LIBS <targets>...) for bench/<name>.cpp
function(framelark_bench name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(framelark_bench_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(framelark_bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  framelark_warnings(framelark_bench_${name})
  framelark_beside_text_engines(framelark_bench_${name})
endfunction()

# framelark_install_made_folders(<folder>...)
#
# Lists in the install manifest, before the files of the install() rules that
# follow it, each of the folders (relative to the prefix) and their parents
# that do not exist yet: removing what the manifest lists, each path after
# the longer ones it begins (`sort -r`), then also removes the folders the
# install made, and only those.
function(framelark_install_made_folders)
  install(CODE "
    foreach(folder ${ARGN})
      set(made)
      set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${folder}\")
      # Install scripts run without the project's policies: no IN_LIST here.
      while(1)
        list(FIND CMAKE_INSTALL_MANIFEST_FILES \"\${path}\" listed)
        if(EXISTS \"\${path}\" OR NOT listed EQUAL -1)
          break()
        endif()
        list(PREPEND made \"\${path}\")
        get_filename_component(path \"\${path}\" DIRECTORY)
      endwhile()
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \${made})
    endforeach()
  ")
endfunction()
