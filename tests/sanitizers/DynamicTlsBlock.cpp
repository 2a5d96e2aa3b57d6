// A library with thread-local storage of its own, loaded at run time as the GL driver is: each thread's block is
// allocated by the dynamic linker on first use, through __tls_get_addr.
extern "C" {
__attribute__((tls_model("global-dynamic"))) thread_local char qm_dynamic_tls_block[32];

void* qm_dynamic_tls_block_address() {
    return qm_dynamic_tls_block;
}
}
