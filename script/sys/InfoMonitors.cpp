#include "script/sys/InfoMonitors.h"

#include <algorithm>
#include <any>
#include <array>
#include <ctime>
#include <map>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/PlatformTaskWorker.h"
#include "platform/MachineInfo.h"
#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::Python::sys {
namespace {

using Figures = std::vector<long>;

// What one sample hands to the game thread: the callback's figures and, for the I/O
// monitor, the second callback's.
struct Sample {
    Figures first, second;
};

uint64_t nowMilliseconds()
{
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

Figures sampleMemory()
{
    constexpr uint64_t kMiB = 1024 * 1024;
    uint64_t total = platform::totalMemoryBytes(), available = platform::availableMemoryBytes();
    long load = total ? static_cast<long>((total - available) * 100 / total) : 0;
    return {static_cast<long>(total / kMiB), static_cast<long>(available / kMiB),
            static_cast<long>(platform::processResidentBytes() / kMiB), load};
}

// The previous reading of the process sample (touched only by the worker).
struct CpuReading {
    uint64_t tick = 0, processMs = 0, idle = 0, total = 0;
};

Figures sampleProcess(CpuReading& last)
{
    CpuReading now{nowMilliseconds(), platform::processCpuMilliseconds(), 0, 0};
    platform::systemCpuTicks(now.idle, now.total);
    uint64_t elapsed = now.tick > last.tick ? now.tick - last.tick : 1;
    long process = static_cast<long>((now.processMs - last.processMs) * 100 / elapsed /
                                     static_cast<uint64_t>(platform::processorCount()));
    uint64_t totalDelta = now.total - last.total;
    long system = totalDelta ? 100 - static_cast<long>((now.idle - last.idle) * 100 / totalDelta) : 0;
    last = now;
    return {process, system};
}

// The previous reading of the I/O sample (touched only by the worker): the system-wide sums
// over the processes we may read, and each of those processes' own counters.
struct IoReading {
    bool valid = false;
    uint64_t tick = 0;
    platform::IoCounters system{}, process{};
    std::map<int, std::array<uint64_t, 6>> byProcess;
};

// Per-second rates since the last reading, each kept to its low 32 bits.
Figures ratesSince(const platform::IoCounters& now, const platform::IoCounters& last, uint64_t elapsed)
{
    Figures rates;
    for (int i = 0; i < 6; ++i) {
        uint64_t delta = now[i] > last[i] ? now[i] - last[i] : 0;
        rates.push_back(static_cast<long>(static_cast<uint32_t>(delta * 1000 / elapsed)));
    }
    return rates;
}

Sample sampleIo(IoReading& last)
{
    IoReading now;
    now.tick = nowMilliseconds();
    for (int pid : platform::processIds()) {
        platform::IoCounters counters{};
        if (!platform::processIoCounters(pid, counters))
            continue;
        auto& kept = now.byProcess[pid];
        for (int i = 0; i < 6; ++i) {
            kept[i] = counters[i];
            now.system[i] += counters[i];
        }
    }
    now.valid = !now.byProcess.empty();
    platform::processIoCounters(0, now.process);
    // A process that ended (or can no longer be read) leaves the previous sums, so its
    // counters do not turn into a negative rate.
    for (const auto& [pid, counters] : last.byProcess) {
        if (now.byProcess.count(pid) == 0) {
            for (int i = 0; i < 6; ++i)
                last.system[i] -= std::min(last.system[i], counters[i]);
        }
    }
    Sample sample;
    if (now.valid && last.valid) {
        uint64_t elapsed = now.tick > last.tick ? now.tick - last.tick : 1;
        sample.first = ratesSince(now.system, last.system, elapsed);
        sample.second = ratesSince(now.process, last.process, elapsed);
    }
    last = std::move(now);
    return sample;
}

struct Monitor {
    const char* key;
    PyRef callback;
    PyRef secondCallback;
    int interval = 0;
    int counter = 0;
    bool pending = false;
    CpuReading cpu;
    IoReading io;
};

Monitor g_monitors[] = {{"get_memory_info", {}, {}, 0, 0, false, {}, {}},
                        {"get_process_info", {}, {}, 0, 0, false, {}, {}},
                        {"get_io_info", {}, {}, 0, 0, false, {}, {}}};

Sample take(InfoMonitor kind, Monitor& monitor)
{
    switch (kind) {
    case InfoMonitor::Memory: return {sampleMemory(), {}};
    case InfoMonitor::Process: return {sampleProcess(monitor.cpu), {}};
    default: return sampleIo(monitor.io);
    }
}

bool deliverable(InfoMonitor kind, const Figures& figures)
{
    if (figures.empty())
        return false;
    if (kind == InfoMonitor::Process)
        return figures[0] > 0 && figures[1] > 0;
    for (long figure : figures)
        if (figure != 0)
            return true;
    return false;
}

void callWithFigures(const PyRef& callback, const Figures& figures)
{
    if (!callback)
        return;
    PyRef args = PyRef::steal(PyTuple_New(static_cast<Py_ssize_t>(figures.size())));
    for (size_t i = 0; args && i < figures.size(); ++i)
        PyTuple_SET_ITEM(args.get(), static_cast<Py_ssize_t>(i), PyLong_FromLong(figures[i]));
    PyRef result = args ? PyRef::steal(PyObject_Call(callback.get(), args.get(), nullptr)) : PyRef();
    if (!result)
        Debug::printPythonError();
}

void deliver(InfoMonitor kind, const Sample& sample)
{
    Monitor& monitor = g_monitors[static_cast<int>(kind)];
    monitor.pending = false;
    if (!deliverable(kind, sample.first))
        return;
    callWithFigures(monitor.callback, sample.first);
    if (kind == InfoMonitor::Io)
        callWithFigures(monitor.secondCallback, sample.second);
}

void onFrame(InfoMonitor kind)
{
    Monitor& monitor = g_monitors[static_cast<int>(kind)];
    if (monitor.interval <= 0 || ++monitor.counter < monitor.interval)
        return;
    monitor.counter = 0;
    if (monitor.pending)
        return;
    monitor.pending = true;
    threadtask::PostTask([kind, &monitor]() -> std::any { return take(kind, monitor); },
                         [kind](std::any result) { deliver(kind, std::any_cast<const Sample&>(result)); });
}

PyRef held(PyObject* callback) { return callback && callback != Py_None ? PyRef::borrow(callback) : PyRef(); }

}  // namespace

bool startInfoMonitor(InfoMonitor kind, PyObject* callback, int interval, PyObject* secondCallback)
{
    if (!Director::hasInstance() || !Director::getInstance()->getScheduler())
        return false;
    threadtask::StartWorkThread();
    Monitor& monitor = g_monitors[static_cast<int>(kind)];
    monitor.callback = held(callback);
    monitor.secondCallback = held(secondCallback);
    monitor.interval = interval;
    monitor.counter = interval > 0 ? interval - 1 : 0;
    Director::getInstance()->getScheduler()->schedule([kind](float) { onFrame(kind); },
                                                      const_cast<char*>(monitor.key), 0.0f, false, monitor.key);
    return true;
}

void stopInfoMonitors()
{
    for (Monitor& monitor : g_monitors) {
        monitor.callback = PyRef();
        monitor.secondCallback = PyRef();
        monitor.interval = 0;
    }
}

}  // namespace engine::Python::sys
