#pragma once
// One libcurl download into a file, shared by the resumable downloader and the download
// queue: the file is opened (in the given mode) on the first body bytes; reply headers are
// collected; a progress hook runs on the transfer's thread and may abort it. Every transfer
// aborts once the program's end stopped transfers.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "network/CurlOptions.h"

namespace engine::network {

class FileDownload {
public:
    struct Settings {
        std::string url;
        std::vector<std::string> headers;
        // Bytes per second; 0 or less: no limit, and a transfer slower than 1 byte/s for
        // 10 seconds is aborted.
        int64_t maxSpeed = 0;
        std::string proxy;
        const char* proxyError = "Curl set proxy error!";
        int64_t resumeFrom = 0;
    };
    // Answers non-zero to abort the transfer. Called with the transfer's own numbers.
    using ProgressHook = std::function<int(CURL*, curl_off_t total, curl_off_t received)>;

    // The path is kept to 511 characters.
    FileDownload(std::string path, const char* fileMode);
    ~FileDownload();
    FileDownload(const FileDownload&) = delete;
    FileDownload& operator=(const FileDownload&) = delete;

    // False when libcurl refuses an option (the download then fails without traffic).
    bool setUp(const Settings& settings, ProgressHook progress);
    CURLcode perform();
    // The last response code, or -1 when none can be read.
    long responseCode() const;
    // False when a body byte did not reach the file (a full disk).
    bool closeFile();
    // Whether any body byte came, so the file was made.
    bool fileMade() const { return made_; }
    // The system's error when the file could not be opened for the body, else 0.
    int openError() const { return openError_; }
    CURL* handle() const { return curl_.get(); }
    const char* errorText() const { return error_; }
    std::string headerText() const { return std::string(headers_.begin(), headers_.end()); }
    void clearHeaders() { headers_.clear(); }
    bool lowSpeedAbortArmed() const { return lowSpeedArmed_; }
    const std::string& path() const { return path_; }

private:
    static size_t write(char* data, size_t size, size_t count, void* self);
    static int progress(void* self, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t);

    CurlHandle curl_;
    char error_[CURL_ERROR_SIZE] = {};
    std::vector<char> headers_;
    std::string path_;
    const char* mode_;
    FILE* file_ = nullptr;
    bool made_ = false;
    bool writeFailed_ = false;
    int openError_ = 0;
    ProgressHook hook_;
    bool lowSpeedArmed_ = false;
};

}  // namespace engine::network
