#pragma once
// What a camera paints behind its scene when it has no frame buffer of its own. Every camera
// starts with the depth brush, which clears the depth buffer only when the camera asks for a
// depth clear; other brushes (the sky box) live with what they draw. Game thread.
#include "engine/base/Ref.h"

namespace engine {

class Camera;

class CameraBackgroundBrush : public Ref {
public:
    enum Type { kNone = 0, kDepth = 1, kSkybox = 3 };

    // Autoreleased; null when init fails.
    static CameraBackgroundBrush* createDepthBrush(float depth);

    virtual int getBrushType() const { return kNone; }
    virtual void drawBackground(Camera*) {}
    virtual bool isValid() { return true; }
    virtual bool init() { return true; }
};

class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
public:
    explicit CameraBackgroundDepthBrush(float depth) : depth_(depth) {}
    int getBrushType() const override { return kDepth; }
    // Record 6 with the brush's depth, only with the camera's clear-depth switch on.
    void drawBackground(Camera* camera) override;
    float getDepth() const { return depth_; }

private:
    float depth_;
};

}  // namespace engine
