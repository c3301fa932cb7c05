#pragma once
// A script's HTTP requests (script type CHttpRequestObject): each request goes through the
// HttpClient and its outcome reaches the Python callback, or a native completion, on the
// game thread. The object stays alive while each of its requests lives: until it has been
// delivered, or dropped undelivered (without a call) by the client's end.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "script/Callable.h"

namespace engine::network {

class HttpClient;
class HttpResponse;

class HttpRequestObject : public Ref {
public:
    using NativeCallback = std::function<void(HttpRequestObject*, bool ok, const std::string& data)>;

    struct Options {
        std::string url;
        std::vector<std::string> headers;
        std::string data;
        long connectTimeout = 30;
        long readTimeout = 60;
        std::string method;
        const char* tag = nullptr;  // null: "<METHOD> request"
        bool simultaneous = false;
        std::string fallbackHost;
        bool sslVerify = true;
        std::string caFile;
        std::string proxy;
    };

    HttpRequestObject() = default;
    ~HttpRequestObject() override;

    // A callable other than a bound method is held strongly, a bound method by its instance
    // (weakly) and name; anything else leaves no callback.
    void SetCallback(PyObject* callable);
    void setNativeCallback(NativeCallback callback) { native_ = std::move(callback); }
    void setReturnHeader(bool on) { returnHeader_ = on; }
    bool getReturnHeader() const { return returnHeader_; }

    // The method is one of GET, POST, PUT, DELETE and HEAD in any letter case; anything else
    // logs "ERROR:Unknown http method!" and sends nothing. POST and PUT send all of data.
    void SendRequest(const Options& options);

private:
    void onHttpResponse(HttpClient* client, HttpResponse* response);

    Python::CallableObject* callback_ = nullptr;
    NativeCallback native_;
    HttpClient* client_ = nullptr;
    bool returnHeader_ = false;
};

}  // namespace engine::network
