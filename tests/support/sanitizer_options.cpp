// Default options of the sanitizer build of the core tests (PAVIMO_SANITIZE=ON), compiled in so
// that the test binary behaves the same under ctest, by hand or in a debugger; ASAN_OPTIONS and
// UBSAN_OPTIONS in the environment still override them.
// - Leaks are reported and fail the test.
// - A refused allocation gives NULL instead of ending the process: the tests ask for absurd
//   sizes on purpose to check that the program refuses them with a message.
// - The first fault ends the process with a non-zero status, so the test fails.

extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:allocator_may_return_null=1:halt_on_error=1:"
           "detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1";
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
