// C_sys: machine and device information, the multi-instance lock, shared memory between
// processes and the periodic information callbacks.
#include <atomic>
#include <map>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "platform/DeviceNames.h"
#include "platform/InstanceLock.h"
#include "platform/MachineInfo.h"
#include "platform/NotAvailable.h"
#include "platform/SharedMemory.h"
#include "script/PyRef.h"
#include "script/sys/InfoMonitors.h"
#include "script/sys/SysSupport.h"

namespace engine::Python::sys {
namespace {

// Answers scripts' questions about the machine, takes the instance lock, exchanges text with other
// processes through shared memory and starts the periodic information callbacks. Device names come
// by two routes: asked for directly, or gathered on a worker thread into one process-wide store
// whose state number tells readers when the names may be used. Creating, writing and destroying
// shared memory go through one process-wide writer, while reading opens a block by name without
// it. The three monitor setters share one argument parser. Scripts reach all of this through the
// method table at the end.
PyObject* textList(const std::vector<std::string>& texts)
{
    PyRef list = PyRef::steal(PyList_New(0));
    for (const std::string& text : texts) {
        PyRef item = PyRef::steal(textResult(text));
        // PyList_Append takes its own reference, so the item's is dropped each round. With no
        // texts this check never runs, and a list that could not be made is returned as null with
        // Python's error set.
        if (!list || !item || PyList_Append(list.get(), item.get()) != 0)
            return nullptr;
    }
    return list.release();
}

PyObject* getComputerName(PyObject*, PyObject*)
{
    std::string name = platform::hostName();
    if (name.empty()) {
        engine::logError("ERROR:获取电脑名称失败");
        return textResult("未知的电脑名称");
    }
    return textResult(name);
}

// The method argument chose among the Windows drive queries; every one reads the same disk here.
PyObject* getDriveId(PyObject*, PyObject* args)
{
    int method = 0;
    // The number is parsed only for its type: a text still raises TypeError, a missing argument is
    // accepted.
    if (!PyArg_ParseTuple(args, "|i", &method))
        return nullptr;
    return PyLong_FromUnsignedLong(platform::hardDriveId());
}

PyObject* getDriveProductId(PyObject*, PyObject*) { return textResult(platform::hardDriveProductId()); }

// The device names gathered off the game thread: 0 never run, 1 running, 2 finished.
struct DeviceNameStore {
    std::mutex lock;
    // Read without the lock, hence atomic. It becomes 2 only after the names are in place, so
    // whoever reads 2 finds them complete.
    std::atomic<int> state{0};
    std::map<int, std::vector<std::string>> names;
};

DeviceNameStore& deviceNameStore()
{
    static DeviceNameStore store;
    return store;
}

// Answers from the store once a gathering has finished, otherwise asks the platform on the calling
// thread. A gathered class without devices is still in the store and gives an empty list. Stored
// names are not refreshed until CreateThreadToGetDeviceName runs again.
PyObject* getDeviceName(PyObject*, PyObject* args)
{
    int classIndex = 0;
    if (!PyArg_ParseTuple(args, "i", &classIndex))
        return nullptr;
    DeviceNameStore& store = deviceNameStore();
    if (store.state.load() == 2) {
        // Held until the list is built, because found points into the map that a new gathering
        // replaces.
        std::lock_guard lock(store.lock);
        auto found = store.names.find(classIndex);
        if (found != store.names.end())
            return textList(found->second);
    }
    return textList(platform::deviceNames(classIndex));
}

PyObject* createThreadToGetDeviceName(PyObject*, PyObject*)
{
    DeviceNameStore& store = deviceNameStore();
    // Only a running gathering refuses; after a finished one the names are cleared and gathered
    // anew. Test and store are separate steps, but the GIL is held across both, so two script
    // calls cannot both get through.
    if (store.state.load() == 1)
        Py_RETURN_FALSE;
    {
        std::lock_guard lock(store.lock);
        store.names.clear();
    }
    // Stored before the task is queued, so this 1 cannot overwrite the 2 of a quick gathering,
    // which would make every later call answer False.
    store.state.store(1);
    // Gathered on the log worker; the state becomes ready on the game thread. Processors
    // (class 8) are never gathered here: GetDeviceName collects them when asked.
    ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLogWorker)->enqueue([&store] {
        // Filled without the lock, so readers wait only for the move below and not for the device
        // queries.
        std::map<int, std::vector<std::string>> gathered;
        for (int classIndex = 1; classIndex <= 7; ++classIndex)
            gathered[classIndex] = platform::deviceNames(classIndex);
        {
            std::lock_guard lock(store.lock);
            store.names = std::move(gathered);
        }
        runOnGameThread([&store] { store.state.store(2); });
    });
    Py_RETURN_TRUE;
}

PyObject* getDeviceNameInThread(PyObject*, PyObject*)
{
    DeviceNameStore& store = deviceNameStore();
    // States 0 and 1 look the same to scripts: a gathering never started also answers (False,
    // None).
    if (store.state.load() != 2)
        return Py_BuildValue("(OO)", Py_False, Py_None);
    PyRef map = PyRef::steal(PyDict_New());
    std::lock_guard lock(store.lock);
    for (const auto& [classIndex, names] : store.names) {
        PyRef key = PyRef::steal(PyLong_FromLong(classIndex));
        PyRef list = PyRef::steal(textList(names));
        // A map that could not be made is caught here too: a finished store holds seven classes,
        // so the loop does run.
        if (!map || !key || !list || PyDict_SetItem(map.get(), key.get(), list.get()) != 0)
            return nullptr;
    }
    return Py_BuildValue("(OO)", Py_True, map.get());
}

PyObject* getRecordDevNum(PyObject*, PyObject*) { return PyLong_FromLong(platform::audioDeviceCount(true)); }

PyObject* getPlayDevNum(PyObject*, PyObject*) { return PyLong_FromLong(platform::audioDeviceCount(false)); }

PyObject* isMultiOpen(PyObject*, PyObject* args)
{
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "s", &name))
        return nullptr;
    switch (platform::acquireInstanceLock(name)) {
    case platform::InstanceLockResult::HeldElsewhere:
        engine::logError("App has been running, this is multi open!");
        return PyLong_FromLong(1);
    // A lock that could not be created answers 0, just like one that was taken, so the script
    // carries on; only the log tells the two apart.
    case platform::InstanceLockResult::Failed:
        engine::logError("IsMultiOpen: Internal Create Error\n");
        return PyLong_FromLong(0);
    default:
        return PyLong_FromLong(0);
    }
}

platform::SharedMemoryWriter& sharedMemoryWriter()
{
    static platform::SharedMemoryWriter writer;
    return writer;
}

// Turns a status into a Python exception with the number in hexadecimal: status 10 reads "failed
// with error 0xA". The longest text is 20 characters, 8 digits and the terminator, 29 of the 64
// bytes.
PyObject* sharedMemoryFailure(const char* method, platform::SharedMemoryStatus status)
{
    char reason[64];
    snprintf(reason, sizeof(reason), "failed with error 0x%X", static_cast<unsigned>(status));
    return failure(method, reason);
}

PyObject* createShareMem(PyObject*, PyObject* args)
{
    const char *backingFile = nullptr, *name = nullptr;
    int payloadSize = 0;
    if (!PyArg_ParseTuple(args, "ssi", &backingFile, &name, &payloadSize))
        return nullptr;
    // ReadShareMem repeats this default name. The two must stay alike, or a reader that passes an
    // empty name looks for a different block.
    auto status = sharedMemoryWriter().create(*name ? name : "Local//_ZQM_MAP_", payloadSize, backingFile);
    if (status != platform::SharedMemoryStatus::Ok)
        return sharedMemoryFailure("CreateShareMem", status);
    Py_RETURN_NONE;
}

PyObject* destroyShareMem(PyObject*, PyObject*)
{
    sharedMemoryWriter().destroy();
    Py_RETURN_NONE;
}

PyObject* writeShareMem(PyObject*, PyObject* args)
{
    int id = 0;
    const char* payload = nullptr;
    Py_ssize_t length = 0;
    // s# passes the length along, so a payload may contain zero bytes, which a plain s would
    // reject.
    if (!PyArg_ParseTuple(args, "is#", &id, &payload, &length))
        return nullptr;
    // Writer and reader convert the id the same way, so a negative one still matches: -1 is
    // 4294967295 on both sides.
    auto status = sharedMemoryWriter().write(static_cast<uint32_t>(id), std::string_view(payload, static_cast<size_t>(length)));
    if (status != platform::SharedMemoryStatus::Ok)
        return sharedMemoryFailure("WriteShareMem", status);
    Py_RETURN_NONE;
}

PyObject* readShareMem(PyObject*, PyObject* args)
{
    const char* name = nullptr;
    int id = 0;
    if (!PyArg_ParseTuple(args, "si", &name, &id))
        return nullptr;
    std::string payload;
    auto status = platform::readSharedMemory(*name ? name : "Local//_ZQM_MAP_", static_cast<uint32_t>(id), payload);
    if (status != platform::SharedMemoryStatus::Ok)
        return sharedMemoryFailure("ReadShareMem", status);
    return textResult(payload);
}

// No display adapter's statistics can be opened here: the first call answers the sampler's
// "no adapter" status and the callback is never called.
PyObject* setGpuInfoCallback(PyObject*, PyObject* args)
{
    PyObject* callback = nullptr;
    int interval = 0;
    if (!PyArg_ParseTuple(args, "Oi", &callback, &interval))
        return nullptr;
    platform::reportNotAvailable("GPU statistics");
    // Belongs to the process, not the interpreter: after an interpreter restart the first call
    // answers 0.
    static bool initialised = false;
    if (initialised)
        return PyLong_FromLong(0);
    initialised = true;
    constexpr int kNoAdapter = -10;
    engine::log("gpu info init = [%d]", kNoAdapter);
    return PyLong_FromLong(kNoAdapter);
}

// False means the arguments were wrong and Python's error is set. A monitor that could not start
// is only logged and still gives true, so SetMemoryInfoCallback answers 1 in that case too.
bool startMonitor(PyObject* args, InfoMonitor monitor)
{
    PyObject *callback = nullptr, *second = nullptr;
    int interval = 0;
    // Only the I/O monitor takes a third argument. For the others the format ends at two, the
    // extra pointer is ignored and second stays null; a third argument raises TypeError.
    if (!PyArg_ParseTuple(args, monitor == InfoMonitor::Io ? "Oi|O" : "Oi", &callback, &interval, &second))
        return false;
    if (!startInfoMonitor(monitor, callback, interval, second))
        engine::logError("ERROR: no director to count the frames of the machine figures");
    return true;
}

PyObject* setIoInfoCallback(PyObject*, PyObject* args)
{
    if (!startMonitor(args, InfoMonitor::Io))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* setMemoryInfoCallback(PyObject*, PyObject* args)
{
    if (!startMonitor(args, InfoMonitor::Memory))
        return nullptr;
    return PyLong_FromLong(1);
}

PyObject* setProcessInfoCallback(PyObject*, PyObject* args)
{
    static bool logged = false;
    // The processor count is logged once per process, even when the arguments then prove wrong.
    if (!logged) {
        logged = true;
        engine::log("cpu count = %d", platform::processorCount());
    }
    if (!startMonitor(args, InfoMonitor::Process))
        return nullptr;
    Py_RETURN_NONE;
}

}  // namespace

// SysModule copies these entries until it meets a null name, so new ones go above the last line.
// All areas share one module: a name repeated in a later table would replace the earlier function.
PyMethodDef kMachineMethods[] = {
    {"GetComputerName", getComputerName, METH_NOARGS,
     "GetComputerName() -> str\nThe machine's host name"},
    {"GetDriveID", getDriveId, METH_VARARGS,
     "GetDriveID(drive: int = 0, /) -> int\nThe serial number of the hard drive (the drive argument is ignored here)"},
    {"GetDriveProductID", getDriveProductId, METH_NOARGS,
     "GetDriveProductID() -> str\nThe product name of the hard drive"},
    {"GetDeviceName", getDeviceName, METH_VARARGS,
     "GetDeviceName(deviceClass: int) -> list[str]\n"
     "The names of the devices of a class (1 network, 2 display, 3 CD-ROM, 4 mice, 5 system, 6 disks, 7 SCSI/RAID, 8 processors)"},
    {"CreateThreadToGetDeviceName", createThreadToGetDeviceName, METH_NOARGS,
     "CreateThreadToGetDeviceName() -> bool\n"
     "Starts gathering the device names in the background; False while a gathering runs"},
    {"GetDeviceNameInThread", getDeviceNameInThread, METH_NOARGS,
     "GetDeviceNameInThread() -> (bool, dict | None)\n"
     "(True, {class: names}) once the background gathering is done, else (False, None)"},
    {"GetRecordDevNum", getRecordDevNum, METH_NOARGS,
     "GetRecordDevNum() -> int\nThe number of sound recording devices"},
    {"GetPlayDevNum", getPlayDevNum, METH_NOARGS,
     "GetPlayDevNum() -> int\nThe number of sound playback devices"},
    {"IsMultiOpen", isMultiOpen, METH_VARARGS,
     "IsMultiOpen(name: str) -> int\nTakes the named instance lock; 1 when another running program holds it already"},
    {"CreateShareMem", createShareMem, METH_VARARGS,
     "CreateShareMem(backingFile: str, name: str, size: int) -> None\n"
     "Creates a block of memory shared with other processes ('' for the default name or no backing file)"},
    {"DestroyShareMem", destroyShareMem, METH_NOARGS,
     "DestroyShareMem() -> None\nCloses the shared memory block made by CreateShareMem"},
    {"WriteShareMem", writeShareMem, METH_VARARGS,
     "WriteShareMem(id: int, payload: str) -> None\n"
     "Writes the payload under a non-zero id into the shared memory block"},
    {"ReadShareMem", readShareMem, METH_VARARGS,
     "ReadShareMem(name: str, id: int) -> str\n"
     "The payload another process wrote under the id into the named shared block"},
    {"SetGpuInfoCallback", setGpuInfoCallback, METH_VARARGS,
     "SetGpuInfoCallback(callback: object, interval: int) -> int\n"
     "Does nothing on this platform (no GPU statistics); answers -10 on the first call, then 0"},
    {"SetIoInfoCallback", setIoInfoCallback, METH_VARARGS,
     "SetIoInfoCallback(callback: object, interval: int, processCallback: object = None, /) -> None\n"
     "Every interval frames calls callback with six per-second I/O rates of the system, processCallback with this process's"},
    {"SetMemoryInfoCallback", setMemoryInfoCallback, METH_VARARGS,
     "SetMemoryInfoCallback(callback: object, interval: int) -> int\n"
     "Every interval frames calls callback(totalMB, availableMB, processMB, loadPercent); answers 1"},
    {"SetProcessInfoCallback", setProcessInfoCallback, METH_VARARGS,
     "SetProcessInfoCallback(callback: object, interval: int) -> None\n"
     "Every interval frames calls callback(processCpuPercent, systemCpuPercent)"},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace engine::Python::sys
