# Helpers that let each subsystem folder grow without editing the top-level
# CMakeLists: sources are collected per folder, tests are found per file.

set(SARVINEL_UI_TEST_FOLDERS app workbench mainbox card rail ui)

# Collects the .cpp files below src/<folder> for each folder.
# EXCLUDE_VIEWS leaves out any views/ sub-folder (those belong to the UI library).
function(sarvinel_collect_sources out)
  cmake_parse_arguments(ARG "EXCLUDE_VIEWS" "" "FOLDERS" ${ARGN})
  set(result)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
    if(ARG_EXCLUDE_VIEWS)
      list(FILTER found EXCLUDE REGEX "/views/")
    endif()
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Collects the .cpp files of views/ sub-folders of the given core folders.
function(sarvinel_collect_view_sources out)
  cmake_parse_arguments(ARG "" "" "FOLDERS" ${ARGN})
  set(result)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/src/${folder}/views/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/views/*.h)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Compiles a target's .cpp files in unity batches of at most `size` files of
# one folder each. Batches stay within a folder so that a file added to one
# folder regroups only that folder's batches. Files with compile options of
# their own stay separate (CMake leaves them out of batches).
function(sarvinel_unity_batches_by_folder target size)
  get_target_property(sources ${target} SOURCES)
  set(folders)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(folder ${source} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
      list(APPEND folders ${folder})
    endif()
    math(EXPR batch "${count_${key}} / ${size}")
    math(EXPR count_${key} "${count_${key}} + 1")
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${folder})
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${relative}/${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# Registers one QtTest executable with CTest: a timeout, a label (core/ui),
# the offscreen platform so widget tests need no display, and a home folder
# of its own in the build tree. Settings and other standard paths (also
# their test mode, which lives under the home folder) are then never shared
# by tests running at once, in this build or in another checkout.
function(sarvinel_add_qt_test name source label)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(label STREQUAL "ui")
    target_link_libraries(${name} PRIVATE sarvinel_ui Qt6::Test sarvinel_warnings)
  else()
    target_link_libraries(${name} PRIVATE sarvinel_core Qt6::Test sarvinel_warnings)
  endif()
  target_compile_definitions(${name} PRIVATE
    SARVINEL_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  add_test(NAME ${name} COMMAND ${name})
  set(home ${CMAKE_BINARY_DIR}/test-homes/${name})
  file(MAKE_DIRECTORY ${home})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 300
    LABELS ${label}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache")
endfunction()

# Every tests/<folder>/tst_*.cpp becomes one test executable named
# tst_<folder>_<file>. Tests of UI folders and of views/ link the UI library.
function(sarvinel_add_tests_from root)
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${root}/*/tst_*.cpp)
  foreach(source IN LISTS test_sources)
    file(RELATIVE_PATH relative ${root} ${source})
    string(REGEX MATCH "^[^/]+" folder "${relative}")
    get_filename_component(stem ${source} NAME_WE)
    string(REGEX REPLACE "^tst_" "" stem "${stem}")
    set(label core)
    if(folder IN_LIST SARVINEL_UI_TEST_FOLDERS OR relative MATCHES "/views/")
      set(label ui)
    endif()
    sarvinel_add_qt_test(tst_${folder}_${stem} ${source} ${label})
  endforeach()
endfunction()
