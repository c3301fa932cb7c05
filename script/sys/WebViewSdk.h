#pragma once
// The glue to the outside web-view library (an embedded browser view with a JavaScript
// bridge). The library is loaded once, from the absolute path in the setting
// ZQ_WEBVIEW_LIBRARY (else libCefSdk.so beside the program), and never unloaded; without it every call does nothing and no view is made. Its entry points
// are named CefSdk_<operation> and take UTF-16 text. Game thread, except the bridge and
// page-status callbacks, which the library may call on any thread.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct WebViewRect {
    int left, top, right, bottom;  // window pixels
};

// The payload of a bridge message: the text of the one string in a one-element JSON array, as
// UTF-8; false for any other shape.
bool webViewBridgePayload(std::u16string_view message, std::string& payload);

// The page-status callback: the library's first value, then the status code (200 loaded).
using WebViewPageStatus = void (*)(int, int);

class CefSdkManager {
public:
    // The glue, made on first call: loads the library and initialises it (init parameter 0,
    // web-process name "DODad", cache folder "cefCache").
    static CefSdkManager* CefSdk_InitWebProcess();
    static bool hasInstance();
    // unInit, then the glue is deleted and the library shut down.
    static void shutdown();
    // What page scripts send through the bridge: the text of the one string in the JSON array
    // the library hands over, as UTF-8; called on the library's thread.
    static void setBridgeHandler(std::function<void(std::string)> handler);

    bool isLoaded() const { return m_library != nullptr; }
    // Binds the bridge function (jsFunctionName, "bridgeSend" when empty) and creates the view;
    // null without the library or while a view exists.
    void* createWebView(void* parent, int flags, const std::string& jsFunctionName);
    void* getWebView() const { return m_webView; }
    // CefSdk_DestroyWebView of the open view, which is then forgotten.
    void destroyWebView();
    void presentGameBoard(void* webView, const std::u16string& page, WebViewPageStatus status);
    void setClientRect(void* webView, const WebViewRect& rect);
    void sendParamsToJs(void* webView, const std::u16string& functionName, const std::u16string& params);
    void doMessageLoopWork();
    void unInit();

private:
    CefSdkManager();
    template <class Function, class... Args>
    auto call(const char* name, Args... args);

    void* m_library = nullptr;
    void* m_webView = nullptr;
};

}  // namespace engine
