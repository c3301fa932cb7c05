#pragma once
// What the engine core takes of the audio layer: the purge steps (12: stop the music and the
// effects; 15, full purges only: release everything) and the frame counter that runs the
// effect engine's update every third frame while OpenAL is up, followed by the voice
// recorder's poll.
namespace sound {

void registerAudioPurgeSteps();
// Called once per script frame.
void tickAudioFrame();

}  // namespace sound
