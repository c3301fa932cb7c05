/*
 * Works out the chat window's rectangle beside the game window by arithmetic alone, keeping no
 * state between calls. placeSideBySide chooses left or right from the chat window's middle.
 * placeDocked puts trySide to each side in an order set by the current side, takes the first that
 * accepts, and otherwise stays on the current side.
 */
#include "windows/ChatPlacement.h"

#include <algorithm>
#include <optional>

namespace engine::chat {
namespace {

enum Side { kNone = -1, kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };

// One side's test: the rectangle when the side accepts.
std::optional<Placement> trySide(int side, const Docked& in) {
    const Rect& m = in.main;
    const Rect& c = in.chat;
    const int mw = m.width(), mh = m.height(), cw = c.width(), ch = c.height();
    const int ww = in.workArea.width(), wh = in.workArea.height();
    const bool unset = in.currentSide == kNone;
    switch (side) {
        case kLeft: {
            if (unset ? in.positionType != kLeft : !(c.left + cw / 4 < m.left)) return std::nullopt;
            int w = cw;
            // A chat window as wide as the game is cut to a third when it does not fit: game 900
            // wide at left 200 gives min(300, 200) = 200.
            if (cw == mw && m.left < cw) w = std::min(mw / 3, m.left);
            w = std::min(w, ww - mw);
            return Placement{m.left - w, m.top, w, mh, kLeft};
        }
        case kRight: {
            // With no side yet, right has no positionType test. It comes last in that order, so it
            // takes whatever the other three refused.
            if (!unset && !(m.right < c.left + (3 * cw) / 4)) return std::nullopt;
            int w = cw;
            if (cw == mw && ww - m.right < cw) w = std::min(mw / 3, ww - m.right);
            w = std::min(w, ww - mw);
            return Placement{m.right, m.top, w, mh, kRight};
        }
        case kTop: {
            if (unset ? in.positionType != kTop : !(c.top + ch / 4 < m.top)) return std::nullopt;
            int h = ch;
            if (ch == mh && m.top < ch) h = std::min(mh / 3, m.top);
            // The lower bound is applied last and wins: a 1000-high game in a 1040-high work area
            // leaves 40, yet the result is 166.
            h = std::max(std::min(h, wh - mh), mh / 6);
            return Placement{m.left, m.top - h, mw, h, kTop};
        }
        default: {
            if (unset ? in.positionType != kBottom : !(m.bottom < c.top + ch / 2)) return std::nullopt;
            int h = ch;
            // No test of the room below: a chat window as tall as the game is cut to a third.
            if (ch == mh) h = std::min(mh / 3, wh - m.bottom);
            h = std::max(std::min(h, wh - mh), mh / 6);
            return Placement{m.left, m.bottom, mw, h, kBottom};
        }
    }
}

}  // namespace

Placement placeSideBySide(const SideBySide& in) {
    const Rect& m = in.main;
    const int w = !in.hasFrame && in.requestedWidth != 0 ? in.requestedWidth : in.outer.width();
    int border = 0, gap = 0;
    if (!in.hasFrame && in.nearParentWithoutBorder) {
        // The gap moves the chat window away from the game, while the border moves it inward over
        // the game's frame.
        gap = in.distanceToParent;
        border = std::max(0, m.width() - in.mainClientWidth);
    }
    const int side = in.outer.left + w / 2 >= m.left ? kRight : kLeft;
    const int x = side == kRight ? m.right - border + gap : m.left + border - w - gap;
    return {x, m.top, w, m.height(), side};
}

Placement placeDocked(const Docked& in) {
    // The other axis is tested first, so a window docked left or right can change to top or bottom
    // before its own axis accepts it again.
    const bool topFirst = in.currentSide >= kNone && in.currentSide <= kRight;
    static constexpr int kTopFirst[] = {kTop, kBottom, kLeft, kRight};
    static constexpr int kLeftFirst[] = {kLeft, kRight, kTop, kBottom};
    for (int side : topFirst ? kTopFirst : kLeftFirst)
        if (std::optional<Placement> placed = trySide(side, in)) return *placed;
    const Rect& m = in.main;
    const Rect& c = in.chat;
    if (topFirst)
        return {in.currentSide != kLeft ? m.right : m.left - c.width(), m.top, c.width(), m.height(), in.currentSide};
    return {m.left, in.currentSide == kTop ? m.top - c.height() : m.bottom, m.width(), c.height(), in.currentSide};
}

}  // namespace engine::chat
