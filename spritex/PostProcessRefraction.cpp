// Refraction: the picture is copied (or blitted with its depth) to the destination, then the
// refracting commands draw over it sampling the copy as their background.
#include "engine/base/Log.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/PostProcessRouting.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/RenderState.h"
#include "spritex/FboTexture.h"
#include "spritex/PostProcess.h"
#include "spritex/PostProcessManager.h"
#include "spritex/PostProcessShaders.h"

namespace engine {

namespace {

// Where the scene drawn into the view keeps its depth.
FrameBufferProxy* sceneDepthFrameBuffer(RenderTargetView* scene) {
    if (!scene) return nullptr;
    FboTexture* texture = scene->texture;
    return texture->isMultisample() ? texture->getMultisampleFrameBuffer() : texture->getFrameBuffer();
}

void copyOpaque(RenderTargetView* view, GLProgramState* state) {
    view->texture->setQuadProgramState(state);
    post_process::setQuadState(false, false, false);
    if (!post_process::blitPicture(view)) view->texture->drawQuad();
    setGLBlend(true);
}

}  // namespace

Refraction::~Refraction() {
    if (meshState) meshState->release();
}

bool Refraction::init(float newOffset, int newScheme, bool newDepthTest) {
    scheme = newScheme & 0xFF, offset = newOffset, depthTest = newDepthTest;
    if (!programState) setProgramState(post_process::createCopyState());
    if (programState) return true;
    if (meshState) meshState->release();
    meshState = nullptr;
    return false;
}

GLProgramState* Refraction::getMeshProgramState() {
    if (!meshState) {
        GLProgram* program = GLProgram::createWithByteArrays(post_process_shaders::kRefractionVertex,
                                                             post_process_shaders::kRefractionFragment);
        if (program && (meshState = GLProgramState::create(program))) meshState->retain();
    }
    if (meshState) meshState->setUniformFloat("u_offset", offset);
    return meshState;
}

void Refraction::setRefractionUniforms(GLProgramState* state) const {
    if (!state) return;
    if (backgroundTexture) state->setUniformTexture("u_bgTex", backgroundTexture);
    state->setUniformFloat("u_offset", offset);
    state->setUniformInt("u_scheme", scheme);
}

void Refraction::setClientsActive(bool active) {
    for (RefractionClient* client : clients) client->refractionActive = active;
}

bool Refraction::checkNeedRender(bool*) {
    if (commands.empty()) {
        renderThisFrame = false;
        return hasNext;
    }
    renderThisFrame = true;
    PostProcessManager* manager = PostProcessManager::getInstance();
    manager->needSceneTarget = true;
    if (depthTest) manager->needSceneDepth = true;
    return true;
}

void Refraction::drawCommands(bool depth) {
    setGLBlend(true);
    setGLDepthTest(depth);
    setGLDepthWrite(false);
    RenderQueues* queues = RenderQueues::getInstance();
    for (RenderCommand* command : commands) queues->processRenderCommand(command);
    queues->endBatch();
}

void Refraction::render() {
    PostProcessManager* manager = PostProcessManager::getInstance();
    RenderTargetView* source = renderThisFrame ? manager->currentRtv : nullptr;
    if (!source) {
        commands.clear();
        clients.clear();
        return;
    }
    source->texture->end();
    RenderTargetView* background = nullptr;
    if (scheme == 1) {
        background = manager->getScaledColorRtv(2);
        if (background) {
            background->texture->setUseOwnViewport(true);
            background->texture->beginWithClear(0, 0, 0, 0, true);
            setClientsActive(false);
            drawCommands(false);
            background->texture->end();
        } else {
            logError("ERROR:Refraction can not get dsRtvV");
            scheme = 0;
        }
    }
    // The copy or the blit below writes every pixel; the commands test the cleared depth.
    RenderTargetView* destination = hasNext ? manager->getColorRtv(false) : nullptr;
    if (destination) destination->texture->beginToCover();
    // The commands test the scene's depth: an earlier effect's target holds only a cleared one,
    // and a multisampled scene keeps its depth in its samples.
    FrameBufferProxy* from = source->texture->getFrameBuffer();
    FrameBufferProxy* depthFrom = sceneDepthFrameBuffer(manager->sceneRtv);
    if (!depthFrom) depthFrom = from;
    bool blitted = false;
    if (depthTest && destination) {
        FrameBufferProxy* to = destination->texture->getFrameBuffer();
        if (!from)
            blitted = true;
        else if (depthFrom == from)
            blitted = blitFBO(from, to, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        else
            blitted = blitFBO(from, to, GL_COLOR_BUFFER_BIT, GL_NEAREST) &&
                      blitFBO(depthFrom, to, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        // A failed copy switches the option off for good.
        depthTest = blitted;
    } else if (depthTest) {
        // The camera's own target: the picture goes over what it holds, the depth under it.
        depthTest = !from || post_process::blitIntoViewport(depthFrom, GL_DEPTH_BUFFER_BIT);
    }
    if (!destination)
        post_process::presentPicture(source, programState, true);
    else if (!blitted)
        copyOpaque(source, programState);
    if (meshState) meshState->setUniformTexture("u_bgTex", source->texture->getTexture());
    backgroundTexture = source->texture->getTexture();
    setClientsActive(true);
    drawCommands(true);
    backgroundTexture = nullptr;
    if (!hasNext) {
        manager->currentRtv = nullptr;
        source->recycle();
    } else if (nextNeedsDepth) {
        // The next effect reads the depth texture attached to the source: the result goes back.
        destination->texture->end();
        source->texture->begin();
        copyOpaque(destination, programState);
        manager->currentRtv = source;
        destination->recycle();
    } else {
        manager->currentRtv = destination;
        source->recycle();
    }
    if (background) background->recycle();
    commands.clear();
    clients.clear();
}

}  // namespace engine
