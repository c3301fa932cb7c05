#pragma once
// The cache of pee files read by path: one read and parse per root and path until the cache
// drops it. Game thread only; asynchronous loads parse on worker 0.
#include <string>
#include <unordered_map>

namespace engine {

class CPeeReader;

class PeeManager {
public:
    static PeeManager* getInstance();

    // The cached reader whatever its state, or a newly read one; null (reported) when the file
    // is missing or does not parse. The reader belongs to the cache.
    CPeeReader* LoadPee(const std::string& root, const std::string& path);
    // The cached reader, or a new one that worker 0 fills (loaded once the game thread has the
    // result); null when the file cannot be found.
    CPeeReader* LoadPeeAsync(const std::string& root, const std::string& path);
    CPeeReader* FindPee(const std::string& root, const std::string& path) const;
    // Drops the readers only the cache holds.
    void releaseUnused();
    void clear();

    ~PeeManager();

private:
    static std::string key(const std::string& root, const std::string& path);
    std::unordered_map<std::string, CPeeReader*> readers_;
};

}  // namespace engine
