/*
 * Holds the non-template half of the voice entries: failure reports, engine lookup, doc strings
 * and background work. The entry template in the header asks familyEngine for the library object
 * and, once it has one, runs the body, whose parse failures end in Call::fail.
 */
#include "bindings/VoiceCall.h"

#include <deque>
#include <string>
#include <thread>

#include "bindings/BindingFrame.h"
#include "bridges/VoiceEvents.h"
#include "script/Callable.h"
#include "script/sys/GlobalFunc.h"

namespace engine::bindings::voicecall {

void reportFailure(const std::string& text) { reportParseFailure(text.c_str()); }

PyObject* answer(long value) { return PyLong_FromLong(value); }

PyObject* loadError() { return answer(voice::GetVoiceEngineLoadError()); }

// "path: str -> int" stays as it is, while "id: int -> (int, int)" gains " or int". A doc without
// an arrow is returned untouched.
Doc withCodeResult(const Doc& doc) {
    const std::string arguments = doc.arguments ? doc.arguments : "";
    const std::size_t arrow = arguments.rfind("-> ");
    if (arrow == std::string::npos) return doc;
    const std::string result = arguments.substr(arrow + 3);
    const bool plain = result == "int" || result.ends_with(" or int");
    // Doc strings point into these for the process.
    static std::deque<std::string> texts;
    // A deque does not move its elements when it grows at the end, so the pointers handed out
    // earlier stay valid; a vector would break them.
    texts.push_back(plain ? arguments : arguments + " or int");
    const char* shown = texts.back().c_str();
    texts.push_back(std::string(doc.line ? doc.line : "") + "; without the voice library its load error (-99996 with " +
                    "neither library file), " + (result.starts_with("bool") ? "False" : "-99999") +
                    " for a wrong argument");
    return {shown, texts.back().c_str()};
}

void Call::fail() const {
    if (withImpl) reportFailure(text + "_Impl");
    reportFailure(text);
}

void* familyEngine(Family family) {
    switch (family) {
    case Family::Voice: return voice::GetVoiceEngine();
    // The song engine is asked for only when the main voice engine exists.
    case Family::Song: return voice::GetVoiceEngine() ? voice::GetVoiceSongEngine() : nullptr;
    case Family::Audio: return voice::GetVoiceAudioEngine();
    case Family::Ex: return voice::GetVoiceEngineEx();
    }
    return nullptr;
}

const char* familyPrefix(Family family) {
    switch (family) {
    case Family::Voice: return "VoiceEngine_";
    case Family::Ex: return "VoiceEngineEx_";
    default: return "";  // the song and audio methods carry their prefix in their names
    }
}

void startAsync(std::function<int()> work, std::vector<const char*> copies, PyObject* completion,
                std::function<void(int)> after) {
    // Made on the calling thread and deleted on the main thread. It is a plain pointer so that
    // copies of the lambdas share one object.
    auto* holder = completion ? new Python::CallableObject(completion) : nullptr;
    std::thread([work = std::move(work), copies = std::move(copies), holder, after = std::move(after)] {
        const int result = work();
        GlobalFunc::RunOnMainThread([copies, holder, after, result] {
            // The copies are freed only here because work may read them until it returns.
            for (const char* copy : copies) voice::freeThreadText(copy);
            if (after) after(result);
            if (holder) {
                // The result goes out unsigned, so a script sees -1 as 4294967295.
                holder->call("", nullptr, "(I)", static_cast<unsigned>(result));
                delete holder;
            }
        });
    }).detach();
}

}  // namespace engine::bindings::voicecall
