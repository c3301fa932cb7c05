#pragma once
// A node that gathers the drawing of the nodes linked to it (Node::connectToCanvas) and draws
// it at its own place in the frame: their handlers hand their commands to the canvas twin, and
// the canvas's record 136 queues the one command that processes them in the order collected.
// Unlike other nodes the canvas never culls itself by its clip rectangle. Game thread.
#include "engine/2d/Node.h"

namespace engine {

class CanvasProxy;
class RenderCommandSink;

class Canvas : public Node {
public:
    static Canvas* create();
    ~Canvas() override;
    bool init() override;
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(const Mat4& transform, std::uint32_t flags) override;

    CanvasProxy* getProxy() const { return proxy_; }

private:
    CanvasProxy* proxy_ = nullptr;
};

// The twin a drawable's records name for its canvas link: null without a link or when the
// linked node is not a canvas.
RenderCommandSink* connectedCanvasSink(const Node* node);

}  // namespace engine
