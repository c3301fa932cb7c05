/*
 * Turns pointer ids into Touch objects and sends them through the chat dispatcher. The slot array,
 * the mask of used slots and the id map describe the same touches, so begin and end change them
 * together. Each touch lives from begin until end has dispatched it, or until destruction.
 */
#include "windows/ChatTouches.h"

#include <vector>

#include "engine/window/InputDispatcher.h"

namespace engine {

ChatTouches::~ChatTouches() {
    for (Touch*& touch : table_.slots) {
        if (touch) touch->release();
        touch = nullptr;
    }
}

void ChatTouches::begin(int count, const int* ids, const std::uint8_t* modes, const float* xs, const float* ys) {
    std::vector<Touch*> began;
    for (int i = 0; i < count; ++i) {
        if (table_.indexOfId.count(ids[i])) continue;
        // The lowest free slot is taken: with slots 0 and 2 in use (mask 5), the new touch gets
        // slot 1.
        int slot = 0;
        while (slot < TouchTable::kSlots && (table_.mask & (1u << slot))) ++slot;
        if (slot == TouchTable::kSlots) continue;
        table_.mask |= 1u << slot;
        auto* touch = new Touch(1);
        touch->setTouchInfo(slot, xs[i], ys[i]);
        if (modes && modes[i] != 0) touch->setMode(modes[i]);
        table_.slots[static_cast<std::size_t>(slot)] = touch;
        table_.indexOfId[ids[i]] = slot;
        began.push_back(touch);
    }
    dispatcher_.dispatchTouches(kBegan, began);
}

void ChatTouches::move(int count, const int* ids, const float* xs, const float* ys) {
    std::vector<Touch*> moved;
    for (int i = 0; i < count; ++i) {
        const auto found = table_.indexOfId.find(ids[i]);
        // Ids that never began, or have already ended, are passed over.
        if (found == table_.indexOfId.end()) continue;
        Touch* touch = table_.slots[static_cast<std::size_t>(found->second)];
        if (!touch) return;
        touch->setTouchInfo(found->second, xs[i], ys[i]);
        moved.push_back(touch);
    }
    dispatcher_.dispatchTouches(kMoved, moved);
}

void ChatTouches::end(int code, int count, const int* ids, const float* xs, const float* ys) {
    std::vector<Touch*> ended;
    for (int i = 0; i < count; ++i) {
        const auto found = table_.indexOfId.find(ids[i]);
        if (found == table_.indexOfId.end()) continue;
        const int slot = found->second;
        Touch* touch = table_.slots[static_cast<std::size_t>(slot)];
        if (!touch) return;
        touch->setTouchInfo(slot, xs[i], ys[i]);
        ended.push_back(touch);
        // The slot and id are freed before the dispatch, so a handler that begins a new touch can
        // reuse them.
        table_.slots[static_cast<std::size_t>(slot)] = nullptr;
        table_.mask &= ~(1u << slot);
        table_.indexOfId.erase(found);
    }
    dispatcher_.dispatchTouches(code, ended);
    // Released only after the dispatch, because the handlers still read these touches.
    for (Touch* touch : ended) touch->release();
}

}  // namespace engine
