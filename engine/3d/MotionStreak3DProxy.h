#pragma once
// The 3D motion streak's render-thread twin: the sample history (two world points, two colours,
// a life and two texture coordinates per sample), its fade and growth from each update record,
// and the ribbon drawn as one triangle strip from client-side arrays. Render thread only.
#include <cstdint>
#include <vector>

#include "engine/2d/NodeProxy.h"
#include "engine/3d/MotionStreak3DRecords.h"
#include "engine/kit/Colors.h"
#include "engine/kit/Math.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLHeaders.h"

namespace engine {

class MotionStreak3D;
class Texture2DProxy;

class MotionStreak3DProxy : public NodeProxy {
public:
    // interval: the director's animation interval, read when the init task runs.
    void init(float fade, float minSeg, float interval);
    void start() { started_ = true; }
    void stop(bool removeExist);
    void update(float dt, const Color3B& colour, Vec3 point1, Vec3 point2);
    void addDrawCommand(const std::uint8_t* record);
    void onDraw(Texture2DProxy* texture, GLenum src, GLenum dst);

    std::uint32_t getSampleCount() const { return count_; }
    int getMaxSamples() const { return maxSamples_; }
    float getMinSegSquared() const { return minSegSquared_; }
    // Sample i: the point of node 1, then of node 2.
    Vec3 point(std::uint32_t i, int which) const { return positions_[2 * i + which]; }
    const Color4B& colour(std::uint32_t i, int which) const { return colours_[2 * i + which]; }
    float life(std::uint32_t i) const { return life_[i]; }
    Vec2 texCoord(std::uint32_t i, int which) const { return texCoords_[2 * i + which]; }

    // Cleared on the render thread when the node lets the twin go; only compared with null.
    MotionStreak3D* node = nullptr;

private:
    // Drops dead samples, closing up; true when a cut made a sample transparent.
    bool fade(float dt);
    std::uint32_t samplesToAdd(Vec3 point1) const;
    void append(Vec3 point1, Vec3 point2, const Color3B& colour, std::uint8_t alpha);

    bool started_ = false, cut_ = false;
    float fadeRate_ = 0, minSeg_ = 0, minSegSquared_ = 0;
    std::uint32_t count_ = 0, texCoordCount_ = 0;
    int maxSamples_ = 0;
    std::vector<float> life_;
    std::vector<Vec3> positions_;
    std::vector<Color4B> colours_;
    std::vector<Vec2> texCoords_;
    CustomCommand command_;
};

// Render thread: the handlers of records 63 and 64.
std::uint32_t RCMD_MotionStreak3DUpdate_impl(const std::uint8_t* record);
std::uint32_t RCMD_MotionStreak3DDraw_impl(const std::uint8_t* record);

}  // namespace engine
