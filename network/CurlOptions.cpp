/*
 * Owns one libcurl easy handle with its header list and applies request options to it in groups.
 * Each setter stops at the first option libcurl rejects and returns false, so options set before
 * that point remain in force. Buffers and sinks are handed over by address and must outlive the
 * transfer.
 */
#include "network/CurlOptions.h"

#include <curl/curl.h>

#include "engine/base/Log.h"

namespace engine::network {
namespace {

// libcurl aborts the transfer unless the returned count equals the bytes offered. The data has no
// terminating zero, so it is appended by length.
size_t appendHeader(char* data, size_t size, size_t count, void* userData) {
    auto* headers = static_cast<std::vector<char>*>(userData);
    headers->insert(headers->end(), data, data + size * count);
    return size * count;
}

bool ok(CURLcode code) { return code == CURLE_OK; }

}  // namespace

CurlHandle::CurlHandle() : curl_(curl_easy_init()) {}

CurlHandle::~CurlHandle() {
    // The handle goes first because it may still refer to the list; freeing a null list is
    // harmless.
    if (curl_) curl_easy_cleanup(curl_);
    curl_slist_free_all(headers_);
}

// libcurl keeps the pointer, so errorBuffer needs at least CURL_ERROR_SIZE bytes and must live as
// long as the handle uses it.
bool CurlHandle::setCommon(char* errorBuffer, const TlsSettings& tls) {
    if (!ok(curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorBuffer)) ||
        !ok(curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L)) ||
        !ok(curl_easy_setopt(curl_, CURLOPT_ACCEPT_ENCODING, "")))
        return false;
    if (!tls.verify) {
        engine::log("Warning: TLS verification is off for this request");
        return ok(curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 0L)) &&
               ok(curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 0L));
    }
    // A host value of 2 demands that the certificate matches the host name. Without a caFile,
    // libcurl's own CA default stays in use.
    return ok(curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L)) &&
           ok(curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L)) &&
           (tls.caFile.empty() || ok(curl_easy_setopt(curl_, CURLOPT_CAINFO, tls.caFile.c_str())));
}

bool CurlHandle::setHeaders(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        // A failed append returns null but leaves the old list intact; the temporary keeps that
        // list reachable for the destructor.
        curl_slist* grown = curl_slist_append(headers_, line.c_str());
        if (!grown) return false;
        headers_ = grown;
    }
    return !headers_ || ok(curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_));
}

bool CurlHandle::setTimeouts(long connectSeconds, long transferSeconds) {
    return ok(curl_easy_setopt(curl_, CURLOPT_TIMEOUT, transferSeconds)) &&
           ok(curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, transferSeconds * 1000)) &&
           ok(curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, connectSeconds));
}

bool CurlHandle::setHeaderSink(std::vector<char>& headers) {
    return ok(curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, appendHeader)) &&
           ok(curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &headers));
}

bool CurlHandle::followRedirects() {
    // Following stops with an error once the limit is passed. The option call is variadic, so
    // numbers must be passed as long.
    return ok(curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L)) &&
           ok(curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, kMaxRedirects));
}

}  // namespace engine::network
