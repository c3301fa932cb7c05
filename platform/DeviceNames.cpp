#include "platform/DeviceNames.h"

#include "platform/MachineInfo.h"
#include "platform/TextFile.h"

#include <cctype>
#include <sstream>

namespace engine::platform {
namespace {

// The value after "key" on the lines of a text ("key value" or "key=value" lines).
std::vector<std::string> valuesAfter(const std::string& text, const std::string& key)
{
    std::vector<std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        size_t separator = value.find_first_not_of(" \t:=");
        values.push_back(trimmed(separator == std::string::npos ? "" : value.substr(separator)));
    }
    return values;
}

std::string blockDeviceName(const std::string& disk)
{
    std::string folder = "/sys/block/" + disk + "/device/";
    std::string name = trimmed(readFirstLine(folder + "vendor") + " " + readFirstLine(folder + "model"));
    return name.empty() ? disk : name;
}

std::vector<std::string> networkAdapters()
{
    std::vector<std::string> names;
    for (const std::string& name : listFolder("/sys/class/net"))
        if (name != "lo")
            names.push_back(name);
    return names;
}

std::vector<std::string> displayAdapters()
{
    std::vector<std::string> names;
    for (const std::string& card : listFolder("/sys/class/drm")) {
        if (card.rfind("card", 0) != 0 || card.find('-') != std::string::npos)
            continue;
        std::vector<std::string> drivers = valuesAfter(readTextFile("/sys/class/drm/" + card + "/device/uevent"), "DRIVER");
        names.push_back(drivers.empty() ? card : card + " (" + drivers.front() + ")");
    }
    return names;
}

std::vector<std::string> opticalDrives()
{
    std::vector<std::string> names;
    for (const std::string& disk : listFolder("/sys/block"))
        if (disk.rfind("sr", 0) == 0)
            names.push_back(blockDeviceName(disk));
    return names;
}

std::vector<std::string> mice()
{
    std::vector<std::string> names;
    std::istringstream blocks(readTextFile("/proc/bus/input/devices"));
    std::string name;
    for (std::string line; std::getline(blocks, line);) {
        if (line.rfind("N: Name=", 0) == 0) {
            name = line.substr(8);
            if (name.size() >= 2 && name.front() == '"')
                name = name.substr(1, name.size() - 2);
        } else if (line.rfind("H: Handlers=", 0) == 0 && line.find("mouse") != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

std::vector<std::string> disks()
{
    std::vector<std::string> names;
    for (int i = 0;; ++i) {
        std::string disk = physicalDiskName(i);
        if (disk.empty())
            return names;
        names.push_back(blockDeviceName(disk));
    }
}

std::vector<std::string> storageControllers()
{
    std::vector<std::string> names;
    for (const std::string& host : listFolder("/sys/class/scsi_host")) {
        std::string name = readFirstLine("/sys/class/scsi_host/" + host + "/proc_name");
        names.push_back(name.empty() ? host : name);
    }
    return names;
}

std::vector<std::string> processors()
{
    return valuesAfter(readTextFile("/proc/cpuinfo"), "model name");
}

}  // namespace

std::vector<std::string> deviceNames(int classIndex)
{
    switch (classIndex) {
    case 1: return networkAdapters();
    case 2: return displayAdapters();
    case 3: return opticalDrives();
    case 4: return mice();
    case 5: return listFolder("/sys/bus/platform/devices");
    case 6: return disks();
    case 7: return storageControllers();
    case 8: return processors();
    default: return {};
    }
}

}  // namespace engine::platform
