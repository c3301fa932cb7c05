#pragma once
// The file layer's entries in the director's purge table.
namespace engine {

// Step 4: run the pending main-thread functions; step 15 (full purge): destroy the file
// utilities; step 17: close every pack. Called once at start-up.
void registerFilesPurgeSteps();

}  // namespace engine
