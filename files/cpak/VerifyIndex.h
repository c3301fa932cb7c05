#pragma once
// Index-verify files (cpak files listing what the loaded packs must hold) and the verify pass
// that checks them on a thread of its own and reports back on the game thread (through the
// game scheduler's queue of functions to perform there).
#include <functional>
#include <string>
#include <vector>

namespace engine {

inline constexpr int kMaxVerifyFiles = 24;

struct VerifyRequest {
    bool shouldClear = true;
    int checkThreshold = 10;  // records between 10 ms pauses; 0 becomes 10
    // Called on the game thread with the messages of the pass, empty when everything matched.
    std::function<void(const std::vector<std::string>&)> callback;
};

bool CCf_LoadIndexVerifyFile(const std::string& path);
bool CCf_LoadIndexVerifyFileList(const std::string& listPath);
// False when nothing was loaded, the callback is empty or a pass is already running.
bool StartVerifyIndexInfo(VerifyRequest request);
bool isVerifyIndexRunning();

}  // namespace engine
