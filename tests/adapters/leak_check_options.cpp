// Options of LeakSanitizer for this test program, which loads the decoder libraries with dlopen.
#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer does not walk thread-local storage here: its tracer reads the dynamic TLS of
// the decoder libraries through a layout that this glibc changed, and crashes at exit.
// Thread-local objects are destroyed before the leak check runs, so leaks are still reported.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
#endif
