#pragma once
// Loads armature files into the registry. A path loads once until it is removed again; the
// ".c2b" files are ours, the engine platform's XML, JSON and ".csb" armature files are not
// read here (one resource error names their kind).
#include <cstdint>
#include <functional>
#include <string>

namespace armature {

// Called on the game thread when an asynchronous load finishes (or is answered at once):
// the caller's tag and the fraction of the current batch that has finished.
using LoadProgress = std::function<void(int tag, float progress)>;

class DataReaderHelper {
public:
    // Decodes the file on this thread and registers what it holds under path.
    static void addDataFromFile(const std::string& path);
    // Reads the file here, decodes it on worker 0 and registers it on the game thread, then
    // reports progress. With both image and plist paths that sheet is loaded first.
    static void addDataFromFileAsync(const std::string& imagePath, const std::string& plistPath,
                                     const std::string& path, LoadProgress progress, int tag);
    // Lets the path load again.
    static void removeConfigFile(const std::string& path);
    static bool isConfigFileLoaded(const std::string& path);
    // Forgets every loaded path (shutdown).
    static void clearConfigFiles();

    // Asynchronous requests queued and not finished; requests queued since pending last fell to 0.
    static uint32_t pendingCount();
    static uint32_t totalCount();
};

}  // namespace armature
