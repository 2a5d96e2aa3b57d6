// Linked into every program of a sanitizer build: libraries are never unloaded. The GL driver, loaded and
// unloaded with each display, otherwise leaves blocks that only its own globals referenced, and its frames
// in any report turn into "<unknown module>". Everything stays loaded until the process ends anyway.
extern "C" int dlclose(void*) {
    return 0;
}

// Named on the link line, so that the linker takes this object although the runtime defines dlclose.
extern "C" const int qm_keep_libraries_loaded = 1;
