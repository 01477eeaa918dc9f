/* Default options of every program in the sanitizer build, however it is started.
 * Dynamic TLS tracking stays off: with glibc's resizable thread vectors it records a bogus
 * range for a module that Mesa's drivers load, and the leak check at exit then crashes while
 * scanning it. Leaks are still found through the heap, stacks, globals and static TLS. */
const char* __asan_default_options(void);
const char* __asan_default_options(void)
{
    return "intercept_tls_get_addr=0";
}
