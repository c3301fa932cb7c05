/*
 * Ends a running director with end() and one mainLoop() pass before destroying it, then empties
 * the autorelease pool and the delete queue even when no director exists.
 */
#include "tests/support/EndDirector.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/Director.h"
#include "engine/base/EngineRuntime.h"

namespace engine::testing {

void endDirector() {
    if (Director::hasInstance()) {
        Director* director = Director::getInstance();
        director->end();
        director->mainLoop();
        Director::destroyInstance();
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    getDeleteQueue().purge();
}

}  // namespace engine::testing
