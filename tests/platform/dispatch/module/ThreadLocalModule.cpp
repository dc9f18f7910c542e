// A module with thread-local storage of its own, loaded by a test after the program started:
// each thread that touches it gets a block of the module's storage from the C library's heap.

extern "C" __attribute__((visibility("default"))) char* touchThreadLocal() {
    static thread_local char storage[16];
    storage[0] = 1;
    return storage;
}
