/*
 * Owns the encoder's objects in one process-wide list and deletes them together, counting each
 * release so that shared instances know when to be made again.
 */
#include "qrcode/ZXObject.h"

#include <vector>

namespace engine::qrcode {
namespace {

// A local static is built on first use, whatever the order in which other files' globals start.
std::vector<ZXObject*>& registry()
{
    static std::vector<ZXObject*> objects;
    return objects;
}

// Starts at 1, different from the 0 of an unused SharedInstance.
uint64_t g_generation = 1;

}  // namespace

void registerObject(ZXObject* object) { registry().push_back(object); }

void releaseRegistry()
{
    std::vector<ZXObject*> objects;
    // The list is emptied before the first delete, so the registry holds no pointer to an object
    // being destroyed.
    objects.swap(registry());
    for (ZXObject* object : objects)
        delete object;
    // Without this step SharedInstance would go on handing out pointers to deleted objects.
    ++g_generation;
}

std::size_t registeredObjectCount() { return registry().size(); }

uint64_t registryGeneration() { return g_generation; }

}  // namespace engine::qrcode
