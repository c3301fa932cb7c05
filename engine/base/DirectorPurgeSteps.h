#pragma once
// The director's purge as an ordered table. The director puts its own steps at their numbers;
// each subsystem adds its release steps at theirs (1 chat window, 12 sound, 13 module
// singletons, 14 static pointers, 15 caches and singletons, 16 textures, 18 render-thread
// caches, 19 managers, 20 speech, 22 text tables ...). A subsystem not built leaves its slot
// empty. Steps of one number run in the order they were added, the director's first.
#include <functional>
#include <string>
#include <vector>

namespace engine {

// full: the end of the program or a script restart (both purge fully); false: a partial purge.
using DirectorPurgeStep = std::function<void(bool full)>;

class DirectorPurgeSteps {
public:
    void add(int order, std::string name, DirectorPurgeStep step);
    void clear() { steps_.clear(); }
    std::size_t size() const { return steps_.size(); }
    // Runs this table's steps merged with the process-wide one, by order.
    void runWith(const DirectorPurgeSteps& other, bool full) const;

    struct Entry {
        int order;
        std::string name;
        DirectorPurgeStep step;
    };
    const std::vector<Entry>& entries() const { return steps_; }

private:
    std::vector<Entry> steps_;
};

// The process-wide table the subsystems add to (any time before the purge runs).
DirectorPurgeSteps& directorPurgeSteps();
void addDirectorPurgeStep(int order, std::string name, DirectorPurgeStep step);

}  // namespace engine
