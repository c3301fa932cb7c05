#pragma once
// The engine's only door to the script interpreter. The script host installs a bridge at
// start-up; engine/base sees script objects as opaque pointers. Without a bridge every call
// is a no-op (answers: count 0, not None).

namespace engine {

class ScriptBridge {
public:
    virtual ~ScriptBridge() = default;

    // Take / drop one reference to a script object (e.g. the async argument).
    virtual void retainObject(void* object) = 0;
    virtual void releaseObject(void* object) = 0;
    // The wrapper's own script reference count.
    virtual long wrapperRefCount(void* wrapper) = 0;
    // Clear the wrapper's engine pointer: the wrapper no longer reaches its engine object.
    virtual void clearWrapperEngineObject(void* wrapper) = 0;
    // Whether the pointer is the script None object.
    virtual bool isNone(const void* object) = 0;
    // Call the wrapper's "OnAsyncDone" with the argument (None when null); a failed call is
    // printed, a missing attribute is ignored.
    virtual void callAsyncDone(void* wrapper, void* argument) = 0;
};

// Installs the bridge (null removes it). Not owned.
void setScriptBridge(ScriptBridge* bridge);
ScriptBridge* getScriptBridge();

namespace script {
void retainObject(void* object);
void releaseObject(void* object);
long wrapperRefCount(void* wrapper);
void clearWrapperEngineObject(void* wrapper);
bool isNone(const void* object);
void callAsyncDone(void* wrapper, void* argument);
}  // namespace script

}  // namespace engine
