/*
 * Turns a set of options into an HttpRequest, hands it to the HttpClient and passes the outcome
 * back to the script or the engine. SendRequest checks the method, fills the request and binds a
 * callback that leads to onHttpResponse. That callback also carries a counted reference to this
 * object. onHttpResponse reduces the response to an ok flag, data and a code, and a native
 * completion takes precedence over the Python callable.
 */
#include "network/HttpRequestObject.h"

#include <strings.h>

#include "engine/base/Log.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "utils/UrlText.h"

namespace engine::network {
namespace {

struct MethodName {
    const char* name;
    HttpRequest::Type type;
    // Used when the options carry no tag of their own.
    const char* tag;
};

constexpr MethodName kMethods[] = {
    {"get", HttpRequest::Type::GET, "GET request"},       {"post", HttpRequest::Type::POST, "POST request"},
    {"put", HttpRequest::Type::PUT, "PUT request"},       {"delete", HttpRequest::Type::DELETE, "DELETE request"},
    {"head", HttpRequest::Type::HEAD, "HEAD request"},
};

// Compares whole names: "Post" finds POST, while "posts" or an empty text gives null.
const MethodName* findMethod(const std::string& text) {
    for (const MethodName& method : kMethods)
        if (strcasecmp(text.c_str(), method.name) == 0) return &method;
    return nullptr;
}

}  // namespace

HttpRequestObject::~HttpRequestObject() { delete callback_; }

void HttpRequestObject::SetCallback(PyObject* callable) {
    Python::assignCallable(callback_, callable && PyCallable_Check(callable) ? callable : nullptr);
}

void HttpRequestObject::SendRequest(const Options& options) {
    // Looked up before anything is allocated or retained, so the early return has nothing to undo.
    const MethodName* method = findMethod(options.method);
    if (!method) {
        engine::log("ERROR:Unknown http method!");
        return;
    }
    auto* request = new HttpRequest();
    request->setUrl(options.url);
    request->setRequestType(method->type);
    request->setFallbackHost(options.fallbackHost);
    request->setProxy(options.proxy);
    request->setVerifyPeer(options.sslVerify);
    request->setCAFile(options.caFile);
    request->setConnectTimeout(options.connectTimeout);
    request->setTransferTimeout(options.readTimeout);
    if (!options.headers.empty()) request->setHeaders(options.headers);
    // The request keeps its own std::string, so options.tag need only live through this call.
    request->setTag(options.tag ? options.tag : method->tag);
    // Data given with GET, DELETE or HEAD is left out and the body stays empty.
    if (method->type == HttpRequest::Type::POST || method->type == HttpRequest::Type::PUT)
        request->setRequestData(options.data.data(), options.data.size());

    // Kept while the request lives: released after its delivery, or when the client drops it.
    retain();
    // Takes over the reference from retain(): the deleter gives it back once the last copy of the
    // callback below is gone.
    std::shared_ptr<HttpRequestObject> held(this, [](HttpRequestObject* object) { object->release(); });
    client_ = HttpClient::getInstance();
    request->setResponseCallback(
        [this, held](HttpClient* client, HttpResponse* response) { onHttpResponse(client, response); });
    if (options.simultaneous)
        client_->send(request);
    else
        client_->sendImmediate(request);
    // Gives up the creator's reference; the client took its own while sending.
    request->release();
}

void HttpRequestObject::onHttpResponse(HttpClient* client, HttpResponse* response) {
    if (response && client == client_) {
        const bool succeeded = response->isSucceed();
        const long code = response->getResponseCode();
        bool ok = false;
        std::string data;
        if (succeeded) {
            // performRequest counts 200 to 299 as success, but ok needs exactly 200: a 204 logs an
            // error and still passes its data and code on, with ok false.
            ok = code == 200;
            if (!ok) engine::logError("http: 2XX response code: %ld", code);
            data.assign(response->getResponseData().begin(), response->getResponseData().end());
        } else {
            // On failure the callback gets the error text in place of a body.
            data = response->getErrorBuffer();
            const HttpRequest* request = response->getHttpRequest();
            // A script's request is named, on the error output; the engine's own services log theirs by
            // their own rules.
            if (native_)
                engine::log("response failed, status code:%ld, errInfo:%s", code, data.c_str());
            else
                engine::logError("response failed, status code:%ld, errInfo:%s, url:%s, tag:%s", code, data.c_str(),
                                 GlobalFunc::UrlForErrorLine(request->getUrl()).c_str(), request->getTag().c_str());
        }
        if (native_) {
            native_(this, ok, data);
        } else if (callback_ && callback_->isValid()) {
            const std::string& tag = response->getHttpRequest()->getTag();
            if (returnHeader_) {
                const std::vector<char>& header = response->getResponseHeader();
                // Body and header go with explicit lengths, so zero bytes in them survive; the tag
                // goes as a C string. Without returnHeader_ the code moves up to fourth place.
                callback_->call(nullptr, nullptr, "(By#sy#l)", ok ? 1 : 0, data.data(),
                                static_cast<Py_ssize_t>(data.size()), tag.c_str(), header.data(),
                                static_cast<Py_ssize_t>(header.size()), code);
            } else {
                callback_->call(nullptr, nullptr, "(By#sl)", ok ? 1 : 0, data.data(),
                                static_cast<Py_ssize_t>(data.size()), tag.c_str(), code);
            }
        }
    }
}

}  // namespace engine::network
