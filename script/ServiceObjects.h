#pragma once
// Mobile services with one interface on every platform. Here location, movie playback and
// screen recording do no work: their requests answer the scripts' callbacks at once with
// fixed "nothing here" values, so scripts written for phones run unchanged.
#include "script/ScriptCallbackSlot.h"
#include "engine/base/Ref.h"

namespace engine {

class LocationManager : public Ref {
public:
    static LocationManager* getInstance();
    // Releases the instance (the director's purge); a wrapper still holding it keeps it alive.
    static void destroyInstance();
    static bool hasInstance();

    void clearCallbacks();
    // Each sets its slot, then calls it before returning.
    void getAroundSearch(PyObject* callback);      // (False, [], "not support win32")
    void startUpdateLocations(PyObject* callback); // (False, 0.0, 0.0, 0.0, 0)
    void requestGPSPermission(PyObject* callback); // (1,)

private:
    Python::ScriptCallbackSlot aroundSearch_, locationUpdate_, permission_;
};

class VideoManager : public Ref {
public:
    void setCallback(PyObject* start, PyObject* finish);
    void setOnTouchCallback(PyObject* callback);  // kept, never called here
    // Nothing plays: the start callback gets (), then the finish callback (0,).
    void playMovieWithURL();

private:
    Python::ScriptCallbackSlot start_, finish_, touch_;
};

// Construction and destruction only on this platform.
class VideoRecordManager : public Ref {};

}  // namespace engine
