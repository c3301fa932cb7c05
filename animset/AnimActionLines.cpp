/*
 * Builds an action tree from tab-indented text by recursive descent. parseActionLine reads one
 * line and moves position past it; a container keyword goes on to parseContainer, which calls back
 * for the deeper lines, while other keywords go to the context first and then to the makers table.
 * Indentation alone decides what belongs to a container. The shared position only moves forward,
 * so each line is read once.
 */
#include "animset/AnimActionLines.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "animset/ActionWords.h"
#include "animset/AnimSetActions.h"
#include "animset/AnimSetText.h"
#include "animset/RepeatForeverEx.h"
#include "animset/SetFileReport.h"
#include "engine/2d/ActionColor.h"
#include "engine/2d/ActionCompose.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionSequence.h"
#include "engine/2d/ActionTransform.h"
#include "files/FileMistake.h"

namespace engine::extension {
namespace {

// Nesting deeper than this reads no further children, so hostile text cannot exhaust the stack.
constexpr int kMaxDepth = 256;

using Words = ActionWords;

using Maker = Action* (*)(const Words&);

// Looked up by the line's own word, without a copy.
struct WordHash {
    using is_transparent = void;
    // std::string keys convert to string_view, so a stored key and a looked-up word with the same
    // characters get the same hash.
    std::size_t operator()(std::string_view word) const { return std::hash<std::string_view>{}(word); }
};
using MakerTable = std::unordered_map<std::string, Maker, WordHash, std::equal_to<>>;

// The single-line keywords.
const MakerTable& makers() {
    static const MakerTable table = {
        {"Visible", [](const Words& w) -> Action* {
             // Only the exact word "0" hides; a missing word is empty text and shows the node.
             if (w.text(1) == "0") return Hide::create();
             return Show::create();
         }},
        {"Place", [](const Words& w) -> Action* {
             // The keyword is counted: "Place 10 20" is three words and sets x and y, while "Place
             // 10 20 5" is four and becomes a move of zero duration to a 3D point.
             if (w.count() <= 3) return Place::create(w.point(1));
             return MoveTo::create(0, w.point3(1));
         }},
        {"DelayTime", [](const Words& w) -> Action* { return DelayTime::create(w.number(1)); }},
        {"MoveTo", [](const Words& w) -> Action* {
             if (w.count() <= 4) return MoveTo::create(w.number(1), w.point(2));
             return MoveTo::create(w.number(1), w.point3(2));
         }},
        {"MoveBy", [](const Words& w) -> Action* {
             const Vec2 by = w.point(2);
             // The z delta is written as 0 when the line gives only x and y.
             return MoveBy::create(w.number(1), w.count() <= 4 ? Vec3{by.x, by.y, 0} : w.point3(2));
         }},
        {"ScaleTo", [](const Words& w) -> Action* {
             // A missing z must become 1 here, because an absent word reads as 0 and would flatten
             // the node. "ScaleTo 1 2 2" is four words, so z is 1.
             return ScaleTo::create(w.number(1), w.number(2), w.number(3), w.count() <= 4 ? 1 : w.number(4));
         }},
        {"ScaleBy", [](const Words& w) -> Action* {
             return ScaleBy::create(w.number(1), w.number(2), w.number(3), w.count() <= 4 ? 1 : w.number(4));
         }},
        {"RotateTo", [](const Words& w) -> Action* {
             // With three words the single number is one angle; any more words are read as three
             // angles, the absent ones 0.
             if (w.count() <= 3) return RotateTo::create(w.number(1), w.number(2));
             return RotateTo::create(w.number(1), w.point3(2));
         }},
        {"RotateBy", [](const Words& w) -> Action* {
             if (w.count() <= 3) return RotateBy::create(w.number(1), w.number(2));
             return RotateBy::create(w.number(1), w.point3(2));
         }},
        {"FadeTo", [](const Words& w) -> Action* { return FadeTo::create(w.number(1), w.byte(2)); }},
        {"TintTo", [](const Words& w) -> Action* {
             return TintTo::create(w.number(1), w.byte(2), w.byte(3), w.byte(4));
         }},
        // Signed deltas: a red delta of -10 takes red down, not up by 246.
        {"TintBy", [](const Words& w) -> Action* {
             auto delta = [&](std::size_t i) { return static_cast<std::int16_t>(w.integer(i)); };
             return TintBy::create(w.number(1), delta(2), delta(3), delta(4));
         }},
        {"BezierTo", [](const Words& w) -> Action* { return BezierTo::create(w.number(1), w.bezier()); }},
        {"BezierBy", [](const Words& w) -> Action* { return BezierBy::create(w.number(1), w.bezier()); }},
        // The set's own property setters.
        {"ActionReset", [](const Words& w) -> Action* {
             ActionReset::State state;
             state.visible = w.integer(1) != 0;
             state.position = {w.number(2), w.number(3), 0};
             state.scale = {w.number(4), w.number(5), 1};
             // The 2D form has one angle, which goes into the first rotation component; position z
             // is 0 and scale z 1.
             state.rotation = {w.number(6), 0, 0};
             return ActionReset::create(state);
         }},
        {"ActionReset3D", [](const Words& w) -> Action* {
             // The three vectors start at words 2, 5 and 8, so a full line has eleven words with
             // its keyword.
             return ActionReset::create({true, w.integer(1) != 0, w.point3(2), w.point3(5), w.point3(8)});
         }},
        {"Scale", [](const Words& w) -> Action* {
             if (w.count() <= 3) return Scale::create(w.number(1), w.number(2));
             // A third number has no place in Scale, so a ScaleTo of zero duration takes all
             // three.
             return ScaleTo::create(0, w.number(1), w.number(2), w.number(3));
         }},
        {"Rotate", [](const Words& w) -> Action* {
             if (w.count() <= 2) return Rotate::create(w.number(1));
             return RotateTo::create(0, w.point3(1));
         }},
        {"Opacity", [](const Words& w) -> Action* { return Opacity::create(w.integer(1)); }},
        {"PlaceZ", [](const Words& w) -> Action* { return PlaceZ::create(w.integer(1)); }},
        {"PlaySwitch", [](const Words& w) -> Action* { return PlaySwitch::create(w.text(1) != "0"); }},
        {"SetColor", [](const Words& w) -> Action* { return AnimColor::create({w.byte(1), w.byte(2), w.byte(3)}); }},
    };
    return table;
}

enum class Container { None, Sequence, Spawn, Repeat, RepeatForever };

Container containerOf(std::string_view keyword) {
    if (keyword == "Sequence") return Container::Sequence;
    if (keyword == "Spawn") return Container::Spawn;
    if (keyword == "Repeat") return Container::Repeat;
    if (keyword == "RepeatForever") return Container::RepeatForever;
    return Container::None;
}

// The deeper lines under a container line with the given TAB count: every one for the groups,
// the first only for the repeats. Children are retained while the group is built.
Action* parseContainer(Container kind, const Words& words, const std::string& text, std::size_t& position,
                       std::size_t tabs, int depth, ActionLineContext* context, const SetFileLine& line) {
    const bool single = kind == Container::Repeat || kind == Container::RepeatForever;
    std::vector<FiniteTimeAction*> children;
    bool deeperLine = false;
    // The child's own depth test cannot fail here: this line has more than depth tabs, so a deeper
    // one has more than depth + 1. Each pass therefore consumes at least one line and the loop
    // ends.
    while (depth < kMaxDepth && position < text.size() && leadingTabs(text, position) > tabs) {
        deeperLine = true;
        auto* child =
            dynamic_cast<FiniteTimeAction*>(parseActionLine(text, position, depth + 1, context, line.report));
        // A line that gives no finite-time action is dropped from the group, but its text has been
        // consumed.
        if (child) {
            child->retain();
            children.push_back(child);
        }
        // Ends after the first deeper line even if it gave no action; position stays at whatever
        // follows.
        if (single) break;
    }
    Action* result = nullptr;
    switch (kind) {
    case Container::Sequence: result = Sequence::create(children); break;
    case Container::Spawn: result = Spawn::create(children); break;
    case Container::Repeat: {
        // A negative or out-of-range count would wrap to billions of repetitions: no action.
        const long long times = wordToInteger(words.text(1));
        if (!children.empty() && times >= 0 && times <= INT32_MAX) {
            // Every instant action of these lines sets a value, and all rounds of an instant
            // action fall in one step: one round shows what billions would, without their cost.
            const bool instant = children[0]->getDuration() == 0;
            // The lower limit of 0 is kept: an instant child with count 0 still gets 0 rounds,
            // while 5 becomes 1.
            result = Repeat::create(children[0], static_cast<std::uint32_t>(instant ? std::min(times, 1LL) : times));
        }
        else if (!children.empty())
            line.line("Repeat " + quotedWord(words.text(1)), "a count of 0 to 2147483647");
        break;
    }
    case Container::RepeatForever:
        // The cast gives null for a child that is not an ActionInterval, such as an instant
        // action, and create receives that null.
        if (!children.empty()) result = RepeatForeverEx::create(dynamic_cast<ActionInterval*>(children[0]));
        break;
    case Container::None: break;
    }
    // A deeper line that gave no action answers for itself.
    if (!deeperLine)
        line.line(quotedWord(words.text(0)) + " with no line under it", "action lines indented below it");
    // Balances the retain in the loop. Failed cases have to come through here too, so the switch
    // must not return early.
    for (FiniteTimeAction* child : children) child->release();
    return result;
}

}  // namespace

Action* parseActionLine(const std::string& text, std::size_t& position, int depth, ActionLineContext* context,
                        SetFileReport* report) {
    // These two early returns leave position where it was, so a caller that loops over lines has
    // to move on by itself; later returns have passed the line. At depth 0 a line needs at least
    // one tab.
    if (depth < 0 || position >= text.size()) return nullptr;
    const std::size_t tabs = leadingTabs(text, position);
    if (tabs <= static_cast<std::size_t>(depth)) return nullptr;
    const SetFileLine line{report, position};

    const std::size_t feed = text.find('\n', position);
    const std::size_t next = feed == std::string::npos ? text.size() : feed + 1;
    // Keeps the length below from wrapping when the content ends before the tabs do: with position
    // 10, three tabs and a content end of 10, end becomes 13 and the length 0.
    const std::size_t end = std::max(lineContentEnd(text, position), position + tabs);
    const Words words(std::string_view(text).substr(position + tabs, end - position - tabs));
    // Moved before any child is parsed, since parseContainer goes on from the next line.
    position = next;
    if (words.count() == 0) return nullptr;

    const Container kind = containerOf(words.text(0));
    // Containers are settled before the context is asked, so a context cannot redefine these four
    // keywords.
    if (kind != Container::None) return parseContainer(kind, words, text, position, tabs, depth, context, line);
    if (context) {
        bool known = false;
        Action* action = context->makeAction(words, line, known);
        // A keyword the context knows ends here even with a null action; it neither falls back to
        // the table nor gets reported as unknown.
        if (known) return action;
    }
    const auto maker = makers().find(words.text(0));
    if (maker != makers().end()) return maker->second(words);
    line.word(words.text(0), "an action keyword");
    return nullptr;
}

}  // namespace engine::extension
