/*
 * Ties the audio engine into the director's purge and the frame loop. Both purge steps use
 * peekInstance and do nothing when it yields no engine.
 */
#include "audio/AudioServices.h"

#include "audio/LocalSpeechRoute.h"
#include "audio/SimpleAudioEngine.h"
#include "engine/base/DirectorPurgeSteps.h"

namespace sound {

namespace {
constexpr int kPurgeSound = 12;
constexpr int kPurgeCaches = 15;
}  // namespace

void registerAudioPurgeSteps() {
    // Guards against adding the steps twice.
    static bool registered = false;
    if (registered) return;
    registered = true;
    engine::addDirectorPurgeStep(kPurgeSound, "background music and sound effects", [](bool) {
        if (SimpleAudioEngine* audio = SimpleAudioEngine::peekInstance()) {
            audio->stopBackgroundMusic(true);
            audio->stopAllEffects();
        }
    });
    engine::addDirectorPurgeStep(kPurgeCaches, "sound-effect engine", [](bool full) {
        if (SimpleAudioEngine* audio = SimpleAudioEngine::peekInstance(); audio && full) audio->end();
    });
}

void tickAudioFrame() {
    static int frames = 0;
    // Frames that pass while OpenAL is not up are not counted.
    if (SimpleAudioEngine::getOpenALState() != 1) return;
    if (++frames % 3 != 0) return;
    // Restarting from 0 keeps the counter between 0 and 3, so it cannot overflow.
    frames = 0;
    SimpleAudioEngine::getInstance()->update();
    engine::platform_updateRecord();
}

}  // namespace sound
