# Each folder of src/ is one static library. Sources are found by glob, so adding
# a class means adding its .h/.cpp pair and nothing else. Which Qt modules and
# which other modules a library may use is stated here, so a wrong include fails
# the build rather than a review.

set(OVRIN_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# Precompiled Qt and standard headers: one set for the headless layers, one for
# the interface layers, each with the test headers on top for the tests.
option(OVRIN_PRECOMPILED_HEADERS "Precompile the common Qt and standard headers" ON)
set(OVRIN_PCH_HEADLESS ${CMAKE_SOURCE_DIR}/cmake/pch/Headless.h)
set(OVRIN_PCH_INTERFACE ${CMAKE_SOURCE_DIR}/cmake/pch/Interface.h)
set(OVRIN_PCH_TEST ${CMAKE_SOURCE_DIR}/cmake/pch/Test.h)
function(ovrin_precompile target)
  if(OVRIN_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# The names of Qt Widgets' own headers (lower case, as "qwidget.h" and
# "qwidget"), less those that Qt Core or Gui also ship. A headless library may
# include none of them.
set(OVRIN_WIDGETS_HEADERS_FILE ${CMAKE_BINARY_DIR}/include-check/widgets-headers.txt)
function(ovrin_qt_include_dir module out)
  get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
  set(found "")
  foreach(dir IN LISTS dirs)
    if(dir MATCHES "/Qt${module}$" AND IS_DIRECTORY "${dir}")
      set(found "${dir}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(ovrin_collect_widgets_headers)
  ovrin_qt_include_dir(Widgets widgets_dir)
  ovrin_qt_include_dir(Core core_dir)
  ovrin_qt_include_dir(Gui gui_dir)
  if(NOT widgets_dir OR NOT core_dir OR NOT gui_dir)
    message(FATAL_ERROR "Qt's include folders were not found; the headless include check needs them")
  endif()
  file(GLOB names RELATIVE ${widgets_dir} ${widgets_dir}/*)
  file(GLOB core_names RELATIVE ${core_dir} ${core_dir}/*)
  file(GLOB gui_names RELATIVE ${gui_dir} ${gui_dir}/*)
  string(TOLOWER "${names}" names)
  string(TOLOWER "${core_names};${gui_names}" others)
  list(REMOVE_DUPLICATES names)
  list(REMOVE_ITEM names ${others})
  list(JOIN names "\n" text)
  file(WRITE ${OVRIN_WIDGETS_HEADERS_FILE} "${text}\n")
endfunction()
ovrin_collect_widgets_headers()

# A headless library is checked before it compiles: a source that includes a
# Widgets or interface header, by any spelling, fails the build.
function(ovrin_check_headless name sources)
  set(list_file ${CMAKE_BINARY_DIR}/include-check/${name}-sources.txt)
  list(JOIN sources "\n" text)
  file(WRITE ${list_file}.in "${text}\n")
  configure_file(${list_file}.in ${list_file} COPYONLY)
  set(stamp ${CMAKE_BINARY_DIR}/include-check/${name}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=${name} -DSOURCES_FILE=${list_file}
            -DWIDGETS_HEADERS_FILE=${OVRIN_WIDGETS_HEADERS_FILE}
            -DSOURCE_ROOT=${CMAKE_SOURCE_DIR}/src -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckHeadlessIncludes.cmake
    DEPENDS ${sources} ${list_file} ${CMAKE_SOURCE_DIR}/cmake/CheckHeadlessIncludes.cmake
    COMMENT "Checking that ${name} includes no interface header"
    VERBATIM)
  add_custom_target(${name}_include_check DEPENDS ${stamp})
  add_dependencies(${name} ${name}_include_check)
endfunction()

function(ovrin_module name dir)
  cmake_parse_arguments(M "HEADLESS" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/src/${dir}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources})
    if(M_HEADLESS)
      ovrin_check_headless(${name} "${sources}")
      ovrin_precompile(${name} ${OVRIN_PCH_HEADLESS})
    else()
      ovrin_precompile(${name} ${OVRIN_PCH_INTERFACE})
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${OVRIN_WARNINGS})
    target_compile_definitions(${name} PUBLIC ${OVRIN_BUILD_DEFINITIONS})
    target_link_libraries(${name} PUBLIC ${M_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${M_LINK})
  endif()
endfunction()

# Every file tests/**/tst_*.cpp is one test executable, named after the file.
# Tests of the headless folders link only the headless libraries, so they run
# without Qt Widgets and without a QApplication.
set(OVRIN_HEADLESS_TEST_DIRS Platform Engine/Comm Engine/AVEditor Engine/AVEditor/Media
    Engine/AVEditor/Export Utils Model Timeline/Project Tools)
# Tests in those folders that still draw into a widget (none: keep it so).
set(OVRIN_INTERFACE_TESTS)
function(ovrin_tests)
  # Each group of tests shares one precompiled header, built once by a small
  # donor library with the same flags.
  set(pch_source ${CMAKE_BINARY_DIR}/pch/TestPchDonor.cpp)
  file(WRITE ${pch_source}.in "// Builds the precompiled header the tests share.\n")
  configure_file(${pch_source}.in ${pch_source} COPYONLY)
  add_library(ovrin_test_pch_headless STATIC ${pch_source})
  target_link_libraries(ovrin_test_pch_headless PRIVATE ovrin_test_support ovrin_headless Qt6::Test)
  target_compile_options(ovrin_test_pch_headless PRIVATE ${OVRIN_WARNINGS})
  ovrin_precompile(ovrin_test_pch_headless ${OVRIN_PCH_HEADLESS} ${OVRIN_PCH_TEST})
  add_library(ovrin_test_pch_interface STATIC ${pch_source})
  target_link_libraries(ovrin_test_pch_interface PRIVATE ovrin_test_support ovrin_core Qt6::Test)
  target_compile_options(ovrin_test_pch_interface PRIVATE ${OVRIN_WARNINGS})
  ovrin_precompile(ovrin_test_pch_interface ${OVRIN_PCH_INTERFACE} ${OVRIN_PCH_TEST})

  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    get_filename_component(dir ${src} DIRECTORY)
    file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR}/tests ${dir})
    add_executable(${name} ${src})
    target_compile_options(${name} PRIVATE ${OVRIN_WARNINGS})
    if(dir IN_LIST OVRIN_HEADLESS_TEST_DIRS AND NOT name IN_LIST OVRIN_INTERFACE_TESTS)
      target_link_libraries(${name} PRIVATE ovrin_test_support ovrin_headless Qt6::Test)
      set(pch_donor ovrin_test_pch_headless)
    else()
      target_link_libraries(${name} PRIVATE ovrin_test_support ovrin_core Qt6::Test)
      set(pch_donor ovrin_test_pch_interface)
    endif()
    if(OVRIN_PRECOMPILED_HEADERS)
      target_precompile_headers(${name} REUSE_FROM ${pch_donor})
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_AUDIO_BACKEND=none;OVRIN_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
      TIMEOUT 300)
  endforeach()
endfunction()
