#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#if JUCE_LINUX
 #include <dlfcn.h>

namespace
{
// A virtual display runs no window manager, so the atoms a window manager creates (WM_STATE and
// the like) do not exist; the framework only looks them up, and reading a window's state through
// a missing atom is an X error that ends the process. Created here, before the framework opens
// the display, windows can be opened on such a display. The connection stays open while the
// tests run: a virtual display forgets its atoms when its last client leaves.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return;
        const auto openDisplay = reinterpret_cast<void* (*) (const char*)> (dlsym (x11, "XOpenDisplay"));
        const auto internAtom = reinterpret_cast<unsigned long (*) (void*, const char*, int)> (dlsym (x11, "XInternAtom"));
        if (openDisplay == nullptr || internAtom == nullptr || (display = openDisplay (nullptr)) == nullptr)
            return;
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                  "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                  "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                  "_NET_WM_STATE_FULLSCREEN", "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS",
                                  "_NET_WORKAREA", "_MOTIF_WM_HINTS" })
            internAtom (display, name, 0);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            if (const auto closeDisplay = reinterpret_cast<int (*) (void*)> (dlsym (x11, "XCloseDisplay")))
                closeDisplay (display);
        if (x11 != nullptr)
            dlclose (x11);
    }

private:
    void* x11 = nullptr;
    void* display = nullptr;
};
} // namespace
#endif

// The framework's message manager must exist on the test thread, which acts as the message
// thread: parameter trees, timers and plug-in hosting all rely on it.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
#if JUCE_LINUX
    const WindowManagerAtoms windowManagerAtoms;
#endif
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto result = RUN_ALL_TESTS();
#if JUCE_WINDOWS
    // Under Wine a finished test process can take minutes to shut down; everything is reported
    // by now, so it ends here. (Elsewhere the shutdown runs, for the framework's leak report.)
    std::fflush (nullptr);
    std::_Exit (result);
#endif
    return result;
}
