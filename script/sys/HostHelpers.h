#pragma once
// Host and adapter helpers behind C_sys and the HTTP client: host lookup (on the calling
// thread, or on the network worker with a script callback), the local address, the MAC
// address, and the libcurl URL option.
#include <string>

#include "script/PythonApi.h"

typedef void CURL;

namespace engine::GlobalFunc {

// The socket library needs no start here: 0 (ready). The end does nothing.
int NetLibStartup();
void NetLibShutdown();

// Address text of the host: getaddrinfo (the first IPv4 entry when preferIPv4, else the first
// entry that converts), then libcurl's own lookup; empty when nothing resolves, after
// "ERROR: GetIP getaddrinfo error ..." and "ERROR: GetHostIPByName curl failed! ...".
std::string GetHostIPByName(const std::string& host, bool preferIPv4);
// Resolves on the network worker and calls callable (when callable) with the address text on
// the game thread. Each request holds its own reference to its callable.
void GetHostIPByNameAsync(const std::string& host, PyObject* callable);
// The host name resolved by GetHostIPByName (preferIPv4); empty when it cannot be read.
std::string GetLocalIP(bool preferIPv4 = true);
// 12 upper-case hex digits of the first adapter that is up with a hardware address (else the
// first Ethernet adapter with one); a later call that finds none answers the last one found.
std::string GetMACAddress();
// GetMACAddress without ':' made exactly 16 characters: padded on the left with '0', or cut.
std::string GetMacIdentifier();
// The URL with the fallback host in place of its own host when that host (without its port)
// does not resolve; the port stays unless the fallback names its own. A host that resolves,
// an empty fallback or a URL without "://" leaves the URL as it is.
std::string UrlWithFallbackHost(const std::string& url, const std::string& fallbackHost);
// False for an empty URL; else whether libcurl accepted it.
bool SetUrlOption(CURL* handle, const std::string& url);

}  // namespace engine::GlobalFunc
