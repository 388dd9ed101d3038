// A library that a test loads and unloads between two errors: nothing in it keeps it loaded.
extern "C" __attribute__((visibility("default"))) int unloadable_answer() { return 42; }
