#include "script/sys/HostHelpers.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "platform/TextFile.h"
#include "script/sys/SysSupport.h"
#include "utils/UrlText.h"

namespace engine::GlobalFunc {
namespace {

// The address text of one entry, or empty (with its log line) when it does not convert.
std::string entryText(const addrinfo& entry)
{
    char text[65] = {};
    if (entry.ai_family == AF_INET) {
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry.ai_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, 22))
            return text;
        engine::log("ipv4 address to str error!:%d", errno);
    } else if (entry.ai_family == AF_INET6) {
        const auto* address = reinterpret_cast<const sockaddr_in6*>(entry.ai_addr);
        if (inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof(text)))
            return text;
        engine::log("ipv6 address to str error!:%d", errno);
    }
    return {};
}

std::string resolveWithSystem(const std::string& host, bool preferIPv4)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    const int code = getaddrinfo(host.c_str(), nullptr, &hints, &results);
    if (code != 0) {
        engine::logError("ERROR: GetIP getaddrinfo error for %s: %s", host.c_str(), gai_strerror(code));
        return {};
    }
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> owned(results, freeaddrinfo);
    std::string text;
    for (const addrinfo* entry = results; preferIPv4 && entry && text.empty(); entry = entry->ai_next)
        if (entry->ai_family == AF_INET)
            text = entryText(*entry);
    for (const addrinfo* entry = results; entry && text.empty(); entry = entry->ai_next)
        text = entryText(*entry);
    return text;
}

// libcurl's resolver as the last resort: a connection to the host, whose primary address
// is taken. Connecting only: nothing is sent.
std::string resolveWithCurl(const std::string& host)
{
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        engine::logError("ERROR: curl_easy_init failed!");
        return {};
    }
    char error[CURL_ERROR_SIZE] = {};
    const char* address = nullptr;
    if (curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error) != CURLE_OK ||
        curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L) != CURLE_OK ||
        curl_easy_setopt(curl.get(), CURLOPT_CONNECT_ONLY, 1L) != CURLE_OK ||
        curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 10L) != CURLE_OK || !SetUrlOption(curl.get(), host) ||
        curl_easy_perform(curl.get()) != CURLE_OK ||
        curl_easy_getinfo(curl.get(), CURLINFO_PRIMARY_IP, &address) != CURLE_OK) {
        engine::logError("ERROR: GetHostIPByName curl failed! :%s", error);
        return {};
    }
    return address ? address : "";
}

std::mutex& macLock()
{
    static std::mutex lock;
    return lock;
}

// The hardware address of the first adapter that qualifies, upper-case hex; empty when none.
std::string findMac(bool mustBeUp)
{
    for (const std::string& name : platform::listFolder("/sys/class/net")) {
        const std::string folder = "/sys/class/net/" + name + "/";
        if (platform::readFirstLine(folder + "type") != "1")  // ARPHRD_ETHER: the loopback is 772
            continue;
        if (mustBeUp && platform::readFirstLine(folder + "operstate") != "up")
            continue;
        std::string mac = platform::readFirstLine(folder + "address");
        std::erase(mac, ':');
        if (mac.size() != 12 || mac == "000000000000")
            continue;
        for (char& c : mac)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return mac;
    }
    return {};
}

}  // namespace

int NetLibStartup() { return 0; }

void NetLibShutdown() {}

std::string GetHostIPByName(const std::string& host, bool preferIPv4)
{
    if (host.empty())
        return {};
    std::string text = resolveWithSystem(host, preferIPv4);
    return text.empty() ? resolveWithCurl(host) : text;
}

void GetHostIPByNameAsync(const std::string& host, PyObject* callable)
{
    std::shared_ptr<PyObject> held = Python::sys::shareCallback(callable);
    ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kNetworkWorker)->enqueue([host, held] {
        std::string address = GetHostIPByName(host, false);
        Python::sys::runOnGameThread([held, address] {
            if (held)
                Python::sys::callAtOnce(held.get(), "(s)", address.c_str());
        });
    });
}

std::string GetLocalIP(bool preferIPv4)
{
    char name[257] = {};
    if (gethostname(name, 256) != 0)
        return {};
    return GetHostIPByName(name, preferIPv4);
}

std::string GetMACAddress()
{
    static std::string last;
    std::string found = findMac(true);
    if (found.empty())
        found = findMac(false);
    std::lock_guard lock(macLock());
    if (!found.empty())
        last = found;
    return last;
}

std::string GetMacIdentifier()
{
    std::string mac = GetMACAddress();
    std::erase(mac, ':');
    if (mac.size() > 15)
        mac.resize(15);
    mac.insert(0, 16 - mac.size(), '0');
    return mac;
}

std::string UrlWithFallbackHost(const std::string& url, const std::string& fallbackHost)
{
    std::string scheme, path;
    const std::string host = SplitUrl(url, scheme, path);
    if (fallbackHost.empty() || host.empty())
        return url;
    // "name:port" and "[v6]:port" resolve without their port.
    std::string name = host, port;
    if (host.front() == '[') {
        const size_t close = host.find(']');
        name = host.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        if (close != std::string::npos && close + 1 < host.size() && host[close + 1] == ':')
            port = host.substr(close + 1);
    } else if (const size_t colon = host.rfind(':'); colon != std::string::npos && host.find(':') == colon) {
        name = host.substr(0, colon);
        port = host.substr(colon);
    }
    if (!GetHostIPByName(name, false).empty())
        return url;
    const bool fallbackHasPort = fallbackHost.front() == '[' ? fallbackHost.find("]:") != std::string::npos
                                                             : fallbackHost.find(':') != std::string::npos &&
                                                                   fallbackHost.find(':') == fallbackHost.rfind(':');
    return scheme + fallbackHost + (fallbackHasPort ? "" : port) + path;
}

bool SetUrlOption(CURL* handle, const std::string& url)
{
    return !url.empty() && curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK;
}

}  // namespace engine::GlobalFunc
