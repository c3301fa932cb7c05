# One library per folder: every .cpp/.c under it is a source.
#   zq_library(<name> [INLINE_WITHIN] [DEPS <public deps>...] [PRIVATE_DEPS <deps>...])
# INLINE_WITHIN: the library is linked statically and never interposed, so calls within its
# files may inline (position-independent code otherwise keeps every one of them as a call).
function(zq_library name)
  cmake_parse_arguments(Z "INLINE_WITHIN" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${Z_DEPS} PRIVATE ${Z_PRIVATE_DEPS})
  if(Z_INLINE_WITHIN)
    target_compile_options(${name} PRIVATE -fno-semantic-interposition)
  endif()
endfunction()

# One GoogleTest program per tests/ folder: every .cpp under it is a source.
#   zq_tests(<name> DEPS <libs>...)
# Tests run with the folder tests/data as their ZQ_TEST_DATA.
function(zq_tests name)
  cmake_parse_arguments(Z "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${Z_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ZQ_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  # The tests' own files, heavy with gtest's templates, build a third faster at -O1; the engine
  # they drive keeps its optimisation.
  target_compile_options(${name} PRIVATE -O1)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "ZQ_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()

# A Google Benchmark program, built but not run by the tests.
#   zq_bench(<name> SOURCES <files>... DEPS <libs>...)
function(zq_bench name)
  cmake_parse_arguments(Z "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE ${Z_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
