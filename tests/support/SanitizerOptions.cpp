// Leak detection in every test program of the sanitizer build, with the
// leaks of Qt and the system libraries suppressed (lsan.supp lists them), so
// that a plain ctest run and scripts/test.sh report the same leaks.

//
// The tracer of this compiler's LeakSanitizer misreads the dynamic TLS blocks
// of libraries loaded at run time (Qt's plugins, the TLS library) with this C
// library and dies at exit; it is told not to follow __tls_get_addr.

extern "C" const char* __lsan_default_options() {
    return "intercept_tls_get_addr=0:suppressions=" SHOPDESK_LSAN_SUPPRESSIONS;
}
