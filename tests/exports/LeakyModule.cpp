// A module that exports a helper beside its entry points: the export check must catch it.
extern "C"
{
#if defined(_WIN32)
__declspec (dllexport) void* GetPluginFactory() { return nullptr; }
__declspec (dllexport) bool InitDll() { return true; }
__declspec (dllexport) bool ExitDll() { return true; }
__declspec (dllexport) int hovLeakedHelper (int x) { return x + 1; }
#else
void* GetPluginFactory() { return nullptr; }
bool ModuleEntry (void*) { return true; }
bool ModuleExit() { return true; }
int hovLeakedHelper (int x) { return x + 1; }
#endif
}
