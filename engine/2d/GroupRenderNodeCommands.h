#pragma once
// What the handlers of the group drawers (colour layers, clipping, scissor and group render
// nodes) share: the command of a record, either the twin's own or, in a render-texture pass, a
// temporary one, and where it goes (the connected canvas or the render queues).
//
// A temporary command is registered once with the queues, which delete it after the frame. A
// twin handed over as its owner is retained here, once, so every retain has the one release of
// the queues' clean-up; commands without an owner borrow the twin kept alive by that one.
#include <cstdint>
#include <functional>

#include "engine/base/Fence.h"
#include "engine/base/Ref.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/RenderQueues.h"

namespace engine {

template <class Command>
Command& recordCommand(bool temporary, Command& own, RefProxy* owner = nullptr) {
    if (!temporary) return own;
    auto* command = new Command();
    if (owner) owner->retain();
    RenderQueues::getInstance()->addTempCommand(command, owner);
    return *command;
}

inline void addToCanvasOrQueues(RenderCommand& command, RenderCommandSink* canvas) {
    if (canvas)
        canvas->addCommand(&command);
    else
        RenderQueues::getInstance()->addCommand(&command);
}

// Draw-order keys apply to commands only when the visit computed or handed them down.
inline void applyDrawOrderKey(RenderCommand& command, std::uint32_t flags, std::uint32_t key) {
    if (flags & (RenderCommand::kFlag3D | RenderCommand::kFlagOverlay)) command.setDepth(key);
}

constexpr float kGroupBeforeZ = -9999.0f;
constexpr float kGroupAfterZ = 9999.0f;

// Opens a render group: its command (in a render-texture pass a temporary one owned by the twin)
// initialised, keyed, added, and its queue pushed.
void beginRenderGroup(bool temporary, GroupCommand& own, RefProxy* twin, float globalZ, std::uint32_t orderKey,
                      std::uint32_t flags, RenderCommandSink* canvas);
// A bracket command of a group at the given global Z.
void addGroupBracket(bool temporary, CustomCommand& own, float globalZ, std::function<void()> action,
                     RenderCommandSink* canvas);

// Game thread: a new node that init accepts, autoreleased; null (the node deleted) otherwise.
template <class Node, class Init>
Node* createNode(Init init) {
    auto* node = new Node();
    if (!init(*node)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// Game thread: the first group drawer made installs the handlers of records 26 to 31, 39, 40
// and 41, on the running render thread ahead of that frame's records and on any started later.
void ensureRenderGroupCommandHandlers();

// Game thread: lets the old twin go (its back link cleared on the render thread) and links a new one.
template <class Twin, class Owner>
void renewTwin(Twin*& twin, Owner* owner, Owner* Twin::*backLink) {
    ensureRenderGroupCommandHandlers();
    if (twin) twin->releaseOnRenderThreadAndClear(&(twin->*backLink));
    twin = new Twin();
    twin->*backLink = owner;
}

// Game thread, from the owner's release hook: the twin goes, then the fence follows it.
template <class Twin, class Owner>
void releaseTwin(Twin*& twin, Owner* Twin::*backLink, RenderFence& fence) {
    if (twin) {
        twin->releaseOnRenderThreadAndClear(&(twin->*backLink));
        twin = nullptr;
    }
    fence.post();
}

}  // namespace engine
