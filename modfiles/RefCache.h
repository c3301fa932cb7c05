#pragma once
// The release steps shared by the caches of counted readers keyed by path.
#include "engine/base/Ref.h"

namespace engine {

// Releases and erases the readers that only the cache holds.
template <class Map>
void ReleaseUnusedReaders(Map& readers) {
    for (auto it = readers.begin(); it != readers.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = readers.erase(it);
        } else {
            ++it;
        }
    }
}

template <class Map>
void ReleaseAllReaders(Map& readers) {
    for (auto& entry : readers) entry.second->release();
    readers.clear();
}

}  // namespace engine
