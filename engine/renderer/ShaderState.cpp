/*
 * Turns shader files or source strings into a program state held by a game-thread handle. Files
 * are looked up and read at once on the calling thread, while compiling, caching and storing the
 * result happen in tasks posted to the render thread, so a handle is returned before its state
 * exists. On release a further task gives the state up, and the handle may be deleted only after
 * that task has set the fence.
 */
#include "engine/renderer/ShaderState.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "files/FileUtils.h"

namespace engine {

namespace {

GLProgram* compileProgram(const std::string& vertexSource, const std::string& fragmentSource,
                          const std::string& defines) {
    return GLProgram::createWithByteArrays(vertexSource.c_str(), fragmentSource.c_str(), defines);
}

// The creation task's work on the render thread: null when the compile failed.
GLProgramState* buildProgramState(const std::string& vertexSource, const std::string& fragmentSource,
                                  const std::string& defines, const std::string& key, bool useProgramCache,
                                  bool useSharedState) {
    // Without the program cache useSharedState has no effect: the program is new, so its state is
    // created new too.
    if (!useProgramCache) {
        GLProgram* program = compileProgram(vertexSource, fragmentSource, defines);
        return program ? GLProgramState::create(program) : nullptr;
    }
    GLProgramCache* cache = GLProgramCache::getInstance();
    // A hit returns the program without looking at the sources or defines, so different code must
    // come with a different key.
    GLProgram* program = cache->getGLProgram(key);
    if (!program) {
        program = compileProgram(vertexSource, fragmentSource, defines);
        // A failed compile is not cached, so the next request with this key tries again.
        if (!program) return nullptr;
        cache->addGLProgram(program, key);
    }
    // Handles that share a state also share its uniform values; a caller that sets values of its
    // own needs useSharedState false.
    return useSharedState ? GLProgramState::getOrCreateWithGLProgram(program) : GLProgramState::create(program);
}

}  // namespace

ShaderState* ShaderState::create(const std::string& vertexFile, const std::string& fragmentFile,
                                 const std::string& defines, bool useProgramCache, bool useSharedState,
                                 const std::string& requestedBy) {
    FileUtils* files = FileUtils::getInstance();
    const std::string vertexPath = files->fullPathForFilename(vertexFile);
    if (vertexPath.empty()) {
        logError("ERROR: GLProgram::initWithFilenames: vShader file not found:%s", vertexFile.c_str());
        return nullptr;
    }
    const std::string fragmentPath = files->fullPathForFilename(fragmentFile);
    if (fragmentPath.empty()) {
        logError("ERROR: ShaderState::create: fShader file not found:%s", fragmentFile.c_str());
        return nullptr;
    }
    const std::string vertexSource = files->getStringFromFile(vertexPath, true);
    const std::string fragmentSource = files->getStringFromFile(fragmentPath, true);
    // The key names what the caller asked for, not where the files were found.
    const std::string key = vertexFile + "+" + fragmentFile + "+" + defines;
    return createWithByteArrays(vertexSource, fragmentSource, defines, key, useProgramCache, useSharedState,
                                requestedBy);
}

ShaderState* ShaderState::createWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource,
                                               const std::string& defines, const std::string& cacheKey,
                                               bool useProgramCache, bool useSharedState,
                                               const std::string& requestedBy) {
    auto* state = new ShaderState();
    state->initWithByteArrays(vertexSource, fragmentSource, defines, cacheKey, useProgramCache, useSharedState,
                              requestedBy);
    // The creation reference goes to the autorelease pool, so the caller must retain the handle to
    // keep it.
    state->autorelease();
    return state;
}

bool ShaderState::initWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource,
                                     const std::string& defines, const std::string& cacheKey, bool useProgramCache,
                                     bool useSharedState, const std::string& requestedBy) {
    // The strings are captured by value because the caller's may be gone when the task runs. The
    // captured this is a plain pointer and adds no reference.
    ThreadTaskManager::getInstance()->postRenderTask(
        [this, vertexSource, fragmentSource, defines, cacheKey, useProgramCache, useSharedState, requestedBy] {
            if (GLProgramState* state =
                    buildProgramState(vertexSource, fragmentSource, defines, cacheKey, useProgramCache, useSharedState))
                setProgramState(state);
            else if (!requestedBy.empty())
                logError("ERROR:CShaderState shader compile failed!, py stack:\n: %s", requestedBy.c_str());
        });
    // True says only that the task was posted; a failed compile shows later as a state that stays
    // null.
    return true;
}

bool ShaderState::initWithEmptyProgram() {
    ThreadTaskManager::getInstance()->postRenderTask([this] {
        auto* program = new GLEmptyProgram();
        program->autorelease();
        setProgramState(GLEmptyProgramState::create(program));
    });
    return true;
}

void ShaderState::setProgramState(GLProgramState* state) {
    if (state == programState_) return;
    // The new state is retained before the old one is released, in case the old one was all that
    // kept it alive. Null simply drops the old state.
    if (state) state->retain();
    if (programState_) programState_->release();
    programState_ = state;
}

void ShaderState::onRelease() {
    ThreadTaskManager::getInstance()->postRenderTask([this] {
        if (programState_) {
            // The handle's reference goes to the director's list, so the pointer is cleared
            // without a release() here, which would drop it twice.
            Director::getInstance()->addProxyToReleaseList(programState_);
            programState_ = nullptr;
        }
        // Must stay last: once the fence has passed, isSafeToDelete() allows the handle to be
        // deleted.
        fence_.set(true);
    });
}

}  // namespace engine
