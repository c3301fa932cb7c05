/*
 * Holds a lent texture across a trip to the render thread and back, and switches touch off after
 * the first touch.
 */
#include "text/InputBox.h"

#include "engine/2d/RenderTexture.h"
#include "engine/2d/RenderTextureProxy.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/Image.h"

namespace engine {

void InputBox::addBtnWithRenderTexture(int, float, RenderTexture* texture) {
    if (!texture) return;
    // Both references are taken before posting because the tasks capture raw pointers; they are
    // given back in the last step, on the game thread.
    retain();
    texture->retain();
    RenderTextureProxy* proxy = texture->getProxy();
    ThreadTaskManager::getInstance()->postRenderTask([this, texture, proxy] {
        Image* image = proxy ? proxy->newImage(false, true) : nullptr;
        Director::getInstance()->getScheduler()->performFunctionInGameThread([this, texture, image] {
            delete image;
            texture->release();
            release();
        });
    });
}

bool InputBox::onTouchBegan(Touch* touch, Event* event) {
    // The base class answers while touch is still enabled.
    const bool claimed = Node::onTouchBegan(touch, event);
    setTouchEnabled(false);
    return claimed;
}

}  // namespace engine
