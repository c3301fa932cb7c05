#pragma once
// Times its owner: on the game thread the sections the owner brackets with beginSample and
// endSample, on the render thread the owner's draw record between records 92 and 94. Both
// totals reach the scripts once per frame through the script handler. Microseconds, 32 bits,
// differences modulo 2^32.
#include <cstdint>

#include "engine/2d/Component.h"
#include "engine/base/DirectorScene.h"

namespace engine {

class ProfileComponent : public Component, public DirectorComponent {
public:
    using Clock = std::uint32_t (*)();
    // The microsecond clock (tests replace it).
    static void setClock(Clock clock);
    static std::uint32_t now();

    static ProfileComponent* create();

    void update(float delta) override { callScriptHandler(); }
    // Called by the director at the start of each frame's drawing.
    virtual void publishFrame();
    void onFrameStart() override { publishFrame(); }

    void beginSample();
    void endSample();
    std::uint32_t getLastUpdateTime() const { return lastUpdateTime_; }
    std::uint32_t getLastRenderTime() const { return lastRenderTime_; }

    // Render thread (records 92 to 94).
    void renderBegin();
    std::uint32_t renderEnd();
    // renderEnd, then a new total starts.
    std::uint32_t takeRenderTime();
    // Game thread: the value record 94 delivered.
    void deliverRenderTime(std::uint32_t renderTime, bool publish);

    // Writers of records 92 and 94 on the director's game-thread buffer; 92 retains the
    // component until the function posted by 93 or 94 releases it.
    void writeRenderBegin();
    void writeRenderValue(bool publish);

protected:
    ProfileComponent();

private:
    std::uint32_t sampleStart_ = 0;
    std::uint32_t updateTime_ = 0;
    std::uint32_t lastUpdateTime_ = 0;
    std::uint32_t renderStart_ = 0;
    std::uint32_t renderTime_ = 0;
    std::uint32_t lastRenderTime_ = 0;
};

// Installs the handlers of records 92, 93 and 94.
void registerProfileRecords();

}  // namespace engine
