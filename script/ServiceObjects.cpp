/*
 * Answers service requests from scripts on the spot with fixed values, through callback slots kept
 * in the objects. The location manager is a shared instance created on first use; that first use
 * also registers the purge step that destroys it.
 */
#include "script/ServiceObjects.h"

#include "engine/base/DirectorPurgeSteps.h"

namespace engine {
namespace {

constexpr int kPurgeModuleSingletons = 13;

LocationManager* g_location = nullptr;

}  // namespace

LocationManager* LocationManager::getInstance()
{
    if (!g_location) {
        // The static initialiser runs once per process, so an instance created again after
        // destroyInstance does not register a second step.
        static const bool purged = [] {
            addDirectorPurgeStep(kPurgeModuleSingletons, "location manager", [](bool) { destroyInstance(); });
            return true;
        }();
        (void)purged;
        g_location = new LocationManager();
    }
    return g_location;
}

void LocationManager::destroyInstance()
{
    if (!g_location)
        return;
    LocationManager* location = g_location;
    // Cleared before the callbacks are dropped, so code that asks for the instance meanwhile gets
    // a new one instead of this one.
    g_location = nullptr;
    // Another holder may keep the object alive past the release, so its callbacks are dropped
    // explicitly.
    location->clearCallbacks();
    location->release();
}

bool LocationManager::hasInstance() { return g_location != nullptr; }

void LocationManager::clearCallbacks()
{
    aroundSearch_.clear();
    locationUpdate_.clear();
    permission_.clear();
}

void LocationManager::getAroundSearch(PyObject* callback)
{
    aroundSearch_.set(callback);
    aroundSearch_.call("(B[]s)", 0, "not support win32");
}

void LocationManager::startUpdateLocations(PyObject* callback)
{
    locationUpdate_.set(callback);
    locationUpdate_.call("(Bfffi)", 0, 0.0, 0.0, 0.0, 0);
}

void LocationManager::requestGPSPermission(PyObject* callback)
{
    permission_.set(callback);
    permission_.call("(i)", 1);
}

void VideoManager::setCallback(PyObject* start, PyObject* finish)
{
    start_.set(start);
    finish_.set(finish);
}

void VideoManager::setOnTouchCallback(PyObject* callback) { touch_.set(callback); }

void VideoManager::playMovieWithURL()
{
    start_.call("()");
    finish_.call("(i)", 0);
}

}  // namespace engine
