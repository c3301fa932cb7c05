#pragma once
// A libcurl easy handle with the option groups the HTTP client, the downloader and the download
// queue share. Each setter answers false when libcurl refuses an option.
#include <string>
#include <vector>

typedef void CURL;
struct curl_slist;

namespace engine::network {

// Peer and host are verified unless verify is false (one log line per transfer then), against
// the system's CA store or caFile when it is given.
struct TlsSettings {
    bool verify = true;
    std::string caFile;
};

class CurlHandle {
public:
    CurlHandle();
    ~CurlHandle();
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;

    explicit operator bool() const { return curl_ != nullptr; }
    CURL* get() const { return curl_; }

    // The error buffer (CURL_ERROR_SIZE bytes), no signals, every content encoding, TLS.
    bool setCommon(char* errorBuffer, const TlsSettings& tls);
    // Whole header lines; nothing is set for none.
    bool setHeaders(const std::vector<std::string>& lines);
    // Seconds; 0 means none. The transfer time-out is set in milliseconds too.
    bool setTimeouts(long connectSeconds, long transferSeconds);
    // Every header line of every response (redirects included) appended as received.
    bool setHeaderSink(std::vector<char>& headers);
    // Follows a redirect, kMaxRedirects at most: one more fails the transfer with
    // CURLE_TOO_MANY_REDIRECTS ("Maximum (20) redirects followed"), where a loop was followed
    // until the headers of all its answers outgrew libcurl's limit.
    bool followRedirects();

    static constexpr long kMaxRedirects = 20;

private:
    CURL* curl_;
    curl_slist* headers_ = nullptr;
};

}  // namespace engine::network
