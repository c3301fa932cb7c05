#pragma once
// The check run before the load benchmark times anything: the hand-built set against the set
// loader's, field by field (header, nodes and their properties, states and actions, children).
#include <string>

#include "animsetnode/AnimSet.h"
#include "bench/animsetnode/HandSetLoader.h"

namespace engine::extension::bench {

// Empty when both trees are the same, else where they first differ.
std::string setTreeDifference(const CAnimSet& loaded, const HandSet& hand);

}  // namespace engine::extension::bench
