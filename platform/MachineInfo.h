#pragma once
// Facts about the machine and this process, read from the kernel (/proc, /sys,
// statvfs, uname) and the environment.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// I/O counters of a process since it started: read operations, write operations, other
// operations, bytes read, bytes written, other bytes (its read and write calls; no "other"
// kind here). pid 0 is this process. False when the process is gone or not ours to read.
using IoCounters = uint64_t[6];
bool processIoCounters(int pid, IoCounters& counters);
// The ids of the running processes.
std::vector<int> processIds();

// Sound devices that can record / play (ALSA pcm devices).
int audioDeviceCount(bool capture);

// Whole disks (not partitions, loop or RAM devices), in kernel order.
std::string physicalDiskName(int index);
// A disk serial folded to a number below 100,000,000: "WD-W" serials lose their first five
// characters, '-' is skipped, every other character shifts a decimal accumulator and adds
// 1-9 for its digit, 10-35 for a letter, 0 for anything else. The accumulator is unsigned
// 64-bit, so long serials never fold to a negative number. An empty serial, or one starting
// with a byte of 128 or more, folds to 0.
uint32_t foldDriveSerial(std::string_view serial);
// The leading digit of a drive id from its model: 3 IBM, 4 Maxtor, 5 Western Digital, 6 others.
int driveVendorDigit(std::string_view model);
// fold + vendor digit x 100,000,000: 0 ... 699,999,999.
uint32_t driveId(std::string_view serial, std::string_view model);
// The id of the first whole disk, from its serial (at most 21 characters, kept only when it
// starts with a letter or digit) and model in sysfs.
uint32_t hardDriveId();
// The model of disk 0 in upper case, at most 41 characters; empty when unknown.
std::string hardDriveProductId();

}  // namespace engine::platform
