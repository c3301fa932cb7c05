#pragma once
// The threads the file layer tells apart: the game thread (for "main:" timing labels and
// game-thread-only work) and the resource-loading worker. The director records them at start.
#include <thread>

namespace engine {

void recordFilesGameThread(std::thread::id id);
bool isFilesGameThread();

}  // namespace engine
