#pragma once
// The action lines of an animation block: one keyword and its values per line, nested by
// leading TABs into sequences, parallel groups and repeats.
#include <cstddef>
#include <string>

#include "animset/ActionWords.h"
#include "animset/SetFileReport.h"
#include "engine/2d/Action.h"

namespace engine::extension {

// The keywords whose action depends on the animation reading the line (its node type, load
// flags, sheets and blend record); asked before the stock keywords.
class ActionLineContext {
public:
    virtual ~ActionLineContext() = default;
    // Sets known for a keyword of the context; its action may then be null. The line is where
    // the words stand, for reports.
    virtual Action* makeAction(const ActionWords& words, const SetFileLine& line, bool& known) = 0;
};

// Reads the line at the position (a line start) as one action, together with the deeper lines
// that belong to it, and moves the position past them. Null, with the position left, when the
// line has no more than depth leading TABs; null, with the line consumed, for a keyword that is
// not known or a container left empty; with a report, each of those lines is reported. The
// action is autoreleased.
Action* parseActionLine(const std::string& text, std::size_t& position, int depth,
                        ActionLineContext* context = nullptr, SetFileReport* report = nullptr);

}  // namespace engine::extension
