/*
 * Reads the calling thread's CPU clock, from the Win32 thread times on Windows and the POSIX
 * thread clock elsewhere. A failed query gives 0.0, which callers cannot tell from no time used.
 */
#include "ThreadCpuTime.h"

#if defined(_WIN32)
    #ifndef WIN32_LEAN_AND_MEAN
        #define WIN32_LEAN_AND_MEAN
    #endif
    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #include <windows.h>

double threadCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    if (! GetThreadTimes (GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0.0;
    // FILETIME counts 100 ns ticks in two 32-bit halves.
    auto ticks = [] (const FILETIME& t) { return (static_cast<unsigned long long> (t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    // Kernel and user time both count: 10,000,000 ticks together make 1 second.
    return static_cast<double> (ticks (kernel) + ticks (user)) * 1.0e-7;
}
#else
    #include <time.h>

double threadCpuSeconds()
{
    timespec now {};
    if (clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0.0;
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}
#endif
