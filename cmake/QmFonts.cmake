# qm_package_file(<package> <file name> <out var>)
# Finds a file in a Debian package's file list, so no install path is typed anywhere.
function(qm_package_file package file_name out_var)
    execute_process(COMMAND dpkg -L ${package} OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_QUIET)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "Debian package '${package}' is not installed: install it (scripts/setup)")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
        get_filename_component(name "${line}" NAME)
        if(name STREQUAL file_name AND NOT IS_DIRECTORY "${line}")
            set(${out_var} "${line}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "'${file_name}' not found in Debian package '${package}': reinstall '${package}'")
endfunction()

# The text font of the run folder, the GUI demo, the GUI tests and benchmarks.
qm_package_file(fonts-dejavu-core DejaVuSans.ttf QM_FONT_DEJAVU)
# The fallback fonts for the characters DejaVu lacks: CJK, and monochrome emoji and symbols.
qm_package_file(fonts-droid-fallback DroidSansFallback.ttf QM_FONT_CJK)
qm_package_file(fonts-symbola Symbola_hint.ttf QM_FONT_SYMBOLS)
