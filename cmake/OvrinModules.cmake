# Each folder of src/ is one static library. Sources are found by glob, so adding
# a class means adding its .h/.cpp pair and nothing else. Which Qt modules and
# which other modules a library may use is stated here, so a wrong include fails
# the build rather than a review.

set(OVRIN_WARNINGS -Wall -Wextra -Wno-unused-parameter)

function(ovrin_module name dir)
  cmake_parse_arguments(M "" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/src/${dir}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources})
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
function(ovrin_tests)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_compile_options(${name} PRIVATE ${OVRIN_WARNINGS})
    target_link_libraries(${name} PRIVATE ovrin_test_support ovrin_core Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_AUDIO_BACKEND=none;OVRIN_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
      TIMEOUT 300)
  endforeach()
endfunction()
