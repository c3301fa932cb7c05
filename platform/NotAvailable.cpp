#include "platform/NotAvailable.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace engine::platform {
namespace {

std::atomic<NotAvailableSink> g_sink{nullptr};
std::mutex g_lock;
std::set<std::string, std::less<>> g_reported;

}  // namespace

void setNotAvailableSink(NotAvailableSink sink) { g_sink.store(sink); }

bool reportNotAvailable(std::string_view facility)
{
    {
        std::lock_guard lock(g_lock);
        if (!g_reported.emplace(facility).second)
            return false;
    }
    std::string line = std::string(facility) + " is not available on this platform";
    if (NotAvailableSink sink = g_sink.load())
        sink(line.c_str());
    else
        fprintf(stderr, "%s\n", line.c_str());
    return false;
}

}  // namespace engine::platform
