// One request's transfer with libcurl.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include <curl/curl.h>

#include "engine/base/Log.h"
#include "network/CurlOptions.h"
#include "network/HttpClient.h"
#include "network/TransferStop.h"
#include "script/sys/HostHelpers.h"

namespace engine::network {
namespace {

// Shared by performRequest and writeBody through CURLOPT_WRITEDATA; it lives on performRequest's
// stack, which outlasts the transfer.
struct BodySink {
    std::vector<char>* body;
    CURL* curl;
    // Lets performRequest supply an error text when the limit ended the transfer and libcurl left
    // none.
    bool overLimit = false;
};

// Room for the length the answer declares, up to the limit: a large body grown by doubling
// copied itself again at every step and, freed, left its old blocks behind.
void reserveDeclaredLength(const BodySink& sink) {
    // libcurl gives -1 when the length is unknown, as with a chunked answer; nothing is reserved
    // then and the vector grows as data arrives.
    curl_off_t declared = -1;
    if (curl_easy_getinfo(sink.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) != CURLE_OK || declared <= 0)
        return;
    // The length is the server's word, hence the cap: a declared 2 GiB reserves only 512 MiB.
    sink.body->reserve(std::min(static_cast<size_t>(declared), HttpClient::kMaxBody));
}

size_t writeBody(char* data, size_t size, size_t count, void* userData) {
    auto* sink = static_cast<BodySink*>(userData);
    const size_t bytes = size * count;
    // The body is empty at the first chunk, when the headers are already in and the declared
    // length can be asked for.
    if (sink->body->empty()) reserveDeclaredLength(*sink);
    // Exactly kMaxBody bytes still pass. A chunk that would go beyond is refused whole, and the
    // chunks before it stay in the body.
    if (sink->body->size() + bytes > HttpClient::kMaxBody) {
        engine::logError(
            "Error: Http SendRequest download file too large, which can cause crash, please use download class "
            "instead!");
        sink->overLimit = true;
        return 0;  // a write error ends the transfer
    }
    sink->body->insert(sink->body->end(), data, data + bytes);
    return bytes;
}

// libcurl's progress step: non-zero aborts the transfer.
int stopRequested(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Either the client's own flag or the program-wide stop is enough; curl_easy_perform then
    // returns an error and the request ends as a failed one.
    return static_cast<const std::atomic<bool>*>(stop)->load() || transfersStopped() ? 1 : 0;
}

// False means an option was refused or the type is UNKNOWN, and performRequest then starts no
// transfer.
bool setMethod(CurlHandle& handle, const HttpRequest& request) {
    CURL* curl = handle.get();
    const std::vector<char>& body = request.getRequestData();
    // An empty body still gets a pointer: without one libcurl would read the body from stdin.
    const char* fields = body.empty() ? "" : body.data();
    switch (request.getRequestType()) {
    case HttpRequest::Type::GET:
        return handle.followRedirects();
    case HttpRequest::Type::POST:
        // The explicit size keeps zero bytes in a binary body, which libcurl would otherwise
        // measure with strlen. libcurl does not copy the body, so the request's vector must stay
        // unchanged until the transfer ends.
        return curl_easy_setopt(curl, CURLOPT_POST, 1L) == CURLE_OK &&
               curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) == CURLE_OK &&
               curl_easy_setopt(curl, CURLOPT_POSTFIELDS, fields) == CURLE_OK;
    case HttpRequest::Type::PUT:
        // CURLOPT_POSTFIELDS supplies the body and makes this a POST inside libcurl; the custom
        // request replaces only the verb that is sent.
        return curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT") == CURLE_OK &&
               curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) == CURLE_OK &&
               curl_easy_setopt(curl, CURLOPT_POSTFIELDS, fields) == CURLE_OK;
    case HttpRequest::Type::DELETE:
        return curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE") == CURLE_OK && handle.followRedirects();
    case HttpRequest::Type::HEAD:
        // libcurl sends HEAD and waits for no body, so only the header sink fills.
        return curl_easy_setopt(curl, CURLOPT_NOBODY, 1L) == CURLE_OK;
    case HttpRequest::Type::UNKNOWN:
        break;
    }
    return false;
}

}  // namespace

void performRequest(HttpRequest& request, HttpResponse& response, char* errorBuffer, const std::atomic<bool>& stop) {
    // Written back into the request, so later readers of getUrl, such as the error line in
    // onHttpResponse, see the replaced host.
    if (!request.getFallbackHost().empty())
        request.setUrl(GlobalFunc::UrlWithFallbackHost(request.getUrl(), request.getFallbackHost()));
    response.code_ = -1;
    response.succeeded_ = false;
    // The shared worker reuses one buffer for all its requests; uncleared, an earlier error text
    // could be reported for this one.
    std::memset(errorBuffer, 0, CURL_ERROR_SIZE);

    CurlHandle curl;
    BodySink body{&response.body_, curl.get()};
    TlsSettings tls{request.getVerifyPeer(), request.getCAFile()};
    // Each && chain stops at the first step that fails. With CURLOPT_FAILONERROR a status of 400
    // or more fails the transfer: a 404 leaves code_ at -1 and libcurl's text in error_.
    bool ready = curl && curl.setCommon(errorBuffer, tls) && curl.setHeaders(request.getHeaders()) &&
                 curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L) == CURLE_OK;
    if (ready && !request.getProxy().empty() &&
        curl_easy_setopt(curl.get(), CURLOPT_PROXY, request.getProxy().c_str()) != CURLE_OK) {
        engine::logError("Curl set proxy error!");
        ready = false;
    }
    // libcurl calls stopRequested only while CURLOPT_NOPROGRESS is 0, so stopping a transfer
    // depends on that option. The const_cast only satisfies the option's pointer type; the
    // callback just reads the flag.
    ready = ready && curl.setTimeouts(request.getConnectTimeout(), request.getTransferTimeout()) &&
            GlobalFunc::SetUrlOption(curl.get(), request.getUrl()) &&
            curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, writeBody) == CURLE_OK &&
            curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body) == CURLE_OK &&
            curl_easy_setopt(curl.get(), CURLOPT_BUFFERSIZE, 512L * 1024) == CURLE_OK &&
            curl.setHeaderSink(response.header_) && setMethod(curl, request) &&
            curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
            curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, stopRequested) == CURLE_OK &&
            curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&stop)) == CURLE_OK;
    if (!ready) {
        response.error_ = errorBuffer;
        return;
    }
    const CURLcode code = curl_easy_perform(curl.get());
    if (code == CURLE_OK) {
        long status = -1;
        const CURLcode read = curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
        if (read == CURLE_OK) response.code_ = status;
        // A 304, for example, gets this far without a curl error: code_ becomes 304 but succeeded_
        // stays false.
        if (read == CURLE_OK && status >= 200 && status <= 299) {
            response.succeeded_ = true;
            return;
        }
        engine::logDebug("Curl curl_easy_getinfo failed: %s", curl_easy_strerror(read));
    }
    response.error_ = errorBuffer;
    if (body.overLimit && response.error_.empty()) response.error_ = curl_easy_strerror(CURLE_WRITE_ERROR);
}

}  // namespace engine::network
