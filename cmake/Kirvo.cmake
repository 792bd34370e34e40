# kirvo_subsystem(NAME [DEPS lib...])
# A subsystem is a static library of every .cpp (and .qrc) in src/NAME.
function(kirvo_subsystem name)
  cmake_parse_arguments(KS "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT _src)
    return()
  endif()
  add_library(kirvo_${name} STATIC ${_src})
  target_include_directories(kirvo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(kirvo_${name} PUBLIC Qt6::Core ${KS_DEPS})
  target_compile_options(kirvo_${name} PRIVATE -Wall -Wextra)
endfunction()

# kirvo_test_dir(NAME [DEPS lib...]): one test program of every .cpp in tests/NAME.
function(kirvo_test_dir name)
  cmake_parse_arguments(KT "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(test_${name} ${_src})
  target_link_libraries(test_${name} PRIVATE ${KT_DEPS} GTest::gtest GTest::gmock kirvo_testmain)
  target_compile_definitions(test_${name} PRIVATE KIRVO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
