# In a sanitizer build LeakSanitizer passes over the leaks of the system's libraries that
# tests/leak-suppressions.txt lists, in every test and in the programs the tests run.
set(imagesaver_test_properties ENVIRONMENT QT_QPA_PLATFORM=offscreen)
if(IMAGESAVER_SANITIZE)
  list(APPEND imagesaver_test_properties ENVIRONMENT_MODIFICATION
    "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/tests/leak-suppressions.txt:print_suppressions=0")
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
    DISCOVERY_TIMEOUT 60)
endfunction()
