#include "BindingTestHost.h"

#include "bindings/Bindings.h"
#include "bindings/EventListenerBindings.h"
#include "bindings/PublicExModule.h"
#include "script/BuiltinModules.h"
#include "engine/2d/Node.h"
#include "script/RefObject.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "files/FileUtils.h"

namespace engine::testing {

void BindingTest::SetUp() {
    bindings::registerBindingTypes();
    Director::getInstance()->setWinSize({640, 480});
    ScriptTest::SetUp();
    // Names the scripts give without a folder are found in the test's folder, as a game's are in
    // its root: the root stays what the process's first file access made it otherwise.
    FileUtils* files = FileUtils::getInstance();
    previousRoot_ = files->getResourceRootPath();
    files->setResourceRootPath(folder_.string() + "/");
    sceneActionManager();  // scheduled on the scheduler at first use
    ASSERT_NE(Python::installModule("C_publicEx", PyInit_C_publicEx), nullptr);
    run("from C_object import *\nfrom C_publicEx import *");
}

void BindingTest::TearDown() {
    sceneScheduler()->unscheduleAllWithMinPriority(-100000);
    // What the scripts made and dropped waits in the autorelease pool and the delete queue, as
    // no frame ran: it goes while its interpreter is there, not in a later test's purge.
    PoolManager::getInstance()->getCurrentPool()->clear();
    getDeleteQueue().purge();
    ScriptTest::TearDown();
    FileUtils::getInstance()->setResourceRootPath(previousRoot_);
}

void InputBindingTest::SetUp() {
    bindings::installInputBindings();
    BindingTest::SetUp();
}

void BindingTest::frame(float dt) { sceneScheduler()->update(dt); }

void BindingTest::enter(const std::string& variable) {
    Python::PyRef wrapper = eval(variable);
    auto* node = dynamic_cast<Node*>(Python::liveRef(wrapper.get()));
    ASSERT_NE(node, nullptr) << variable;
    node->onEnter();
}

std::string BindingTest::raised(const std::string& statement) {
    run("try:\n    " + statement + "\n    _raised = ''\nexcept Exception as e:\n    _raised = type(e).__name__");
    return evalText("_raised");
}

int BindingTest::logCount(const std::string& text) {
    const std::string log = engineLog();
    int count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
}

}  // namespace engine::testing
