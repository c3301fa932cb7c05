#include "platform/MachineInfo.h"

#include "platform/SignalSafeWriter.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <pwd.h>
#include <sstream>
#include <vector>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace engine::platform {
namespace {

std::string osReleaseValue(const std::string& key)
{
    std::string text = readTextFile("/etc/os-release");
    size_t at = text.find("\n" + key + "=");
    size_t start = at == std::string::npos ? (text.rfind(key + "=", 0) == 0 ? 0 : std::string::npos) : at + 1;
    if (start == std::string::npos)
        return {};
    start += key.size() + 1;
    std::string value = text.substr(start, text.find('\n', start) - start);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
        value = value.substr(1, value.size() - 2);
    return value;
}

uint64_t meminfoKiB(const char* key)
{
    char text[4096];
    if (readSmallFile("/proc/meminfo", text, sizeof(text)) < 0)
        return 0;
    return findNumberAfter(text, key);
}

std::string localeName()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(variable);
        if (value && *value)
            return value;
    }
    return "C";
}

bool isPlainLocale(const std::string& name)
{
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

std::string batteryFolder()
{
    for (const std::string& name : listFolder("/sys/class/power_supply")) {
        std::string folder = "/sys/class/power_supply/" + name;
        if (readFirstLine(folder + "/type") == "Battery" && readFirstLine(folder + "/present") != "0")
            return folder;
    }
    return {};
}

bool isWholeDisk(const std::string& name)
{
    for (const char* skipped : {"loop", "ram", "zram", "dm-", "md", "sr", "fd"})
        if (name.rfind(skipped, 0) == 0)
            return false;
    return true;
}

}  // namespace

std::string systemName()
{
    std::string pretty = osReleaseValue("PRETTY_NAME");
    if (!pretty.empty())
        return pretty;
    struct utsname names {};
    return uname(&names) == 0 ? names.sysname : "Linux";
}

std::string systemDescription()
{
    struct utsname names {};
    if (uname(&names) != 0)
        return systemName();
    return systemName() + " (" + names.sysname + " " + names.release + " " + names.machine + ")";
}

std::pair<int, int> kernelVersion()
{
    struct utsname names {};
    int major = 0, minor = 0;
    if (uname(&names) == 0)
        sscanf(names.release, "%d.%d", &major, &minor);
    return {major, minor};
}

uint64_t processResidentBytes()
{
    char text[256];
    if (readSmallFile("/proc/self/statm", text, sizeof(text)) <= 0)
        return 0;
    unsigned long long size = 0, resident = 0;
    if (sscanf(text, "%llu %llu", &size, &resident) != 2)
        return 0;
    return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

uint64_t availableMemoryBytes() { return meminfoKiB("MemAvailable:") * 1024; }

uint64_t totalMemoryBytes() { return meminfoKiB("MemTotal:") * 1024; }

bool diskSpace(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes)
{
    struct statvfs info {};
    if (statvfs(path.empty() ? "." : path.c_str(), &info) != 0)
        return false;
    freeBytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    totalBytes = static_cast<uint64_t>(info.f_blocks) * info.f_frsize;
    return true;
}

std::string hostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return {};
    return name;
}

int processorCount()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

uint64_t millisecondsSinceBoot()
{
    struct timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

std::string localeLanguage()
{
    std::string name = localeName();
    if (isPlainLocale(name))
        return "en";
    return name.substr(0, name.find_first_of("_.@"));
}

std::string localeCountry()
{
    std::string name = localeName();
    if (isPlainLocale(name))
        return "US";
    size_t underscore = name.find('_');
    if (underscore == std::string::npos)
        return {};
    return name.substr(underscore + 1, name.find_first_of(".@", underscore) - underscore - 1);
}

std::string localAppDataFolder()
{
    std::string folder;
    if (const char* data = getenv("XDG_DATA_HOME"); data && *data == '/') {
        folder = data;
    } else {
        const char* home = getenv("HOME");
        if (!home || !*home) {
            struct passwd* user = getpwuid(getuid());
            home = user ? user->pw_dir : nullptr;
        }
        if (!home || !*home)
            return {};
        folder = std::string(home) + "/.local/share";
    }
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

int batteryPercent()
{
    std::string folder = batteryFolder();
    if (folder.empty())
        return 255;
    std::string capacity = readFirstLine(folder + "/capacity");
    if (capacity.empty() || !isdigit(static_cast<unsigned char>(capacity[0])))
        return 255;
    return std::min(atoi(capacity.c_str()), 100);
}

int batteryState()
{
    std::string folder = batteryFolder();
    if (folder.empty())
        return 4;
    std::string status = readFirstLine(folder + "/status");
    if (status == "Full")
        return 3;
    if (status == "Charging")
        return batteryPercent() == 100 ? 3 : 2;
    if (status == "Discharging" || status == "Not charging")
        return 1;
    return 0;
}

uint64_t processCpuMilliseconds()
{
    std::string text = readTextFile("/proc/self/stat");
    size_t close = text.rfind(')');  // the command name may hold spaces and parentheses
    if (close == std::string::npos)
        return 0;
    unsigned long long userTicks = 0, systemTicks = 0;
    // After ") ": state, then fields 4 to 13, then utime (14) and stime (15).
    if (sscanf(text.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &userTicks,
               &systemTicks) != 2)
        return 0;
    return (userTicks + systemTicks) * 1000 / static_cast<uint64_t>(sysconf(_SC_CLK_TCK));
}

bool systemCpuTicks(uint64_t& idleTicks, uint64_t& totalTicks)
{
    std::string line = readTextFile("/proc/stat");
    unsigned long long v[8] = {};
    if (sscanf(line.c_str(), "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
               &v[6], &v[7]) < 4)
        return false;
    idleTicks = v[3] + v[4];
    totalTicks = 0;
    for (unsigned long long value : v)
        totalTicks += value;
    return true;
}

std::vector<int> processIds()
{
    std::vector<int> ids;
    for (const std::string& name : listFolder("/proc")) {
        if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            ids.push_back(atoi(name.c_str()));
    }
    return ids;
}

bool processIoCounters(int pid, IoCounters& counters)
{
    std::string text = readTextFile(pid > 0 ? "/proc/" + std::to_string(pid) + "/io" : std::string("/proc/self/io"));
    if (text.empty())
        return false;
    counters[0] = findNumberAfter(text.c_str(), "syscr:");
    counters[1] = findNumberAfter(text.c_str(), "syscw:");
    counters[2] = 0;
    counters[3] = findNumberAfter(text.c_str(), "rchar:");
    counters[4] = findNumberAfter(text.c_str(), "wchar:");
    counters[5] = 0;
    return true;
}

int audioDeviceCount(bool capture)
{
    std::string text = readTextFile("/proc/asound/pcm");
    const char* word = capture ? "capture" : "playback";
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

std::string physicalDiskName(int index)
{
    int seen = 0;
    for (const std::string& name : listFolder("/sys/block")) {
        if (!isWholeDisk(name))
            continue;
        if (seen++ == index)
            return name;
    }
    return {};
}

uint32_t foldDriveSerial(std::string_view serial)
{
    if (serial.empty() || static_cast<unsigned char>(serial[0]) >= 128)
        return 0;
    if (serial.substr(0, 4) == "WD-W")
        serial.remove_prefix(std::min<std::size_t>(5, serial.size()));
    uint64_t folded = 0;
    for (char ch : serial) {
        if (ch == '-')
            continue;
        unsigned value = 0;
        if (ch >= '1' && ch <= '9')
            value = static_cast<unsigned>(ch - '0');
        else if (isalpha(static_cast<unsigned char>(ch)))
            value = static_cast<unsigned>(toupper(static_cast<unsigned char>(ch)) - 'A' + 10);
        folded = folded * 10 + value;
    }
    return static_cast<uint32_t>(folded % 100000000u);
}

int driveVendorDigit(std::string_view model)
{
    if (model.find("IBM-") != std::string_view::npos)
        return 3;
    if (model.find("MAXTOR") != std::string_view::npos || model.find("Maxtor") != std::string_view::npos)
        return 4;
    if (model.find("WDC ") != std::string_view::npos)
        return 5;
    return 6;
}

uint32_t driveId(std::string_view serial, std::string_view model)
{
    return foldDriveSerial(serial) + static_cast<uint32_t>(driveVendorDigit(model)) * 100000000u;
}

uint32_t hardDriveId()
{
    std::string disk = physicalDiskName(0);
    if (disk.empty())
        return driveId({}, {});
    std::string folder = "/sys/block/" + disk + "/device/";
    std::string serial = readFirstLine(folder + "serial").substr(0, 21);
    if (serial.empty() || !isalnum(static_cast<unsigned char>(serial[0])))
        serial.clear();
    return driveId(serial, readFirstLine(folder + "model").substr(0, 41));
}

std::string hardDriveProductId()
{
    std::string disk = physicalDiskName(0);
    if (disk.empty())
        return {};
    std::string model = readFirstLine("/sys/block/" + disk + "/device/model");
    for (char& c : model)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return model.substr(0, 41);
}

}  // namespace engine::platform
