// Leak detection in every test program of the sanitizer build, with the
// leaks of Qt and the system libraries suppressed (lsan.supp lists them), so
// that a plain ctest run and scripts/test.sh report the same leaks.

extern "C" const char* __lsan_default_options() { return "suppressions=" SHOPDESK_LSAN_SUPPRESSIONS; }
