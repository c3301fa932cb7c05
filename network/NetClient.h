#pragma once
// The script-facing classic client behind C_net's CNetClient: the script object's callbacks
// by name ("OnServerCmd", "OnSpecialServerCmd", "OnError", "OnConnectFail", "OnReplayEnd"),
// the asynchronous connect's callback and record and replay of the commands it receives.
// Game thread, interpreter lock held.
#include <deque>
#include <memory>
#include <string>

#include "network/NetClientBase.h"
#include "network/RecordFile.h"
#include "script/Callable.h"
#include "script/PythonApi.h"

namespace engine { class EventListenerCustom; }

namespace engine::net {

class CNetClient : public CNetClientBase {
public:
    // object: the owning script object (not counted). cacheOnServerCmd: the use-destroy mode,
    // which keeps the bound OnServerCmd strongly until Destroy.
    CNetClient(PyObject* object, bool cacheOnServerCmd);
    ~CNetClient() override;

    uint8_t OnServerCmd() override;
    // Calls the script's OnServerCmd (or the cached method) with the id; its byte result.
    uint8_t callOnServerCmd(int id);
    void OnSpecialServerCmd() override;
    void OnError() override;
    void OnConnectFail() override;

    void ProcessServerCmd();
    // Posts the connect callback once the asynchronous connect has an outcome.
    void CompleteConnect();
    void ConnectAsyncWithCallback(const std::string& host, int port, int timeoutSeconds, PyObject* callback);
    void Destroy();
    int traverse(visitproc visit, void* arg) const;

    bool CreateRecordFile(const std::string& path, int value);
    // Outside OnServerCmd it logs a line with callerPlace()'s script stack.
    void WriteRecordFile(const std::function<std::string()>& callerPlace);
    // The header value (scheme 0) or version (scheme 1), or -1.
    // A file that is not there is logged with the caller's place when given.
    int Replay(const std::string& path, const std::function<std::string()>& callerPlace = {});
    void StopRecord();
    void StopReplay();
    void OnRecordSchemeChange();

    // Module-wide: 1 selects scheme 1, anything else scheme 0. The change goes out as the
    // director's custom event "record_scheme_change", which stops every listening client's
    // recording and replay.
    static void SetRecordScheme(unsigned scheme);
    static unsigned recordScheme();

private:
    void callNoArgs(const char* method);
    void deliverReplay();

    PyObject* pyObject_;
    PyObject* onServerCmdCache_ = nullptr;
    std::unique_ptr<Python::CallableObject> connectCallback_;
    // The scheme in force when the record file was created and the replay opened.
    unsigned recordingScheme_ = 0;
    unsigned replayingScheme_ = 0;
    bool recording_ = false;
    bool replaying_ = false;
    // Heard from the first CreateRecordFile on; held so the destructor can remove it.
    EventListenerCustom* schemeListener_ = nullptr;
    std::string scheme0Path_;
    std::deque<std::unique_ptr<CServerCommand>> replayList_;
    std::unique_ptr<CRecordFile> recordFile_;
    std::unique_ptr<CReplayFile> replayFile_;
};

}  // namespace engine::net
