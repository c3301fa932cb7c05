#pragma once
// Keeps an engine object alive across script events, whose handlers may remove it from the
// map (its last release then waits for the end of the scope).
#include "engine/base/Ref.h"

namespace engine {

class MapHold {
public:
    explicit MapHold(Ref* ref) : ref_(ref) { ref_->retain(); }
    ~MapHold() { ref_->release(); }
    MapHold(const MapHold&) = delete;
    MapHold& operator=(const MapHold&) = delete;

private:
    Ref* ref_;
};

}  // namespace engine
