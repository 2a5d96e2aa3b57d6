# Included by CTest for one GoogleTest program (see qm_gtest): declares one test per suite, named
# "<prefix>.<Suite>", which runs the suite's cases in one process. A display test's process spends most of its time
# loading the GL driver and the game's pictures, which its cases then share. The list is read from the program
# (--gtest_list_tests) when the program, this file or the including one (its settings) is newer than the list kept
# beside it.
# In: QM_SUITES_PROGRAM, QM_SUITES_PREFIX, QM_SUITES_DIRECTORY, QM_SUITES_PROPERTIES (a property list),
# QM_SUITES_VARIABLE (set to the tests' names, for label files included after this one), QM_SUITES_FILE.
if(NOT EXISTS "${QM_SUITES_PROGRAM}")
    # Not built: one test that says so, as the build's failure already did.
    add_test("${QM_SUITES_PREFIX}.NOT_BUILT" "${QM_SUITES_PROGRAM}")
    set(${QM_SUITES_VARIABLE} "${QM_SUITES_PREFIX}.NOT_BUILT")
    return()
endif()

# QM_GTEST_PER_CASE in ctest's environment declares one test per case instead, "<prefix>.<Suite>.<Case>": the
# thread sanitizer's run takes it, whose table of a thread's held locks fills over the GL driver's lifetimes when
# one process opens the game many times.
set(per_case "$ENV{QM_GTEST_PER_CASE}")
if(per_case)
    set(QM_SUITES_FILE "${QM_SUITES_FILE}.cases")
endif()

if(NOT EXISTS "${QM_SUITES_FILE}" OR "${QM_SUITES_PROGRAM}" IS_NEWER_THAN "${QM_SUITES_FILE}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${QM_SUITES_FILE}"
   OR "${CMAKE_PARENT_LIST_FILE}" IS_NEWER_THAN "${QM_SUITES_FILE}")
    execute_process(COMMAND "${QM_SUITES_PROGRAM}" --gtest_list_tests
                    WORKING_DIRECTORY "${QM_SUITES_DIRECTORY}" TIMEOUT 60
                    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Listing the tests of ${QM_SUITES_PROGRAM} failed (${result}):\n${listing}\n${errors}")
    endif()
    # A case's parameter, printed after it, may hold list separators or brackets.
    string(REGEX REPLACE "[][;]" "_" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites "")
    set(suite "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
            set(suite "${CMAKE_MATCH_1}")
            set(declared FALSE)
        elseif(line MATCHES "^  ([A-Za-z_][A-Za-z0-9_/]*)" AND NOT suite STREQUAL "")
            # Taken before another MATCHES replaces it.
            set(case "${CMAKE_MATCH_1}")
            if(suite MATCHES "^DISABLED_")
                # A disabled suite declares nothing.
            elseif(per_case)
                if(NOT case MATCHES "^DISABLED_")
                    list(APPEND suites "${suite}.${case}")
                endif()
            elseif(NOT declared)
                # A suite is declared once one of its cases is seen.
                list(APPEND suites "${suite}")
                set(declared TRUE)
            endif()
        endif()
    endforeach()
    set(content "")
    set(names "")
    foreach(s IN LISTS suites)
        set(name "${QM_SUITES_PREFIX}.${s}")
        if(per_case)
            set(filter "${s}")
        else()
            set(filter "${s}.*")
        endif()
        string(APPEND content "add_test([==[${name}]==] [==[${QM_SUITES_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n")
        string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY "
                              "[==[${QM_SUITES_DIRECTORY}]==] ${QM_SUITES_PROPERTIES})\n")
        string(APPEND names " [==[${name}]==]")
    endforeach()
    string(APPEND content "set(${QM_SUITES_VARIABLE}${names})\n")
    file(WRITE "${QM_SUITES_FILE}" "${content}")
endif()
include("${QM_SUITES_FILE}")
