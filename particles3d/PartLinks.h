#pragma once
// A system retains each of its parts (renderer, emitters, affectors) and points it back at
// itself.
#include <vector>

namespace engine {

template <class Part, class System>
void linkPart(Part* part, System* system) {
    part->retain();
    part->setParticleSystem(system);
}

// The new part replaces the one in the slot, which is released.
template <class Part, class System>
void replaceLinked(Part*& slot, Part* part, System* system) {
    if (part == slot) return;
    if (part) linkPart(part, system);
    if (slot) slot->release();
    slot = part;
}

template <class Part, class System>
void appendLinked(std::vector<Part*>& parts, Part* part, System* system) {
    if (!part) return;
    linkPart(part, system);
    parts.push_back(part);
}

template <class Part>
void releaseAll(std::vector<Part*>& parts) {
    for (Part* part : parts) part->release();
    parts.clear();
}

}  // namespace engine
