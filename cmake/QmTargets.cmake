include(GoogleTest)

# qm_library(NAME <target> DIR <tree> [LIBS ...] [EXCLUDE <file> ...])
# A static library of every .cpp under <tree>/src but the EXCLUDE files (paths relative to <tree>),
# with <tree>/include public.
function(qm_library)
    cmake_parse_arguments(ARG "" "NAME;DIR" "LIBS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/src/*.cpp)
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources ${ARG_DIR}/${excluded})
    endforeach()
    add_library(${ARG_NAME} STATIC ${sources})
    target_include_directories(${ARG_NAME} PUBLIC ${ARG_DIR}/include)
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LIBS})
endfunction()

# A test program is glue around the libraries it tests, and those keep the build type's optimisation: at -Og its
# batches compile in about two thirds of -O2's time. The sanitizer trees set their own level for every target.
function(qm_test_optimisation target)
    if(NOT QM_SANITIZE AND CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release|MinSizeRel)$")
        target_compile_options(${target} PRIVATE -Og)
    endif()
endfunction()

set(QM_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QmGtestSuites.cmake)

# qm_gtest(NAME <exe> DIR <folder> [FLAT] [PREFIX <p>] [WORKING_DIRECTORY <dir>] [LIBS ...] [LABELS ...]
#          [PROPERTIES ...])
# One test program of every .cpp under <folder> (directly in it with FLAT, so sub-folders can hold programs of their
# own); each GoogleTest suite becomes a CTest test named "<prefix>.<Suite>" (prefix defaults to the program name),
# which runs its cases in one process (one case alone: the program with --gtest_filter=<Suite>.<Case>). Tests run
# in the build folder unless WORKING_DIRECTORY names another.
function(qm_gtest)
    cmake_parse_arguments(ARG "FLAT" "NAME;DIR;PREFIX;WORKING_DIRECTORY" "LIBS;LABELS;PROPERTIES" ${ARGN})
    if(ARG_FLAT)
        file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
    else()
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
    endif()
    if(NOT sources)
        return()
    endif()
    if(NOT ARG_PREFIX)
        set(ARG_PREFIX ${ARG_NAME})
    endif()
    add_executable(${ARG_NAME} ${sources})
    qm_test_optimisation(${ARG_NAME})
    set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} build_paths GTest::gmock GTest::gtest_main)
    # Shared test support has one include root.
    target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    if(NOT ARG_WORKING_DIRECTORY)
        set(ARG_WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    endif()
    # One CTest test per suite, listed when CTest runs (cmake/QmGtestSuites.cmake).
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_suites_include.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT
         "set(QM_SUITES_PROGRAM [==[$<TARGET_FILE:${ARG_NAME}>]==])
set(QM_SUITES_PREFIX [==[${ARG_PREFIX}]==])
set(QM_SUITES_DIRECTORY [==[${ARG_WORKING_DIRECTORY}]==])
set(QM_SUITES_PROPERTIES [==[${ARG_PROPERTIES}]==])
set(QM_SUITES_VARIABLE [==[${ARG_NAME}_TESTS]==])
set(QM_SUITES_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_suites.cmake]==])
include([==[${QM_GTEST_SUITES_SCRIPT}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
    # The labels are set once the tests are known.
    if(ARG_LABELS)
        set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_labels.cmake)
        file(WRITE ${labels_file}
             "foreach(test IN LISTS ${ARG_NAME}_TESTS)\n"
             "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${ARG_LABELS}\")\n"
             "endforeach()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
    endif()
endfunction()

# qm_xvfb_gtest(NAME <exe> TEST <name> SCREEN <WxHxD> SOURCES ... [LIBS ...] [LABELS ...] [PROPERTIES ...])
# One GoogleTest program run as the single CTest test <name> under an Xvfb screen of its own, so that no
# other program's window shares its pointer, its keyboard or its pixels.
function(qm_xvfb_gtest)
    cmake_parse_arguments(ARG "" "NAME;TEST;SCREEN" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    qm_test_optimisation(${ARG_NAME})
    set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} build_paths GTest::gtest_main)
    # Shared test support has one include root.
    target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    add_test(NAME ${ARG_TEST}
             COMMAND xvfb-run -a -s "-screen 0 ${ARG_SCREEN} -noreset" $<TARGET_FILE:${ARG_NAME}>)
    set_tests_properties(${ARG_TEST} PROPERTIES LABELS "${ARG_LABELS}" ${ARG_PROPERTIES})
endfunction()
