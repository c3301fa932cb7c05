#pragma once
// Ends the director as the program ends it, for fixtures that start one without the GL fixture:
// its full purge (scenes, caches, queued objects), then its destruction; the objects the pool
// still holds go too. The next test starts with a new director and empty caches.
namespace engine::testing {

void endDirector();

}  // namespace engine::testing
