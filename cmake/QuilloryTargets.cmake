# Shared compile settings for every project target.

function(quillory_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# Qt targets get the strictness defines so that implicit conversions from
# char* and the legacy keywords never creep in.
function(quillory_qt_strict target)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_FOREACH)
endfunction()

if(QUILLORY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds a GoogleTest executable and registers its tests with CTest.
#   quillory_add_test(NAME name SOURCES ... LIBS ... [GUI])
# GUI tests run on Qt's offscreen platform so that they need no display.
function(quillory_add_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  quillory_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(QUILLORY_SANITIZE)
    # Test code runs once per case: compiled unoptimised it builds in half the
    # time, while the libraries it calls keep their optimisation.
    target_compile_options(${T_NAME} PRIVATE -O0)
  endif()
  if(TARGET quillory_test_pch)
    # Qt makes the programs that link it position independent; all test
    # programs are, so that they can share one precompiled header.
    set_target_properties(${T_NAME} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_precompile_headers(${T_NAME} REUSE_FROM quillory_test_pch)
  endif()
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE QUILLORY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set(env "QT_QPA_PLATFORM=offscreen")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

# Adds a Google Benchmark program (built in every configuration, run by hand
# from the release build).
function(quillory_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  quillory_warnings(${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${B_NAME} PRIVATE QUILLORY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
