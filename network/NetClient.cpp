/*
 * Connects the command stream to a script object, and records that stream to a file or plays one
 * back. ProcessServerCmd drives it: it settles a pending connect, delivers replayed commands, then
 * lets the base class read the socket. Live and replayed commands both go through OnServerCmd,
 * which gives the script only the id while the command stays in current, where WriteRecordFile
 * finds it. The scheme is chosen module-wide, but each client remembers the one it opened with.
 */
#include "network/NetClient.h"

#include <fstream>
#include <iterator>

#include "engine/base/Director.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/InputListeners.h"
#include "files/FileUtils.h"
#include "script/Call.h"
#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::net {
namespace {

// Spreads a long replay over several calls: 20 commands go out as 8, 8 and 4, and the third call
// also finds the end.
constexpr int kReplayPerCall = 8;

constexpr const char* kSchemeChangeEvent = "record_scheme_change";

unsigned g_recordScheme = 0;

// The callback's result as an unsigned byte; 0 for anything that is not an integer.
uint8_t resultByte(PyObject* result) {
    // A null result means the call raised; the error is printed here and the answer counts as 0.
    if (!result) {
        Debug::printPythonError();
        return 0;
    }
    uint8_t value = 0;
    if (PyLong_Check(result)) {
        // The mask conversion wraps instead of raising on large or negative numbers, and the cast
        // keeps the low byte: 257 gives 1, -1 gives 255. True passes the check too and gives 1.
        const unsigned long number = PyLong_AsUnsignedLongMask(result);
        value = static_cast<uint8_t>(number);
    }
    Py_DECREF(result);
    PyErr_Clear();
    return value;
}

bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

CNetClient::CNetClient(PyObject* object, bool cacheOnServerCmd) : pyObject_(object) {
    if (cacheOnServerCmd) {
        // This strong reference can form a cycle with the script object, which is why traverse
        // reports it and Destroy drops it. A missing method leaves the cache null, and
        // callOnServerCmd then looks it up by name on each call.
        onServerCmdCache_ = PyObject_GetAttrString(object, "OnServerCmd");
        if (!onServerCmdCache_) PyErr_Clear();
    }
}

CNetClient::~CNetClient() {
    if (schemeListener_) {
        // Unregistered already when the director's dispatcher went first.
        if (schemeListener_->isRegistered()) EventDispatcher::getInstance()->removeEventListener(schemeListener_);
        schemeListener_->release();
    }
    Destroy();
}

// May run more than once, as the destructor calls it again: both fields are null afterwards.
// Py_CLEAR nulls the field before dropping the reference, so script code run by that drop never
// sees a stale pointer.
void CNetClient::Destroy() {
    Py_CLEAR(onServerCmdCache_);
    connectCallback_.reset();
}

// Py_VISIT returns from this function at once when visit answers non-zero. pyObject_ is not
// reported because no reference to it is held.
int CNetClient::traverse(visitproc visit, void* arg) const {
    Py_VISIT(onServerCmdCache_);
    return connectCallback_ ? connectCallback_->traverse(visit, arg) : 0;
}

// The script may leave these callbacks out; an exception in one is printed and goes no further.
void CNetClient::callNoArgs(const char* method) {
    if (!PyObject_HasAttrString(pyObject_, method)) return;
    Python::PyRef result = Python::PyRef::steal(PyObject_CallMethod(pyObject_, method, nullptr));
    if (!result) Debug::printPythonError();
}

uint8_t CNetClient::callOnServerCmd(int id) {
    if (onServerCmdCache_) return resultByte(PyObject_CallFunction(onServerCmdCache_, "(i)", id));
    if (PyObject_HasAttrString(pyObject_, "OnServerCmd"))
        return resultByte(PyObject_CallMethod(pyObject_, "OnServerCmd", "(i)", id));
    return 0;
}

// The command stays in current during the script call and is dropped only afterwards. The byte
// returned steers the base class's budget in deliverCurrent.
uint8_t CNetClient::OnServerCmd() {
    if (!current()) return 0;
    const uint8_t result = callOnServerCmd(current()->cmd);
    takeCurrent();
    return result;
}

// A non-zero answer drops the command; zero, or a script without the method, leaves it to the base
// class, which queues it.
void CNetClient::OnSpecialServerCmd() {
    if (!current()) return;
    uint8_t consumed = 0;
    if (PyObject_HasAttrString(pyObject_, "OnSpecialServerCmd"))
        consumed = resultByte(PyObject_CallMethod(pyObject_, "OnSpecialServerCmd", "(i)", static_cast<int>(current()->cmd)));
    if (consumed)
        takeCurrent();
    else
        CNetClientBase::OnSpecialServerCmd();
}

void CNetClient::OnError() { callNoArgs("OnError"); }
void CNetClient::OnConnectFail() { callNoArgs("OnConnectFail"); }

void CNetClient::ConnectAsyncWithCallback(const std::string& host, int port, int timeoutSeconds, PyObject* callback) {
    connectCallback_ = std::make_unique<Python::CallableObject>(callback);
    ConnectAsync(host, port, timeoutSeconds);
}

// Polled from ProcessServerCmd. Releasing the callback from its field makes the outcome go out
// once, and the shared pointer keeps the posted closure copyable. The result text is copied, so it
// does not depend on the socket when the closure runs.
void CNetClient::CompleteConnect() {
    if (!connectCallback_ || !socket() || socket()->IsConnecting()) return;
    std::shared_ptr<Python::CallableObject> callback(connectCallback_.release());
    const bool connected = socket()->IsConnected();
    const std::string text = socket()->connectResult();
    getGameScheduler()->performFunctionInGameThread([callback, connected, text] {
        callback->call(nullptr, nullptr, "(Bs)", connected ? 1 : 0, text.c_str());
    });
}

void CNetClient::ProcessServerCmd() {
    CompleteConnect();
    deliverReplay();
    Process();
}

void CNetClient::deliverReplay() {
    if (!replaying_) return;
    // replaying_ is tested again before each command because the script can call StopReplay from
    // inside OnServerCmd; OnReplayEnd is then called below as well.
    for (int i = 0; i < kReplayPerCall && replaying_; ++i) {
        std::unique_ptr<CServerCommand> next;
        if (replayingScheme_ == 1) {
            next = replayFile_->ReadNext();
            // In scheme 1 a command id of 0 marks the end of the replay.
            if (next->cmd == 0) next.reset();
        } else if (!replayList_.empty()) {
            next = std::move(replayList_.front());
            replayList_.pop_front();
        }
        if (!next) {
            replaying_ = false;
            if (replayFile_) replayFile_->Drop();
            break;
        }
        setCurrent(std::move(next));
        // Must follow setCurrent: it reads the current command for the crash report.
        beginDelivery();
        OnServerCmd();
        endDelivery();
    }
    if (!replaying_) callNoArgs("OnReplayEnd");
}

bool CNetClient::CreateRecordFile(const std::string& path, int value) {
    if (path.empty()) return false;
    if (!schemeListener_) {
        schemeListener_ = EventDispatcher::getInstance()->addCustomEventListener(
            kSchemeChangeEvent, [this](EventCustom*) { OnRecordSchemeChange(); });
        schemeListener_->retain();
    }
    // Fixed for this recording, since the module-wide scheme can change before StopRecord runs.
    recordingScheme_ = g_recordScheme == 1 ? 1 : 0;
    if (recordingScheme_ == 1) {
        if (!recordFile_) recordFile_ = std::make_unique<CRecordFile>();
        recording_ = recordFile_->Open(path, value);
        return recording_;
    }
    if (!CreateScheme0File(path, value)) return false;
    scheme0Path_ = path;
    recording_ = true;
    return true;
}

void CNetClient::WriteRecordFile(const std::function<std::string()>& callerPlace) {
    // Replayed commands pass through OnServerCmd too; without the second test they would be
    // recorded again.
    if (!recording_ || replaying_) return;
    if (!current()) {  // called outside OnServerCmd: nothing to write, and the script should hear so
        logError("ERROR: WriteRecordFile: no server command is being handled, nothing written (call it in OnServerCmd), "
                 "py stack:\n: %s",
                 callerPlace().c_str());
        return;
    }
    if (recordingScheme_ == 1) {
        if (!recordFile_ || !recordFile_->isOpen())
            logError("ERROR: Have not CreateRecordFile for scheme 1!");
        else
            recordFile_->Write(current()->cmd, current()->payload);
        return;
    }
    // Scheme 0 keeps no file object here; each command is appended by path.
    if (!AppendScheme0Record(scheme0Path_, current()->cmd, current()->payload))
        logError("ERROR: writing the record file %s failed", scheme0Path_.c_str());
}

int CNetClient::Replay(const std::string& path, const std::function<std::string()>& callerPlace) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(path);
    if (full.empty() || !files->isFileExist(full)) {
        if (callerPlace)
            logError("ERROR: Replay file not found: %s, py stack:\n: %s", path.c_str(), callerPlace().c_str());
        else
            logError("ERROR: Replay file not found: %s", path.c_str());
        return -1;
    }
    if (g_recordScheme == 1) {
        if (!replayFile_) replayFile_ = std::make_unique<CReplayFile>();
        replaying_ = replayFile_->Open(full);
        if (!replaying_) return -1;
        replayingScheme_ = 1;
        const int version = replayFile_->version();
        // The script learns the version before the first replayed command, which waits for the
        // next ProcessServerCmd.
        Python::callModuleFunction("war", "SetReplayVer", nullptr, nullptr, "(i)", version);
        return version;
    }
    std::string bytes;
    // Parsed into a local queue first, so a file that fails to parse adds nothing to replayList_.
    std::deque<std::unique_ptr<CServerCommand>> commands;
    const int value = readWholeFile(full, bytes) ? ParseScheme0(bytes, commands) : -1;
    if (value < 0) {
        logError("Replay Parse file Error! :%s", full.c_str());
        return -1;
    }
    log("All Record Cmd num:%d", static_cast<int>(commands.size()));
    for (auto& command : commands) replayList_.push_back(std::move(command));
    replayingScheme_ = 0;
    replaying_ = true;
    return value;
}

void CNetClient::StopRecord() {
    if (!recording_) return;
    recording_ = false;
    if (recordingScheme_ == 1)
        recordFile_->Close();
    else
        scheme0Path_.clear();
}

void CNetClient::StopReplay() {
    if (!replaying_) return;
    if (replayingScheme_ == 1) {
        replayFile_->Drop();
    } else {
        // Also drops a command being delivered. The script already has its id by value, and
        // OnServerCmd's own takeCurrent then finds nothing.
        takeCurrent();
        replayList_.clear();
    }
    replaying_ = false;
}

void CNetClient::OnRecordSchemeChange() {
    if (recording_) {
        log("WARNING! NetClient is Recording!, but you change the record scheme!");
        StopRecord();
    }
    if (replaying_) {
        log("WARNING! NetClient is Replaying!, but you change the record scheme!");
        StopReplay();
    }
}

// The value is stored before the event goes out, so listeners must stop by their remembered
// scheme. The event is sent even when the scheme is unchanged, which stops recordings and replays
// all the same.
void CNetClient::SetRecordScheme(unsigned scheme) {
    g_recordScheme = scheme;
    // Without a director no client has listened yet.
    if (Director::hasInstance()) EventDispatcher::getInstance()->dispatchCustomEvent(kSchemeChangeEvent);
}

unsigned CNetClient::recordScheme() { return g_recordScheme; }

}  // namespace engine::net
