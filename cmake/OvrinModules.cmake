# Each folder of src/ is one static library. Sources are found by glob, so adding
# a class means adding its .h/.cpp pair and nothing else. Which Qt modules and
# which other modules a library may use is stated here, so a wrong include fails
# the build rather than a review.

set(OVRIN_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# In a batch every source is an included file, and GCC then warns about each
# class of a source that holds a type of the source's anonymous namespace.
if(OVRIN_UNITY_BUILD)
  list(APPEND OVRIN_WARNINGS -Wno-subobject-linkage)
endif()

# Precompiled Qt and standard headers: one header for the headless libraries
# and one for the interface libraries (OVRIN_PRECOMPILED_HEADERS), and a pair
# of their own for the test programs, built at the tests' flags with Qt Test
# on top (OVRIN_TEST_PRECOMPILED_HEADERS). Each is built once by a small donor
# library and reused by every target of its set.
#
# GCC's precompiled header differs from one build folder to the next, and
# ccache hashes it into every file that uses it, which would keep every file
# out of the cache of another work tree. So each header is named by the
# include path (its generated wrapper is the same everywhere), and a ".sum"
# file beside it, which ccache hashes in its place (CCACHE_PCH_EXTSUM), holds
# a digest of what the header is made from: the compiler, the flags, the
# headers' texts and the Qt headers' names and sizes.
set(OVRIN_PCH_FOLDER ${CMAKE_SOURCE_DIR}/cmake/pch)
set(OVRIN_PCH_DONOR_SOURCE ${CMAKE_BINARY_DIR}/pch/PchDonor.cpp)
file(WRITE ${OVRIN_PCH_DONOR_SOURCE}.in "// Builds a precompiled header that other targets reuse.\n")
configure_file(${OVRIN_PCH_DONOR_SOURCE}.in ${OVRIN_PCH_DONOR_SOURCE} COPYONLY)

# What every precompiled header is made from besides its own headers.
function(ovrin_pch_common_digest out)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} --version OUTPUT_VARIABLE compiler ERROR_QUIET)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  set(text "${compiler}|${CMAKE_CXX_FLAGS}|${CMAKE_CXX_FLAGS_${config}}|${CMAKE_CXX_STANDARD}|${OVRIN_WARNINGS}|${Qt6_VERSION}")
  foreach(module Core Gui Widgets Test)
    get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS dirs)
      file(GLOB headers ${dir}/*)
      foreach(header IN LISTS headers)
        if(NOT IS_DIRECTORY ${header})
          file(SIZE ${header} size)
          get_filename_component(name ${header} NAME)
          string(APPEND text "|${name}:${size}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  string(SHA256 digest "${text}")
  set(${out} ${digest} PARENT_SCOPE)
endfunction()
if(OVRIN_PRECOMPILED_HEADERS OR OVRIN_TEST_PRECOMPILED_HEADERS)
  ovrin_pch_common_digest(OVRIN_PCH_COMMON_DIGEST)
endif()

# ovrin_pch_donor(NAME HEADERS... LINK libraries... [FLAGS options...]): a
# library that builds the precompiled header of HEADERS (names in cmake/pch)
# with the flags of the targets that reuse it (FLAGS: those they add).
function(ovrin_pch_donor name)
  cmake_parse_arguments(D "" "" "HEADERS;LINK;FLAGS" ${ARGN})
  add_library(${name} STATIC ${OVRIN_PCH_DONOR_SOURCE})
  target_link_libraries(${name} PRIVATE ${D_LINK})
  target_compile_options(${name} PRIVATE ${OVRIN_WARNINGS} ${D_FLAGS})
  target_include_directories(${name} PUBLIC ${OVRIN_PCH_FOLDER} ${CMAKE_SOURCE_DIR}/src)
  set(headers "")
  set(text "${OVRIN_PCH_COMMON_DIGEST}|${D_LINK}|${D_FLAGS}")
  foreach(header IN LISTS D_HEADERS)
    list(APPEND headers "<${header}>")
  endforeach()
  # The headers include one another, so each digest takes them all.
  file(GLOB pch_headers ${OVRIN_PCH_FOLDER}/*.h)
  list(SORT pch_headers)
  foreach(header IN LISTS pch_headers)
    file(READ ${header} content)
    get_filename_component(header_name ${header} NAME)
    string(APPEND text "|${header_name}:${content}")
  endforeach()
  target_precompile_headers(${name} PRIVATE ${headers})
  string(SHA256 digest "${text}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.dir/cmake_pch.hxx.gch.sum "${digest}\n")
endfunction()

# Makes target reuse the precompiled header of donor.
function(ovrin_reuse_pch target donor)
  if(OVRIN_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${donor})
    target_include_directories(${target} PRIVATE ${OVRIN_PCH_FOLDER})
  endif()
endfunction()

if(OVRIN_PRECOMPILED_HEADERS)
  ovrin_pch_donor(ovrin_pch_headless HEADERS Headless.h LINK Qt6::Core Qt6::Gui)
  ovrin_pch_donor(ovrin_pch_interface HEADERS Interface.h LINK Qt6::Core Qt6::Gui Qt6::Widgets)
endif()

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

# ovrin_batched_sources(TARGET FILES...): adds FILES to TARGET; with
# OVRIN_UNITY_BUILD its .cpp files are compiled in batches of
# OVRIN_LIBRARY_BATCH_SIZE (OVRIN_TEST_BATCH_SIZE for a test program,
# whose caller sets ovrin_batch_size). A batch is a generated source that includes its
# files by their path below the source folder (CMake's own unity files name
# them by absolute paths, which would keep a second work tree out of the
# cache). The files stay in the target, not compiled themselves, so Qt's moc
# still reads them.
function(ovrin_batched_sources target)
  set(files ${ARGN})
  if(NOT OVRIN_UNITY_BUILD)
    target_sources(${target} PRIVATE ${files})
    return()
  endif()
  set(cpp ${files})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  list(SORT cpp)
  set_source_files_properties(${cpp} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${files})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  set(folder ${CMAKE_BINARY_DIR}/unity/${target})
  set(size ${OVRIN_LIBRARY_BATCH_SIZE})
  if(DEFINED ovrin_batch_size)
    set(size ${ovrin_batch_size})
  endif()
  set(batch 0)
  set(count 0)
  set(text "")
  set(batches "")
  list(LENGTH cpp total)
  set(index 0)
  foreach(file IN LISTS cpp)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${file})
    string(APPEND text "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR index "${index} + 1")
    if(count EQUAL size OR index EQUAL total)
      set(source ${folder}/${target}_${batch}.cpp)
      file(WRITE ${source}.in "// Generated: one compile call for these sources.\n${text}")
      configure_file(${source}.in ${source} COPYONLY)
      list(APPEND batches ${source})
      math(EXPR batch "${batch} + 1")
      set(count 0)
      set(text "")
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${batches})
endfunction()

function(ovrin_module name dir)
  cmake_parse_arguments(M "HEADLESS" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/src/${dir}/*.h)
  if(sources)
    add_library(${name} STATIC)
    ovrin_batched_sources(${name} ${sources})
    if(M_HEADLESS)
      ovrin_check_headless(${name} "${sources}")
      ovrin_reuse_pch(${name} ovrin_pch_headless)
    else()
      ovrin_reuse_pch(${name} ovrin_pch_interface)
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${OVRIN_WARNINGS})
    target_link_libraries(${name} PUBLIC ${M_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${M_LINK})
  endif()
endfunction()

# The tests of each folder of tests/ are one program (tests/Platform: the
# program tst_Platform; tests/Engine/AVEditor/Media: tst_Engine_AVEditor_Media),
# and every file tst_*.cpp in it is a CTest entry of its own, named after the
# file, that runs the program with the file's name as its first argument
# (TestSupport/TestRegistry.h). So a test is still selected, run in a process
# of its own and reported by its name, while 17 programs are linked instead of
# one for each file. Tests of the headless folders link only the headless
# libraries, so they run without Qt Widgets and without a QApplication.
set(OVRIN_HEADLESS_TEST_DIRS Platform Engine/Comm Engine/AVEditor Engine/AVEditor/Media
    Engine/AVEditor/Export Utils Model Project Tools)
# The test programs need line tables for a failure's stack, not the variables
# of every frame: a fraction of the debug information to write and link.
# Their own code is not optimised (-O0 after the build type's -O2): it calls
# the libraries, which are, and the optimiser was most of its compile time.
set(OVRIN_TEST_COMPILE_FLAGS $<$<CONFIG:Debug,RelWithDebInfo>:-g1> $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O0>)
# Their precompiled headers (OVRIN_TEST_PRECOMPILED_HEADERS) are a pair of
# their own, built at these flags: at -O0 most of a test batch is the parse
# of the Qt, Qt Test and standard headers. Each donor links what its test
# programs link, so it is compiled with their Qt module macros, which Qt
# Test's headers read (QT_NETWORK_LIB, QT_WIDGETS_LIB).
if(OVRIN_TEST_PRECOMPILED_HEADERS)
  ovrin_pch_donor(ovrin_pch_headless_tests HEADERS HeadlessTests.h
    LINK ovrin_headless Qt6::Test FLAGS ${OVRIN_TEST_COMPILE_FLAGS})
  ovrin_pch_donor(ovrin_pch_interface_tests HEADERS InterfaceTests.h
    LINK ovrin_core Qt6::Test FLAGS ${OVRIN_TEST_COMPILE_FLAGS})
endif()
# Makes a target compiled at the tests' flags reuse the precompiled header of
# donor (ovrin_pch_headless_tests or ovrin_pch_interface_tests).
function(ovrin_reuse_test_pch target donor)
  if(OVRIN_TEST_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${donor})
    target_include_directories(${target} PRIVATE ${OVRIN_PCH_FOLDER})
  endif()
endfunction()
function(ovrin_tests)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/tst_*.cpp)
  set(dirs "")
  foreach(src ${tests})
    get_filename_component(dir ${src} DIRECTORY)
    file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR}/tests ${dir})
    list(APPEND dirs ${dir})
    string(MAKE_C_IDENTIFIER "${dir}" key)
    list(APPEND sources_${key} ${src})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(ovrin_batch_size ${OVRIN_TEST_BATCH_SIZE})
  foreach(dir ${dirs})
    string(MAKE_C_IDENTIFIER "${dir}" key)
    set(program tst_${key})
    add_executable(${program})
    ovrin_batched_sources(${program} ${sources_${key}})
    target_compile_options(${program} PRIVATE ${OVRIN_WARNINGS} ${OVRIN_TEST_COMPILE_FLAGS})
    if(dir IN_LIST OVRIN_HEADLESS_TEST_DIRS)
      target_link_libraries(${program} PRIVATE ovrin_test_support ovrin_headless Qt6::Test)
      set(pch_donor ovrin_pch_headless_tests)
    else()
      target_link_libraries(${program} PRIVATE ovrin_test_support ovrin_core Qt6::Test)
      set(pch_donor ovrin_pch_interface_tests)
    endif()
    ovrin_reuse_test_pch(${program} ${pch_donor})
    foreach(src ${sources_${key}})
      get_filename_component(name ${src} NAME_WE)
      add_test(NAME ${name} COMMAND ${program} ${name})
      set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_AUDIO_BACKEND=none;OVRIN_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
        TIMEOUT 300)
    endforeach()
  endforeach()
endfunction()
