# QM_SANITIZE: sanitizers for every target of the tree, as -fsanitize takes them ("address,undefined",
# "thread"). Empty in the normal build. Outside libraries stay uninstrumented.
set(QM_SANITIZE "" CACHE STRING "Sanitizers for the whole tree (-fsanitize list), empty for none")
if(QM_SANITIZE)
    # Any report fails the program that made it, so a test cannot pass over one.
    add_compile_options(-fsanitize=${QM_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${QM_SANITIZE})
    # The tree is compiled anew for each sanitizer: -O1 keeps that short, and with the line tables every target has
    # the reports still name each frame's file and line.
    add_compile_options(-O1)
    # Every program takes the dlclose that keeps libraries loaded (see the source).
    add_library(qm_keep_libraries_loaded STATIC ${CMAKE_SOURCE_DIR}/tests/sanitizers/KeepLibrariesLoaded.cpp)
    # The runtime defines dlclose too and is read first: the anchor pulls our object in all the same. The
    # symbol is exported, so that libraries loaded later (the GL driver's loader) bind to ours.
    add_link_options(-Wl,--undefined=qm_keep_libraries_loaded -Wl,--export-dynamic-symbol=dlclose)
    link_libraries(qm_keep_libraries_loaded)
endif()
