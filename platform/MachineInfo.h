#pragma once
// Facts about the machine and this process, read from the kernel (/proc, /sys,
// statvfs, uname) and the environment.
#include <cstdint>
#include <string>
#include <utility>

namespace engine::platform {

// The distribution's name ("Debian GNU/Linux 12 (bookworm)"), else the kernel's.
std::string systemName();
// systemName() with the kernel release and machine, for crash reports.
std::string systemDescription();
// (major, minor) of the kernel release.
std::pair<int, int> kernelVersion();

uint64_t processResidentBytes();
uint64_t availableMemoryBytes();
uint64_t totalMemoryBytes();
// Free and total bytes of the file system holding path; false when the query fails.
bool diskSpace(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes);

// The host name; the empty text when the system gives none.
std::string hostName();
int processorCount();
uint64_t millisecondsSinceBoot();

// Language and region of the user's locale (LC_ALL, LC_MESSAGES, LANG): "zh_CN.UTF-8"
// gives "zh" and "CN"; the C/POSIX locale gives "en" and "US".
std::string localeLanguage();
std::string localeCountry();

// $XDG_DATA_HOME or ~/.local/share, with a trailing '/'; empty when neither is known.
std::string localAppDataFolder();

// Battery charge in percent, 255 when unknown or absent.
int batteryPercent();
// 0 unknown, 1 discharging, 2 charging, 3 full, 4 no battery.
int batteryState();

// CPU time this process has used (user and system), in milliseconds.
uint64_t processCpuMilliseconds();
// The system's idle and total CPU time since boot, in clock ticks; false when unreadable.
bool systemCpuTicks(uint64_t& idleTicks, uint64_t& totalTicks);

// I/O counters since boot: read operations, write operations, other operations, bytes
// read, bytes written, other bytes. The system's are those of its whole disks; the
// process's are its read and write calls. False when unreadable.
using IoCounters = uint64_t[6];
bool systemIoCounters(IoCounters& counters);
bool processIoCounters(IoCounters& counters);

// Sound devices that can record / play (ALSA pcm devices).
int audioDeviceCount(bool capture);

// Whole disks (not partitions, loop or RAM devices), in kernel order.
std::string physicalDiskName(int index);
// The serial of a disk folded to a 32-bit number; 0 when it has none.
uint32_t hardDriveId(int index);
// The model of disk 0 in upper case, at most 41 characters; empty when unknown.
std::string hardDriveProductId();

}  // namespace engine::platform
