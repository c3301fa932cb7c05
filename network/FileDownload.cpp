/*
 * Wraps one curl transfer whose body goes into a file. setUp puts the options on the handle and
 * registers write and progress with this object as their context, so it must come before perform
 * and the object must stay in place until that returns. During perform, libcurl calls write for
 * the body and progress for the hook. Write errors are remembered in the object and come out
 * through closeFile and openError.
 */
#include "network/FileDownload.h"

#include <cerrno>

#include "engine/base/Log.h"
#include "network/TransferStop.h"
#include "script/sys/HostHelpers.h"

namespace engine::network {
namespace {

bool ok(CURLcode code) { return code == CURLE_OK; }

}  // namespace

FileDownload::FileDownload(std::string path, const char* fileMode) : path_(std::move(path)), mode_(fileMode) {
    if (path_.size() > 511) path_.resize(511);
}

FileDownload::~FileDownload() { closeFile(); }

bool FileDownload::closeFile() {
    // fclose writes out what is still buffered, so a full disk may show only here. The failure
    // flag is not reset: calling this again, as the destructor does, is harmless and gives the
    // same answer.
    if (file_ && std::fclose(file_) != 0) writeFailed_ = true;
    file_ = nullptr;
    return !writeFailed_;
}

size_t FileDownload::write(char* data, size_t size, size_t count, void* self) {
    auto* download = static_cast<FileDownload*>(self);
    // Opening is put off until body bytes come, so a transfer without any neither creates nor
    // truncates a file.
    if (!download->file_) {
        if (!(download->file_ = std::fopen(download->path_.c_str(), download->mode_))) {
            // errno is saved at once, before another call can change it. The transfer then ends
            // with CURLE_WRITE_ERROR, which Downloader::run checks together with openError().
            download->openError_ = errno;
            return CURL_WRITEFUNC_ERROR;
        }
        download->made_ = true;
    }
    // fwrite counts items while libcurl expects bytes. A smaller number than it handed over makes
    // it end the transfer.
    const size_t written = std::fwrite(data, size, count, download->file_) * size;
    if (written != size * count) download->writeFailed_ = true;
    return written;
}

int FileDownload::progress(void* self, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto* download = static_cast<FileDownload*>(self);
    // Tested before the hook, so a transfer without one can be ended too.
    if (transfersStopped()) return 1;
    return download->hook_ ? download->hook_(download->curl_.get(), total, received) : 0;
}

bool FileDownload::setUp(const Settings& settings, ProgressHook hook) {
    hook_ = std::move(hook);
    CURL* curl = curl_.get();
    // The chain ends at the first refusal. Connecting may take 10 seconds; the transfer as a whole
    // has no limit, so a large file is not cut off.
    if (!curl || !curl_.setCommon(error_, TlsSettings{}) || !curl_.setHeaders(settings.headers) ||
        !ok(curl_easy_setopt(curl, CURLOPT_WRITEDATA, this)) ||
        !ok(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &FileDownload::write)) ||
        !ok(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L)) ||
        !ok(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &FileDownload::progress)) ||
        !ok(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this)) || !curl_.setTimeouts(10, 0))
        return false;
    if (settings.maxSpeed <= 0) {
        if (!ok(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L)) ||
            !ok(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 10L)))
            return false;
        lowSpeedArmed_ = true;
    }
    // With FAILONERROR a status of 400 or more fails the transfer and its body is not delivered,
    // which keeps an error page out of the file.
    if (!ok(curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L)) || !GlobalFunc::SetUrlOption(curl, settings.url) ||
        !curl_.followRedirects() || !curl_.setHeaderSink(headers_))
        return false;
    if (settings.maxSpeed > 0 &&
        !ok(curl_easy_setopt(curl, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(settings.maxSpeed))))
        return false;
    if (settings.resumeFrom > 0) {
        engine::logDebug("download tmpFileSize:%lld", static_cast<long long>(settings.resumeFrom));
        if (!ok(curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(settings.resumeFrom))))
            return false;
    }
    if (!settings.proxy.empty() && !ok(curl_easy_setopt(curl, CURLOPT_PROXY, settings.proxy.c_str()))) {
        engine::logError("%s", settings.proxyError);
        return false;
    }
    return true;
}

CURLcode FileDownload::perform() { return curl_easy_perform(curl_.get()); }

long FileDownload::responseCode() const {
    long code = -1;
    return ok(curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &code)) ? code : -1;
}

}  // namespace engine::network
