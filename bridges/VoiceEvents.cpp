/*
 * Turns the voice library's callbacks, with their borrowed C arguments, into calls on script
 * objects. A handler copies texts, byte blocks and arrays before it returns, since the library may
 * reuse them, and the posted task reads the script object only when it runs on the main thread.
 * Events made of plain numbers go through deliver, while those with pointers build their own task.
 * OnMessage is the exception: it answers at once on the calling thread. ConvertFormatDone takes
 * the same route but ends at one shared conversion callable.
 */
#include "bridges/VoiceEvents.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "audio/VoiceEngineLoader.h"
#include "engine/base/Log.h"
#include "script/PyRef.h"
#include "script/sys/GlobalFunc.h"

namespace voice {
namespace {

using engine::Python::PyRef;

// Building a std::string from a null pointer is undefined, so null becomes an empty text here.
std::string owned(const char* text) { return text ? text : ""; }

// Every copy the task carries is a value type; the lambda owns them until it has run.
void post(std::function<void()> task) { engine::GlobalFunc::RunOnMainThread(std::move(task)); }

// Returned by reference so that setConversionCallable can replace or null the pointer itself, not
// a copy of it.
engine::Python::CallableObject*& conversionCallable() {
    static engine::Python::CallableObject* holder = nullptr;
    return holder;
}

// The log line comes before the reset because getTarget must still give the outgoing object; it
// shows old and new side by side.
void logSetCallback(const char* label, engine::Python::CallableObjectEx& holder, PyObject* object) {
    engine::log("%s::SetCallback=%p, %p", label, static_cast<void*>(holder.getTarget()), static_cast<void*>(object));
    holder.reset(object);
}

}  // namespace

// Fit for plain values only: a pointer argument would be captured as a pointer and could dangle by
// the time the task runs. The method and format texts pass because callers give string literals.
// Capturing this relies on the callback object outliving its tasks.
template <class... A>
void VoiceEngineCallBackImpl::deliver(const char* method, const char* format, A... args) {
    post([this, method, format, args...] { object_.call(method, "", nullptr, format, args...); });
}

void VoiceEngineCallBackImpl::setCallback(PyObject* object) {
    logSetCallback("VoiceEngineCallBackImpl", object_, object);
}

void VoiceEngineCallBackImpl::OnAuthResult(std::uint32_t a, std::uint32_t b) { deliver("AuthResult", "(II)", a, b); }

void VoiceEngineCallBackImpl::OnHeartBeatStatus(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    deliver("HeartBeatStatus", "(III)", a, b, c);
}

// The last two values are dropped. The casts match the unsigned "I" format, so -1 reaches the
// scripts as 4294967295.
void VoiceEngineCallBackImpl::OnDeviceResult(std::int32_t a, std::int32_t b, std::int32_t, std::int32_t) {
    deliver("DeviceResult", "(II)", static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b));
}

void VoiceEngineCallBackImpl::OnCallStatistic(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                                              const char* first, const char* second) {
    post([this, a, b, c, d, x = owned(first), y = owned(second)] {
        object_.call("CallStatistic", "", nullptr, "(IIIIss)", a, b, c, d, x.c_str(), y.c_str());
    });
}

// The library waits for this return value, so the event cannot be posted; the handler runs on the
// calling thread. With no handler the answer is 0.
int VoiceEngineCallBackImpl::OnMessage(std::intptr_t value) {
    MessageHandler handler = GetVoiceMessageHandler();
    return handler ? handler(value) : 0;
}

void VoiceEngineCallBackImpl::OnNetworkTraficEx(std::uint32_t a, std::uint32_t b, const char* text) {
    post([this, a, b, t = owned(text)] { object_.call("NetworkTraficEx", "", nullptr, "(IIs)", a, b, t.c_str()); });
}

void VoiceEngineCallBackImpl::OnOppositeNetMonitor(std::uint32_t a, std::uint32_t b, std::uint32_t c, float d) {
    deliver("OppositeNetMonitor", "(IIIf)", a, b, c, static_cast<double>(d));
}

void VoiceEngineCallBackImpl::OnSpeakingLevelStatus(std::uint32_t value, const std::uint32_t* ids, const float* levels,
                                                    int count) {
    std::map<std::uint32_t, float> byId;  // an id given twice keeps its later level
    // A null array or a count of zero leaves the map empty, and the event still goes out with an
    // empty dict. Ids {7, 9, 7} with levels {0.1, 0.5, 0.3} give {7: 0.3, 9: 0.5}.
    for (int i = 0; ids && levels && i < count; ++i) byId[ids[i]] = levels[i];
    post([this, value, byId = std::move(byId)] {
        // Python objects are made inside the task, not on the library's thread. PyDict_SetItem
        // takes its own references, so key and item can drop theirs at the end of each turn.
        PyRef dict = PyRef::steal(PyDict_New());
        for (const auto& [id, level] : byId) {
            PyRef key = PyRef::steal(PyLong_FromUnsignedLong(id));
            PyRef item = PyRef::steal(PyFloat_FromDouble(level));
            PyDict_SetItem(dict.get(), key.get(), item.get());
        }
        object_.call("SpeakingLevelStatus", "", nullptr, "(IO)", value, dict.get());
    });
}

void VoiceEngineCallBackImpl::OnAudioPacketRxStatus(std::uint32_t a, std::uint32_t b) {
    deliver("AudioPacketRxStatus", "(II)", a, b);
}

void VoiceEngineCallBackImpl::OnUserData(std::int32_t a, std::int32_t b, const void* data, int size) {
    // No data still arrives as one zero byte, as the scripts have always seen it.
    std::string bytes = data && size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                                         : std::string(1, '\0');
    post([this, a, b, bytes = std::move(bytes)] {
        // "y#" passes an explicit length, so zero bytes inside the data survive.
        object_.call("UserData", "", nullptr, "(iiy#)", a, b, bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
    });
}

void VoiceEngineCallBackImpl::OnRequestStatus(std::int32_t a, std::int32_t b, std::int32_t c, const char* text) {
    // At most 299 bytes of the text are passed on; a text of 300 bytes loses its last one.
    std::string cut = owned(text).substr(0, 299);
    post([this, a, b, c, cut = std::move(cut)] {
        object_.call("RequestStatus", "", nullptr, "(iiis)", a, b, c, cut.c_str());
    });
}

void VoiceEngineCallBackImpl::OnExceptionInfo(const char* text) {
    post([this, t = owned(text)] { object_.call("ExceptionInfo", "", nullptr, "(s)", t.c_str()); });
}

void VoiceEngineCallBackImpl::OnAudioStatus(const char* status) {
    post([this, t = owned(status)] { object_.call("AudioStatus", "", nullptr, "(s)", t.c_str()); });
}

void VoiceEngineCallBackImpl::OnRecordData(const void* data, int size) {
    // Unlike OnUserData, an empty block posts nothing at all.
    if (!data || size <= 0) return;
    std::string bytes(static_cast<const char*>(data), static_cast<std::size_t>(size));
    post([this, bytes = std::move(bytes)] {
        object_.call("RecordData", "", nullptr, "(y#)", bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
    });
}

void VoiceEngineCallBackImpl::OnVoiceRecordStatus(std::int32_t status) { deliver("VoiceRecordStatus", "(i)", status); }

void VoiceEngineCallBackImpl::OnSongInfo(const char* info) {
    post([this, t = owned(info)] { object_.call("SongInfo", "", nullptr, "(s)", t.c_str()); });
}

void VoiceEngineExCallbackImpl::setCallback(PyObject* object) {
    logSetCallback("VoiceEngineExCallbackImpl", object_, object);
}

void VoiceEngineExCallbackImpl::OnVoiceExInfo(const char* info) {
    // A null text drops this event, whereas the other text events deliver an empty string.
    if (!info) return;
    post([this, t = std::string(info)] { object_.call("VoiceExInfo", "", nullptr, "(s)", t.c_str()); });
}

VoiceEngineCallBackImpl* GetVoiceEngineCallBack() {
    static VoiceEngineCallBackImpl* impl = [] {
        auto* made = new VoiceEngineCallBackImpl;
        // The same object goes in twice because each parameter takes a different base of it. Being
        // inside the static's initializer, the hand-over happens once.
        setVoiceCallbackFaces(made, made);
        return made;
    }();
    return impl;
}

VoiceEngineExCallbackImpl* GetVoiceEngineExCallBack() {
    static VoiceEngineExCallbackImpl* impl = new VoiceEngineExCallbackImpl;
    return impl;
}

void setConversionCallable(PyObject* callable) {
    engine::Python::CallableObject*& holder = conversionCallable();
    if (callable) {
        engine::Python::assignCallable(holder, callable);
    } else {
        delete holder;
        // Nulling after the delete lets a conversion task that runs later see that no callable is
        // left, and makes a second clear harmless.
        holder = nullptr;
    }
}

// The getters create the callback objects if nothing has used them yet. The objects themselves
// stay, so tasks that captured them still point at something valid.
void releaseScriptObjects() {
    GetVoiceEngineCallBack()->forget();
    GetVoiceEngineExCallBack()->forget();
    setConversionCallable(nullptr);
}

void ConvertFormatDone(char* context, std::int32_t a, std::int32_t b, const void* data, int size) {
    std::string bytes = data && size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                                         : std::string();
    std::string text = owned(context);
    // The context must come from new char[], as CopyTextForThread makes it. It is freed only after
    // its text has been copied; a null context gives an empty text.
    delete[] context;
    post([text = std::move(text), a, b, bytes = std::move(bytes)] {
        // Looked up when the task runs, so the callable set at that moment gets the result, not
        // the one set when the conversion began.
        if (engine::Python::CallableObject* callable = conversionCallable())
            callable->call("", nullptr, "(siiy#)", text.c_str(), a, b, bytes.data(),
                           static_cast<Py_ssize_t>(bytes.size()));
    });
}

const char* CopyTextForThread(const char* text) {
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    // The extra byte is the terminator: "abc" has length 3 and copies 4 bytes.
    std::memcpy(copy, text, n + 1);
    return copy;
}

void freeThreadText(const char* text) { delete[] text; }

}  // namespace voice
