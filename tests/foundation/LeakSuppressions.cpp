// Screens drawn by these tests load fontconfig, whose configuration and font caches live for
// the whole process by design; the leak checker would report them at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
