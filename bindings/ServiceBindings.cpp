/*
 * Gives scripts the location, movie, recording and clock services on a platform that has no real
 * backing for the first three. Calls that would need the device take their arguments and do
 * nothing, or call the script back at once with a fixed answer, so scripts written for other
 * platforms can run on. The clock is the exception and really counts. The location service is
 * reached through a shared instance, movie and recording objects are created one per script
 * object, and the clock offers both ways.
 */
#include "bindings/ServiceBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/ByteValues.h"
#include "script/ServiceObjects.h"
#include "bindings/WatchDelegate.h"

namespace engine::bindings {

// These four are blank until defineServiceTypes fills them, so it must run before a service is
// wrapped for a script.
PyTypeObject CLocationManagerType = blankTypeObject("CLocationManager", 0);
PyTypeObject CVideoManagerType = blankTypeObject("CVideoManager", 0);
PyTypeObject CVideoRecordManagerType = blankTypeObject("CVideoRecordManager", 0);
PyTypeObject CWatchDelegateType = blankTypeObject("CWatchDelegate", 0);

namespace {

using L = Methods<LocationManager, "LocationManager">;
using V = Methods<VideoManager, "VideoManager">;
using R = Methods<VideoRecordManager, "VideoRecordManager">;
using W = Methods<WatchDelegate, "WatchDelegate">;

// Methods that only take their arguments on this platform.
template <class T, class... A>
void nothing(T&, A...) {}

PyObject* locationInstance(PyTypeObject*, PyObject*, PyObject*) {
    // Registered as a static method, so the type and the arguments go unused. Repeated calls hand
    // out the same LocationManager.
    return toPython(found(LocationManager::getInstance(), &CLocationManagerType));
}

PyObject* startUpdateLocations(LocationManager& location, PyObject* args, PyObject* kwargs) {
    // The defaults repeat those in the method's description, so both must be changed together.
    int mode = 0, accuracyType = 3;
    PyObject* callback = nullptr;
    float distanceFilter = 100.0f, minTime = 10.0f;
    unsigned char gaode = 0;
    if (!parseArgs(args, kwargs, "iO|iffB", {"", "", "accuracyType", "distanceFilter", "minTime", "useGaodeLocation"},
                   &mode, &callback, &accuracyType, &distanceFilter, &minTime, &gaode))
        return nullptr;
    // Only the callback goes further; the other values are parsed and dropped. Parsing still
    // matters, because a call that lacks the mode or passes a wrong type raises TypeError instead
    // of reaching the callback.
    location.startUpdateLocations(callback);
    Py_RETURN_NONE;
}

PyObject* getAroundSearch(LocationManager& location, PyObject* args, PyObject* kwargs) {
    float latitude = 0, longitude = 0;
    int radius = 1000, rowNumber = 20;
    // Starts as None and not as a null pointer, so the service receives a real object when the
    // script leaves the callback out.
    PyObject* callback = Py_None;
    if (!parseArgs(args, kwargs, "ff|iiO", {"", "", "radius", "rowNum", "callback"}, &latitude, &longitude, &radius,
                   &rowNumber, &callback))
        return nullptr;
    // The coordinates, the radius and the row count end here, as the answer does not depend on
    // them.
    location.getAroundSearch(callback);
    Py_RETURN_NONE;
}

PyObject* openSysMoviePlayerView(VideoManager&, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    unsigned char isNetUrl = 0;
    // Nothing is opened, yet the path must be a string, and a call without one raises.
    if (!parseArgs(args, kwargs, "s|B", {"", "isNetURL"}, &path, &isNetUrl)) return nullptr;
    Py_RETURN_NONE;
}

PyObject* watchInstance(PyTypeObject*, PyObject*, PyObject*) {
    // This is the engine's shared clock. CWatchDelegate() makes a separate one through
    // createWatchDelegate, so a script that wants the engine's time has to come this way.
    return toPython(found(WatchDelegate::getInstance(), &CWatchDelegateType));
}

PyObject* watchRelease(PyTypeObject*, PyObject*, PyObject*) {
    // Acts on the shared clock, whichever way the script reaches this static method; no instance
    // is passed in.
    WatchDelegate::destroyInstance();
    Py_RETURN_NONE;
}

// Each creator hands over a bare new object and keeps no pointer to it, so ownership goes to the
// caller, initOwned. The script's constructor arguments are ignored.
VideoManager* createVideoManager(PyObject*, PyObject*) { return new VideoManager(); }
VideoRecordManager* createVideoRecordManager(PyObject*, PyObject*) { return new VideoRecordManager(); }
WatchDelegate* createWatchDelegate(PyObject*, PyObject*) { return new WatchDelegate(); }

}  // namespace

void defineServiceTypes() {
    // The types listed for nothing form the signature of an entry: nothing<LocationManager,
    // std::string> stands for a method with one string argument. RequestGPSPermission likewise
    // accepts showDialog and drops it, passing on only the callback. Entries that must answer the
    // script go to the manager, which calls back before the method returns.
    PyMethodDef* locationTable = buildTable(
        {
            L::statik<"GetInstance", locationInstance>({"-> CLocationManager", "The one location service"}),
            L::def<"Destroy", &LocationManager::clearCallbacks>(
                {nullptr,
                 "Forgets the callbacks given to the service"}),
            L::def<"RequestGPSPermission",
                   [](LocationManager& l, PyObject* callback, bool) { l.requestGPSPermission(callback); }>(
                       {"callback, showDialog",
                        "Calls callback(1) at once (no permission to ask on this platform)"}),
            L::def<"IsGPSEnabled", [](LocationManager&) { return false; }>({nullptr, "Always False on this platform"}),
            L::raw<"StartUpdateLocations", startUpdateLocations>(
                {"mode: int, callback: object, accuracyType: int = 3, distanceFilter: float = 100, minTime: float = "
                 "10, useGaodeLocation: bool = False -> None",
                 "Calls callback(False, 0.0, 0.0, 0.0, 0) at once (no location on this platform)"}),
            L::def<"StopUpdateLocations", nothing<LocationManager>>({nullptr, "Does nothing on this platform"}),
            L::raw<"GetAroundSearch", getAroundSearch>(
                {"latitude: float, longitude: float, radius: int = 1000, rowNum: int = 20, callback: object = None -> "
                 "None",
                 "Calls callback(False, [], 'not support win32') at once (no search on this platform)"}),
            L::def<"GetAroundSearchNextPage", nothing<LocationManager>>({nullptr, "Does nothing on this platform"}),
            L::def<"SetApiKey", nothing<LocationManager, std::string>>({"key", "Does nothing on this platform"}),
        },
        {baseSet()});
    // Both play entries discard the path or URL and end in the same playMovieWithURL. It calls the
    // callbacks during that very call, so a script has to use SetCallback before it plays;
    // callbacks set afterwards miss that start and finish.
    PyMethodDef* videoTable = buildTable(
        {
            V::def<"SetCallback", &VideoManager::setCallback>(
                {"start, finish",
                 "Sets the callbacks called when a movie starts and when it finishes"}),
            V::def<"SetOnTouchCallback", &VideoManager::setOnTouchCallback>(
                {"callback",
                 "Keeps the touch callback (never called on this platform)"}),
            V::def<"SetScalingMode", nothing<VideoManager, int>>({"mode", "Does nothing on this platform"}),
            V::def<"PlayMovieWithFile", [](VideoManager& v, std::string) { v.playMovieWithURL(); }>(
                {"path",
                 "Plays nothing on this platform: calls start() and then finish(0)"}),
            V::def<"PlayMovieWithURL", [](VideoManager& v, std::string) { v.playMovieWithURL(); }>(
                {"url",
                 "Plays nothing on this platform: calls start() and then finish(0)"}),
            V::def<"CancelPlaying", nothing<VideoManager>>({nullptr, "Does nothing on this platform"}),
            V::def<"CloseVideo", nothing<VideoManager>>({nullptr, "Does nothing on this platform"}),
            V::def<"SetAnimSkipBtn", nothing<VideoManager, std::string, float, float>>(
                {"image, x, y",
                 "Does nothing on this platform"}),
            V::def<"SetViewRect", nothing<VideoManager, float, float, float, float>>(
                {"x, y, width, height",
                 "Does nothing on this platform"}),
            V::def<"SetSoundPlayableInMuteMode", nothing<VideoManager, bool>>(
                {"playable",
                 "Does nothing on this platform"}),
            V::def<"SetAutoClose", nothing<VideoManager, bool>>({"autoClose", "Does nothing on this platform"}),
            V::raw<"OpenSysMoviePlayerView", openSysMoviePlayerView>(
                {"path: str, isNetURL: bool = False -> None",
                 "Does nothing on this platform"}),
            V::def<"SetMovieVolume", nothing<VideoManager, float>>({"volume", "Does nothing on this platform"}),
            V::def<"SetLoop", nothing<VideoManager, bool>>({"loop", "Does nothing on this platform"}),
        },
        {baseSet()});
    // Each entry here is a nothing, SetCallback included: the callable is not stored and no
    // reference to it is taken, so a script must not wait for it to be called.
    PyMethodDef* recordTable = buildTable(
        {
            R::def<"SetCallback", nothing<VideoRecordManager, PyObject*>>(
                {"callback",
                 "Does nothing on this platform"}),
            R::def<"StartRecord", nothing<VideoRecordManager, std::string>, "startRecord">(
                {"path",
                 "Does nothing on this platform"}),
            R::def<"StopRecord", nothing<VideoRecordManager>, "stopRecord">({nullptr, "Does nothing on this platform"}),
            R::def<"SetRecordViewRect", nothing<VideoRecordManager, float, float, float, float>, "setRecordViewRect">(
                {"x, y, width, height",
                 "Does nothing on this platform"}),
            R::def<"SetVideoFrameSize", nothing<VideoRecordManager, int, int>>(
                {"width, height",
                 "Does nothing on this platform"}),
        },
        {baseSet()});
    // Get and Release are static and concern the shared clock; the other entries work on the clock
    // they are called on, shared or not. GetTotalFrames answers seconds despite its name, so its
    // result must not be divided by the rate.
    PyMethodDef* watchTable = buildTable(
        {
            W::statik<"Get", watchInstance>(
                {"-> CWatchDelegate",
                 "The one clock, which counts time on a thread of its own"}),
            W::statik<"Release", watchRelease>(
                {"-> None",
                 "Stops and frees the clock; the next use starts again from 0"}),
            W::def<"SetupThread", &WatchDelegate::setupThread, "setupThread">(
                {nullptr,
                 "Starts the clock unless it runs already"}),
            W::def<"GetTotalFrames", &WatchDelegate::getTotalFrames, "getTotalFrames">(
                {nullptr,
                 "The time counted so far, in seconds"}),
            W::def<"SetRate", &WatchDelegate::setRate, "setRate">(
                {"ticksPerSecond",
                 "Sets how often the clock ticks (60 unless set; 0 or less is refused)"}),
        },
        {baseSet()});
    // Uses emptyInit because the manager behind this type comes from getInstance; an init that
    // created one would add a second manager beside the shared one.
    defineType(CLocationManagerType, "CLocationManager", locationTable, emptyInit, true, true,
               "CLocationManager.GetInstance()\nThe one location service");
    // The creator is a template argument of initOwned, which is why the three creators are named
    // functions of the same shape. Constructing CVideoManager twice gives two managers, each with
    // its own callbacks.
    defineType(CVideoManagerType, "CVideoManager", videoTable, initOwned<createVideoManager>, false, true,
               "CVideoManager()\nPlays movies on mobile platforms; here it plays nothing, calling the start and finish callbacks at once");
    defineType(CVideoRecordManagerType, "CVideoRecordManager", recordTable, initOwned<createVideoRecordManager>, false, true,
               "CVideoRecordManager()\nRecords the screen on mobile platforms; its calls do nothing here");
    // Making an object creates its clock, but a script starts the counting itself with
    // SetupThread.
    defineType(CWatchDelegateType, "CWatchDelegate", watchTable, initOwned<createWatchDelegate>, false, true,
               "CWatchDelegate()\nA clock counting time on a thread of its own; CWatchDelegate.Get() answers the one the engine keeps");
}

}  // namespace engine::bindings
