#pragma once
// What the input callbacks remember between GLFW callbacks.
namespace engine {

struct InputWindowState {
    bool capsLockOn = false;
    // Whether the lock was on when the Caps Lock key last went down (its release turns it off).
    bool capsLockOnAtPress = false;
    // Held as of the last key callback (typed characters with Ctrl or Alt held edit nothing).
    bool controlHeld = false;
    bool altHeld = false;
    bool windowMovedEventSent = false;
    bool frameSizeEventSent = false;
    // With it on, the window's close request becomes pseudo key 200 and the window stays open.
    bool redirectCloseMsgToKey = false;
};

InputWindowState& inputWindowState();

}  // namespace engine
