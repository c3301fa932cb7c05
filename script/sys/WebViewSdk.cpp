/*
 * Forwards web-view operations to entry points looked up by name in an optional library.
 * CefSdk_InitWebProcess makes the one glue object, createWebView binds the bridge function and
 * opens the view, and shutdown takes both steps back on the library's side. Page messages travel
 * the other way: onBridgeMessage has the JSON decoded by webViewBridgePayload and passes the text
 * to the handler set with setBridgeHandler.
 */
#include "script/sys/WebViewSdk.h"

#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "platform/OutsideLibrary.h"
#include "utils/WideText.h"

namespace engine {
namespace {

using Bridge = void (*)(const char16_t* message, int length);

CefSdkManager* g_glue = nullptr;
void* g_library = nullptr;  // loaded once, never unloaded

// Held while the handler runs, so once setBridgeHandler returns the old handler is no longer
// running. The handler must not call setBridgeHandler itself, because the mutex is not recursive.
std::mutex g_bridgeLock;
std::function<void(std::string)> g_bridgeHandler;

void* loadLibrary()
{
    // Remembers a failed attempt too: later glue objects get the same null handle without another
    // try.
    static bool tried = false;
    if (!tried) {
        tried = true;
        g_library = platform::openOutsideLibrary("ZQ_WEBVIEW_LIBRARY", "libCefSdk.so");
    }
    return g_library;
}

// Any other shape than one string in an array is dropped with one line.
void onBridgeMessage(const char16_t* message, int length)
{
    // A null pointer or a length of zero or less becomes the empty text, which does not parse and
    // so is dropped.
    std::string text;
    if (!webViewBridgePayload(message && length > 0 ? std::u16string_view(message, static_cast<std::size_t>(length))
                                                    : std::u16string_view(),
                              text)) {
        log("web view: a bridge message that is not one string in an array was dropped");
        return;
    }
    std::lock_guard lock(g_bridgeLock);
    if (g_bridgeHandler)
        g_bridgeHandler(std::move(text));
}

// Handed to CefSdk_UnInit, which takes a callback; nothing here waits for it.
void doNothing() {}

}  // namespace

bool webViewBridgePayload(std::u16string_view message, std::string& payload)
{
    const std::string json = GlobalFunc::WideToUtf8(message);
    rapidjson::Document document;
    document.Parse(json.data(), json.size());
    // ["a"] gives a, while "a", [1] and ["a","b"] are refused. payload is left untouched on
    // refusal.
    if (document.HasParseError() || !document.IsArray() || document.Size() != 1 || !document[0].IsString())
        return false;
    payload.assign(document[0].GetString(), document[0].GetStringLength());
    return true;
}

template <class Function, class... Args>
auto CefSdkManager::call(const char* name, Args... args)
{
    using Result = decltype(std::declval<Function*>()(args...));
    // Function is a plain function type such as void(int). Nothing checks it against the library,
    // so each use must spell the entry point's real signature.
    auto* function = m_library ? reinterpret_cast<Function*>(dlsym(m_library, name)) : nullptr;
    if constexpr (std::is_void_v<Result>) {
        if (function)
            function(args...);
    } else {
        // Without the function the result is value-initialised: a null pointer for
        // CefSdk_CreateWebView.
        return function ? function(args...) : Result{};
    }
}

CefSdkManager::CefSdkManager() : m_library(loadLibrary()) {}

CefSdkManager* CefSdkManager::CefSdk_InitWebProcess()
{
    if (g_glue)
        return g_glue;
    // Kept even when the library did not load, so callers get an object whose calls do nothing.
    g_glue = new CefSdkManager();
    if (g_glue->isLoaded()) {
        g_glue->call<void(int)>("CefSdk_SetCefInitParam", 0);
        g_glue->call<void(const char16_t*)>("CefSdk_SetWebProcessName", u"DODad");
        g_glue->call<void(void*, const char16_t*)>("CefSdk_Init", static_cast<void*>(nullptr), u"cefCache");
    }
    return g_glue;
}

bool CefSdkManager::hasInstance() { return g_glue != nullptr; }

void CefSdkManager::shutdown()
{
    if (!g_glue)
        return;
    g_glue->unInit();
    // Read before the delete, since the last call goes through g_library and not through the glue.
    bool loaded = g_glue->isLoaded();
    delete g_glue;
    g_glue = nullptr;
    if (loaded && g_library) {
        if (auto* sdkShutdown = reinterpret_cast<void (*)()>(dlsym(g_library, "CefSdk_Shutdown")))
            sdkShutdown();
    }
}

void CefSdkManager::setBridgeHandler(std::function<void(std::string)> handler)
{
    std::lock_guard lock(g_bridgeLock);
    g_bridgeHandler = std::move(handler);
}

void* CefSdkManager::createWebView(void* parent, int flags, const std::string& jsFunctionName)
{
    // One view at a time: destroyWebView has to come before the next creation.
    if (!m_library || m_webView)
        return nullptr;
    std::u16string name = GlobalFunc::AnsiToWide(jsFunctionName.empty() ? std::string("bridgeSend") : jsFunctionName);
    // The bridge function is bound and committed before the view is created.
    call<void(const char16_t*, Bridge)>("CefSdk_BindJsFunctionCallback", name.c_str(), &onBridgeMessage);
    call<void()>("CefSdk_CommitBindJsFunction");
    // If this gives null, m_webView stays null and a later call may try again.
    m_webView = call<void*(void*, int)>("CefSdk_CreateWebView", parent, flags);
    return m_webView;
}

void CefSdkManager::destroyWebView()
{
    if (!m_webView)
        return;
    call<void(void*)>("CefSdk_DestroyWebView", m_webView);
    m_webView = nullptr;
}

void CefSdkManager::presentGameBoard(void* webView, const std::u16string& page, WebViewPageStatus status)
{
    call<void(void*, const char16_t*, WebViewPageStatus)>("CefSdk_PresentGameBoard", webView, page.c_str(), status);
}

void CefSdkManager::setClientRect(void* webView, const WebViewRect& rect)
{
    call<void(void*, const WebViewRect*)>("CefSdk_SetClientRect", webView, &rect);
}

void CefSdkManager::sendParamsToJs(void* webView, const std::u16string& functionName, const std::u16string& params)
{
    call<void(void*, const char16_t*, const char16_t*)>("CefSdk_SendParamsToJsWithName", webView, functionName.c_str(),
                                                        params.c_str());
}

void CefSdkManager::doMessageLoopWork() { call<void()>("CefSdk_DoMessageLoopWork"); }

void CefSdkManager::unInit() { call<void(void (*)())>("CefSdk_UnInit", &doNothing); }

}  // namespace engine
