#include "bindings/ServiceBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/ByteValues.h"
#include "script/ServiceObjects.h"
#include "bindings/WatchDelegate.h"

namespace engine::bindings {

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
    return toPython(found(LocationManager::getInstance(), &CLocationManagerType));
}

PyObject* startUpdateLocations(LocationManager& location, PyObject* args, PyObject* kwargs) {
    int mode = 0, accuracyType = 3;
    PyObject* callback = nullptr;
    float distanceFilter = 100.0f, minTime = 10.0f;
    unsigned char gaode = 0;
    if (!parseArgs(args, kwargs, "iO|iffB", {"", "", "accuracyType", "distanceFilter", "minTime", "useGaodeLocation"},
                   &mode, &callback, &accuracyType, &distanceFilter, &minTime, &gaode))
        return nullptr;
    location.startUpdateLocations(callback);
    Py_RETURN_NONE;
}

PyObject* getAroundSearch(LocationManager& location, PyObject* args, PyObject* kwargs) {
    float latitude = 0, longitude = 0;
    int radius = 1000, rowNumber = 20;
    PyObject* callback = Py_None;
    if (!parseArgs(args, kwargs, "ff|iiO", {"", "", "radius", "rowNum", "callback"}, &latitude, &longitude, &radius,
                   &rowNumber, &callback))
        return nullptr;
    location.getAroundSearch(callback);
    Py_RETURN_NONE;
}

PyObject* openSysMoviePlayerView(VideoManager&, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    unsigned char isNetUrl = 0;
    if (!parseArgs(args, kwargs, "s|B", {"", "isNetURL"}, &path, &isNetUrl)) return nullptr;
    Py_RETURN_NONE;
}

PyObject* watchInstance(PyTypeObject*, PyObject*, PyObject*) {
    return toPython(found(WatchDelegate::getInstance(), &CWatchDelegateType));
}

PyObject* watchRelease(PyTypeObject*, PyObject*, PyObject*) {
    WatchDelegate::destroyInstance();
    Py_RETURN_NONE;
}

VideoManager* createVideoManager(PyObject*, PyObject*) { return new VideoManager(); }
VideoRecordManager* createVideoRecordManager(PyObject*, PyObject*) { return new VideoRecordManager(); }
WatchDelegate* createWatchDelegate(PyObject*, PyObject*) { return new WatchDelegate(); }

}  // namespace

void defineServiceTypes() {
    PyMethodDef* locationTable = buildTable(
        {
            L::statik<"GetInstance", locationInstance>(),
            L::def<"Destroy", &LocationManager::clearCallbacks>(),
            L::def<"RequestGPSPermission",
                   [](LocationManager& l, PyObject* callback, bool) { l.requestGPSPermission(callback); }>(),
            L::def<"IsGPSEnabled", [](LocationManager&) { return false; }>(),
            L::raw<"StartUpdateLocations", startUpdateLocations>(),
            L::def<"StopUpdateLocations", nothing<LocationManager>>(),
            L::raw<"GetAroundSearch", getAroundSearch>(),
            L::def<"GetAroundSearchNextPage", nothing<LocationManager>>(),
            L::def<"SetApiKey", nothing<LocationManager, std::string>>(),
        },
        {baseSet()});
    PyMethodDef* videoTable = buildTable(
        {
            V::def<"SetCallback", &VideoManager::setCallback>(),
            V::def<"SetOnTouchCallback", &VideoManager::setOnTouchCallback>(),
            V::def<"SetScalingMode", nothing<VideoManager, int>>(),
            V::def<"PlayMovieWithFile", [](VideoManager& v, std::string) { v.playMovieWithURL(); }>(),
            V::def<"PlayMovieWithURL", [](VideoManager& v, std::string) { v.playMovieWithURL(); }>(),
            V::def<"CancelPlaying", nothing<VideoManager>>(),
            V::def<"CloseVideo", nothing<VideoManager>>(),
            V::def<"SetAnimSkipBtn", nothing<VideoManager, std::string, float, float>>(),
            V::def<"SetViewRect", nothing<VideoManager, float, float, float, float>>(),
            V::def<"SetSoundPlayableInMuteMode", nothing<VideoManager, bool>>(),
            V::def<"SetAutoClose", nothing<VideoManager, bool>>(),
            V::raw<"OpenSysMoviePlayerView", openSysMoviePlayerView>(),
            V::def<"SetMovieVolume", nothing<VideoManager, float>>(),
            V::def<"SetLoop", nothing<VideoManager, bool>>(),
        },
        {baseSet()});
    PyMethodDef* recordTable = buildTable(
        {
            R::def<"SetCallback", nothing<VideoRecordManager, PyObject*>>(),
            R::def<"StartRecord", nothing<VideoRecordManager, std::string>, "startRecord">(),
            R::def<"StopRecord", nothing<VideoRecordManager>, "stopRecord">(),
            R::def<"SetRecordViewRect", nothing<VideoRecordManager, float, float, float, float>, "setRecordViewRect">(),
            R::def<"SetVideoFrameSize", nothing<VideoRecordManager, int, int>>(),
        },
        {baseSet()});
    PyMethodDef* watchTable = buildTable(
        {
            W::statik<"Get", watchInstance>(),
            W::statik<"Release", watchRelease>(),
            W::def<"SetupThread", &WatchDelegate::setupThread, "setupThread">(),
            W::def<"GetTotalFrames", &WatchDelegate::getTotalFrames, "getTotalFrames">(),
            W::def<"SetRate", &WatchDelegate::setRate, "setRate">(),
        },
        {baseSet()});
    defineType(CLocationManagerType, "CLocationManager", locationTable, emptyInit, true);
    defineType(CVideoManagerType, "CVideoManager", videoTable, initOwned<createVideoManager>, false);
    defineType(CVideoRecordManagerType, "CVideoRecordManager", recordTable, initOwned<createVideoRecordManager>, false);
    defineType(CWatchDelegateType, "CWatchDelegate", watchTable, initOwned<createWatchDelegate>, false);
}

}  // namespace engine::bindings
