// Under the leak checker: the system font library keeps a few allocations of its own until
// the process ends. Suppressed here as well, so that the window tests pass however they are
// started (the suppressions file of the test folder may not reach them).
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
