#pragma once
// The input panel of other platforms' scripts: an editor line and buttons in numbered slots
// over a soft keyboard. Here it shows nothing; scripts still call it, so it keeps the few
// values it is asked for and lets go of what it is lent.
#include <string>

#include "engine/2d/Node.h"

namespace engine {

class RenderTexture;

class InputBox : public Node {
public:
    InputBox() = default;

    // Takes the box and the texture until the render thread has read the texture's first
    // pixel (the button image) and the game thread has seen the answer.
    void addBtnWithRenderTexture(int slot, float width, RenderTexture* texture);
    void hideKeyboard() { setTouchEnabled(false); }
    virtual std::string getString() const { return {}; }
    void setLimit(int limit) { limit_ = limit; }
    int getLimit() const { return limit_; }

    // A touch that begins on the box ends its touch handling.
    bool onTouchBegan(Touch* touch, Event* event) override;

private:
    int limit_ = -1;
};

}  // namespace engine
