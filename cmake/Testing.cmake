# In a sanitizer build LeakSanitizer passes over the leaks of the system's libraries that
# tests/leak-suppressions.txt lists, in every test and in the programs the tests run.
set(imagesaver_test_properties ENVIRONMENT QT_QPA_PLATFORM=offscreen)
if(IMAGESAVER_SANITIZE)
  list(APPEND imagesaver_test_properties ENVIRONMENT_MODIFICATION
    "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/tests/leak-suppressions.txt:print_suppressions=0")
endif()

# How many times longer than in a plain build the tests may take: under the sanitizers the
# programs start, draw and end several times slower (a full-screen run ends 1.1 to 1.4 s after
# its key press under AddressSanitizer, against 0.1 s, on a machine loaded with two builds). The
# end-to-end tests stretch their waits by it, and CTest the time a test may run.
if(IMAGESAVER_SANITIZE OR IMAGESAVER_TSAN)
  set(IMAGESAVER_TEST_TIME_FACTOR 3)
else()
  set(IMAGESAVER_TEST_TIME_FACTOR 1)
endif()
math(EXPR imagesaver_test_timeout "300 * ${IMAGESAVER_TEST_TIME_FACTOR}")
list(APPEND imagesaver_test_properties TIMEOUT ${imagesaver_test_timeout})

# Listing a test program's cases runs it once while building. A Windows program runs under Wine,
# whose first start in a prefix takes half a minute on a quiet machine and more on a loaded one.
if(CMAKE_CROSSCOMPILING)
  set(imagesaver_discovery_timeout 300)
else()
  set(imagesaver_discovery_timeout 60)
endif()

# imagesaver_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest program per unit; its cases are registered with CTest one by one.
function(imagesaver_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ${imagesaver_test_properties}
    DISCOVERY_TIMEOUT ${imagesaver_discovery_timeout})
endfunction()
