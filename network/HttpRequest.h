#pragma once
// One HTTP request and its outcome, carried by the HttpClient. Reference counts change on the
// game thread only (see HttpClient.h).
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine::network {

class HttpClient;
class HttpRequest;
class HttpResponse;

// Runs one request's transfer into its response (any thread; no reference counts touched).
// The transfer aborts once stop is set or the program's end stopped transfers.
void performRequest(HttpRequest& request, HttpResponse& response, char* errorBuffer, const std::atomic<bool>& stop);

using HttpResponseCallback = std::function<void(HttpClient*, HttpResponse*)>;
using HttpResponseSelector = void (Ref::*)(HttpClient*, HttpResponse*);

class HttpRequest : public SimpleRef {
public:
    enum class Type { GET, POST, PUT, DELETE, HEAD, UNKNOWN };

    HttpRequest() = default;
    ~HttpRequest() override { setResponseCallback(nullptr, nullptr); }

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& getUrl() const { return url_; }
    void setRequestData(const char* data, size_t length) { body_.assign(data, data + length); }
    const std::vector<char>& getRequestData() const { return body_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    const std::string& getTag() const { return tag_; }
    // Put in place of the URL's host when that host does not resolve; empty for none.
    void setFallbackHost(std::string host) { fallbackHost_ = std::move(host); }
    const std::string& getFallbackHost() const { return fallbackHost_; }
    void setHeaders(std::vector<std::string> lines) { headers_ = std::move(lines); }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    void setConnectTimeout(long seconds) { connectTimeout_ = seconds; }
    long getConnectTimeout() const { return connectTimeout_; }
    void setTransferTimeout(long seconds) { transferTimeout_ = seconds; }
    long getTransferTimeout() const { return transferTimeout_; }
    // On by default, against the system's CA store or the CA file when one is given.
    void setVerifyPeer(bool verify) { verifyPeer_ = verify; }
    bool getVerifyPeer() const { return verifyPeer_; }
    void setCAFile(std::string path) { caFile_ = std::move(path); }
    const std::string& getCAFile() const { return caFile_; }
    void setProxy(std::string proxy) { proxy_ = std::move(proxy); }
    const std::string& getProxy() const { return proxy_; }

    // The target is retained while set; the selector is called on it with the outcome.
    void setResponseCallback(Ref* target, HttpResponseSelector selector);
    // Used instead of target and selector when set.
    void setResponseCallback(HttpResponseCallback callback);
    Ref* getTarget() const { return target_; }
    HttpResponseSelector getSelector() const { return selector_; }
    const HttpResponseCallback& getCallback() const { return callback_; }

private:
    Type type_ = Type::UNKNOWN;
    std::string url_;
    std::vector<char> body_;
    std::string tag_;
    std::string fallbackHost_;
    Ref* target_ = nullptr;
    HttpResponseSelector selector_ = nullptr;
    HttpResponseCallback callback_;
    std::vector<std::string> headers_;
    long connectTimeout_ = 30;
    long transferTimeout_ = 60;
    bool verifyPeer_ = true;
    std::string caFile_;
    std::string proxy_;
};

class HttpResponse : public SimpleRef {
public:
    // Holds one reference to the request for its whole life. Game thread.
    explicit HttpResponse(HttpRequest* request) : request_(request) {
        if (request_) request_->retain();
    }
    ~HttpResponse() override {
        if (request_) request_->release();
    }

    HttpRequest* getHttpRequest() const { return request_; }
    bool isSucceed() const { return succeeded_; }
    const std::vector<char>& getResponseData() const { return body_; }
    const std::vector<char>& getResponseHeader() const { return header_; }
    long getResponseCode() const { return code_; }
    const std::string& getErrorBuffer() const { return error_; }

private:
    friend void performRequest(HttpRequest&, HttpResponse&, char*, const std::atomic<bool>&);
    HttpRequest* request_;
    bool succeeded_ = false;
    std::vector<char> body_;
    std::vector<char> header_;
    long code_ = -1;
    std::string error_;
};

}  // namespace engine::network
