# Unity builds: a target's sources compiled a batch at a time, each batch one file that includes them, so that the
# headers they share (the toolkit, GoogleTest, nlohmann/json, spdlog) are parsed once a batch instead of once a file.
# It halves the tree's compile time. The batch files include their sources by paths relative to themselves, so they
# are the same in every clone and a compiler cache shared by clones hits them without preprocessing.
#
# Precompiled headers do not pay on top of the batches with GCC 12: loading a PCH costs about half of parsing its
# headers (a PCH is 100 to 300 MB, mapped in page by page), and parsing is only a third of a batch, the rest being
# template instantiation and code generation. A PCH of exactly one batch's includes saved 4 to 7 % of that batch;
# one PCH of the outside headers (standard library, nlohmann/json, spdlog, SFML, GoogleTest) shared by every target
# over spdlog took 6 % off the tree's user time and added two thirds to its system time: 1 % more CPU in all.
#
# QM_UNITY=OFF compiles every source alone (a developer tracking down a clash, or a one-file rebuild).
# A source that must stay alone (one that defines what its neighbours must not see) sets the source property
# QM_UNITY_SKIP; one that includes X11's headers stays alone by itself.
option(QM_UNITY "Compile each target's sources in batches" ON)
set(QM_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")

# qm_unity(<target>): batches the target's sources; called for every target by qm_unity_tree.
function(qm_unity target)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(batched "")
    set(kept "")
    foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
        set(alone ON)
        if(path MATCHES "\\.cpp$" AND EXISTS ${path})
            get_source_file_property(alone ${path} DIRECTORY ${source_dir} QM_UNITY_SKIP)
            if(NOT alone)
                # X11's headers define None, Success, Bool and Status as macros: such a source compiles alone.
                file(STRINGS ${path} x11 REGEX "^#include <X11/" LIMIT_COUNT 1)
                if(x11)
                    set(alone ON)
                endif()
            endif()
        endif()
        if(alone)
            list(APPEND kept ${source})
        else()
            list(APPEND batched ${path})
        endif()
    endforeach()
    list(LENGTH batched count)
    if(count LESS 2)
        return()
    endif()
    list(SORT batched)
    set(dir ${binary_dir}/unity/${target})
    file(MAKE_DIRECTORY ${dir})
    set(unity_files "")
    set(index 0)
    set(number 0)
    set(text "")
    foreach(path IN LISTS batched)
        file(RELATIVE_PATH relative ${dir} ${path})
        string(APPEND text "#include \"${relative}\"\n")
        math(EXPR index "${index} + 1")
        math(EXPR left "${count} - ${index}")
        math(EXPR in_batch "${index} % ${QM_UNITY_BATCH}")
        if(in_batch EQUAL 0 OR left EQUAL 0)
            set(file ${dir}/unity_${number}.cpp)
            # Written only when it changes, so a new configure rebuilds nothing.
            set(old "")
            if(EXISTS ${file})
                file(READ ${file} old)
            endif()
            if(NOT old STREQUAL text)
                file(WRITE ${file} "${text}")
            endif()
            list(APPEND unity_files ${file})
            math(EXPR number "${number} + 1")
            set(text "")
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES SOURCES "${kept};${unity_files}")
endfunction()

# qm_unity_tree(<dir>): every target defined in <dir> and below.
function(qm_unity_tree dir)
    if(NOT QM_UNITY)
        return()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        qm_unity(${target})
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        qm_unity_tree(${subdir})
    endforeach()
endfunction()
