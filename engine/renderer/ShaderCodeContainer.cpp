/*
 * Keeps named shader pieces in a cache on the game thread and mirrors them into twins that the
 * render thread reads. Once a twin is shared, changes reach it only through posted tasks that
 * carry copies of the strings and the version. Render-side holders work on clones, which compare
 * their version with the parent's to find out that the pieces have changed.
 */
#include "engine/renderer/ShaderCodeContainer.h"

#include <unordered_map>

#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/ShaderState.h"

namespace engine {

namespace {

// With the static pointers, ahead of the caches whose materials hold containers too.
constexpr int kPurgeShaderCodes = 14;

std::unordered_map<std::string, ShaderCodeContainer*>& codeCache() {
    static std::unordered_map<std::string, ShaderCodeContainer*> cache;
    // The director's end releases the containers (their twins go on the render thread), not
    // the process's exit.
    static const bool registered = [] {
        // Registered on the first cache access and only once, since a static initialiser runs a
        // single time.
        addDirectorPurgeStep(kPurgeShaderCodes, "shader codes", [](bool) { ShaderCodeContainer::clearCache(); });
        return true;
    }();
    (void)registered;
    return cache;
}

void postRender(std::function<void()> task) { ThreadTaskManager::getInstance()->postRenderTask(std::move(task)); }

}  // namespace

// Gives back the references taken by setProgramState and clone, so a parent lives at least as long
// as its copies.
ShaderCodeContainerProxy::~ShaderCodeContainerProxy() {
    if (programState_) programState_->release();
    if (parent_) parent_->release();
}

// The new state is retained before the old one is released, in case the old one held the last
// other reference to it. Null just drops the current state.
void ShaderCodeContainerProxy::setProgramState(GLProgramState* state) {
    if (state == programState_) return;
    if (state) state->retain();
    if (programState_) programState_->release();
    programState_ = state;
}

// The parent is the twin cloned from, so a clone of a clone follows that clone and not the root.
// The result is autoreleased: a caller that keeps it must retain it.
ShaderCodeContainerProxy* ShaderCodeContainerProxy::clone() {
    auto* copy = new ShaderCodeContainerProxy();
    copy->key = key;
    copy->vertVarCode = vertVarCode, copy->vertCode = vertCode;
    copy->fragVarCode = fragVarCode, copy->fragCode = fragCode;
    copy->version = version;
    copy->clonePerHolder = clonePerHolder;
    if (programState_) copy->setProgramState(programState_->clone());
    retain();
    copy->parent_ = this;
    copy->autorelease();
    return copy;
}

// Tests for a different version, not a higher one, because the 8-bit counter wraps: a copy at 255
// whose parent has moved to 0 still catches up. The program state is not taken over, and a copy
// with clonePerHolder at 0 keeps its pieces.
bool ShaderCodeContainerProxy::catchUpWithParent() {
    if (!parent_ || !clonePerHolder || parent_->version == version) return false;
    version = parent_->version;
    vertVarCode = parent_->vertVarCode, vertCode = parent_->vertCode;
    fragVarCode = parent_->fragVarCode, fragCode = parent_->fragCode;
    return true;
}

void ShaderCodeContainer::addShaderCodesToCache(const std::string& key, const std::string& vertVarCode,
                                                const std::string& vertCode, const std::string& fragVarCode,
                                                const std::string& fragCode, ShaderState* uniformState) {
    auto& cache = codeCache();
    if (auto it = cache.find(key); it != cache.end()) {
        ShaderCodeContainer* container = it->second;
        // Raised before setProxyData, which captures the version for its task; the other way round
        // the twin would keep the old number and its clones would miss the update.
        ++container->version_;
        container->setProxyData(vertVarCode, vertCode, fragVarCode, fragCode, uniformState);
        return;
    }
    auto* container = new ShaderCodeContainer();
    container->key_ = key;
    auto* twin = new ShaderCodeContainerProxy();
    // Not yet seen by the render thread: written here directly.
    twin->key = key;
    twin->vertVarCode = vertVarCode, twin->vertCode = vertCode;
    twin->fragVarCode = fragVarCode, twin->fragCode = fragCode;
    container->proxy_ = twin;
    // A shader state outlives tasks posted before its release (its own release task follows).
    if (uniformState) postRender([twin, uniformState] { twin->setProgramState(uniformState->getProgramState()); });
    // The cache keeps the reference from new, which clearCache gives back.
    cache.emplace(key, container);
}

void ShaderCodeContainer::setProxyData(const std::string& vertVarCode, const std::string& vertCode,
                                       const std::string& fragVarCode, const std::string& fragCode,
                                       ShaderState* uniformState) {
    if (!proxy_) {
        logError("ERROR: ShaderCodeContainer::setProxyData should not be nulptr");
        return;
    }
    // Pieces and version travel in one task, so the render thread never sees a new version with
    // old code.
    postRender([twin = proxy_, key = key_, vertVarCode, vertCode, fragVarCode, fragCode, version = version_,
                uniformState] {
        twin->key = key;
        twin->vertVarCode = vertVarCode, twin->vertCode = vertCode;
        twin->fragVarCode = fragVarCode, twin->fragCode = fragCode;
        twin->version = version;
        // Without a program state to offer, an update leaves the twin's earlier one in place.
        if (GLProgramState* state = uniformState ? uniformState->getProgramState() : nullptr)
            twin->setProgramState(state);
    });
}

void ShaderCodeContainer::setFragCode(const std::string& code) {
    ++version_;
    if (!proxy_) return;
    // The version is captured by value: two calls starting from version 3 post 4 and 5, each with
    // its own code.
    postRender([twin = proxy_, code, version = version_] {
        twin->fragCode = code;
        twin->version = version;
    });
}

// Returns null for an unknown key, and otherwise a pointer without an added reference.
ShaderCodeContainer* ShaderCodeContainer::getShaderCodeFromCache(const std::string& key) {
    auto& cache = codeCache();
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : it->second;
}

// The map holds raw pointers, so each container is released before the entries go.
void ShaderCodeContainer::clearCache() {
    auto& cache = codeCache();
    for (auto& [key, container] : cache) container->release();
    cache.clear();
}

// The fence is posted after the twin's release, and isSafeToDelete holds the container back until
// it has passed. With the twin pointer null, a later setFragCode posts nothing.
void ShaderCodeContainer::onRelease() {
    if (proxy_) proxy_->releaseOnRenderThread();
    proxy_ = nullptr;
    fence_.post();
}

}  // namespace engine
