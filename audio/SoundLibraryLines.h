#pragma once
// Keeps the sound library's own console lines (OpenAL Soft's "AL lib: ..." and, through it,
// ALSA's "ALSA lib ...") out of the game's output: the engine reports a missing device itself.
// ALSOFT_LOGLEVEL set above 0 in the environment brings both back. Runs before the first
// OpenAL call, which reads the level once.
namespace sound {

void quietSoundLibraryLines();

}  // namespace sound
