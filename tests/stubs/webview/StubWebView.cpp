// A stand-in for the outside web-view library, for tests: every entry point appends one line
// to a log the test reads back (and to the file ZQ_STUB_WEBVIEW_LOG names, for a test that runs
// the whole program), and the test can play a page script's bridge message or a page status
// through the callbacks the program handed over.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

struct Rect {
    int left, top, right, bottom;
};

std::string g_log;
int g_pumps = 0;
int g_views = 0;
void (*g_bridge)(const char16_t*, int) = nullptr;
void (*g_status)(int, int) = nullptr;

std::string narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

void note(const std::string& line)
{
    g_log += line + "\n";
    if (const char* path = std::getenv("ZQ_STUB_WEBVIEW_LOG"))
        if (FILE* file = std::fopen(path, "a")) {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
}

}  // namespace

extern "C" {

void CefSdk_SetCefInitParam(int value) { note("SetCefInitParam " + std::to_string(value)); }
void CefSdk_SetWebProcessName(const char16_t* name) { note("SetWebProcessName " + narrow(name)); }
void CefSdk_Init(void*, const char16_t* cache) { note("Init " + narrow(cache)); }
void CefSdk_BindJsFunctionCallback(const char16_t* name, void (*bridge)(const char16_t*, int))
{
    g_bridge = bridge;
    note("BindJsFunctionCallback " + narrow(name));
}
void CefSdk_CommitBindJsFunction() { note("CommitBindJsFunction"); }
void* CefSdk_CreateWebView(void*, int flags)
{
    note("CreateWebView " + std::to_string(flags));
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1000 + ++g_views));
}
void CefSdk_PresentGameBoard(void*, const char16_t* page, void (*status)(int, int))
{
    g_status = status;
    note("PresentGameBoard " + narrow(page));
}
void CefSdk_SetClientRect(void*, const Rect* rect)
{
    note("SetClientRect " + std::to_string(rect->left) + " " + std::to_string(rect->top) + " " +
         std::to_string(rect->right) + " " + std::to_string(rect->bottom));
}
void CefSdk_SendParamsToJsWithName(void*, const char16_t* function, const char16_t* params)
{
    note("SendParamsToJsWithName " + narrow(function) + " " + narrow(params));
}
void CefSdk_DoMessageLoopWork() { ++g_pumps; }
void CefSdk_UnInit(void (*done)())
{
    note("UnInit");
    if (done)
        done();
}
void CefSdk_DestroyWebView(void*) { note("DestroyWebView"); }
void CefSdk_Shutdown() { note("Shutdown"); }

// The test's side.
const char* StubWebView_Log() { return g_log.c_str(); }
void StubWebView_ClearLog() { g_log.clear(); }
int StubWebView_Pumps() { return g_pumps; }
// From a thread of the library's own, as the browser runtime calls its bridge.
void StubWebView_SendBridge(const char16_t* message, int length)
{
    if (g_bridge)
        std::thread([message, length] { g_bridge(message, length); }).join();
}
void StubWebView_ReportStatus(int status)
{
    if (g_status)
        g_status(0, status);
}
}
