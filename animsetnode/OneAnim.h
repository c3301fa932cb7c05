#pragma once
// One animation of a set: read from one TAB-nested block of the set's text (head lines,
// attribute lines, action lines, child and attached blocks), it owns one node of its type,
// remembers the node's initial state, keeps an action per state and a default action, and
// plays them on its node under the tag 777. Not a node and not reference counted: owned by its
// set or by its parent animation.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "animset/AnimActionLines.h"
#include "animsetnode/BlendData.h"
#include "engine/2d/Node.h"
#include "script/PythonApi.h"

namespace spine {
class SpineAnimation;
}

namespace engine::extension {

class CAnimSet;

// Load flags of a set, handed to every animation.
enum AnimLoadFlag : std::uint32_t {
    kAnimShaderSprites = 0x01,
    kAnimNoActions = 0x02,
    kAnimFullFrameNames = 0x04,
    kAnimClippingContainer = 0x08,
    kAnimAsync = 0x10,
    kAnimSpineSheetsOnly = 0x20,
};

bool isSpriteAnimType(int type);
bool isParticleAnimType(int type);
// Whether the sheet name passes the set's suffix filter (any suffix length).
bool plistMatchesSuffix(const std::string& sheet, const std::string& suffix);

class COneAnim : public ActionLineContext {
public:
    static constexpr int kActionTag = 777;

    // The block at the position (depth is the nesting level); null, with the position left,
    // when no block begins there. The report (the set's file) is told of every line the block's
    // reader skips and is passed to every action parse.
    static COneAnim* create(const std::string& text, std::size_t& position, int depth, std::uint32_t flags,
                            SetFileReport* report, const std::string& suffix);
    // A deep copy with a node of its own.
    COneAnim(const COneAnim& other);
    COneAnim& operator=(const COneAnim&) = delete;
    ~COneAnim() override;

    virtual Action* parseActions(const std::string& text, std::size_t& position, int depth,
                                 SetFileReport* report = nullptr);
    virtual void playState(const std::string& state, bool loop, float speed, bool spineOnly);
    virtual void play(bool overSet, bool loop, float speed);
    virtual void stop();
    virtual void pause();
    virtual void resume();
    virtual void onAnimEnd();
    virtual void onKeyFrame(const std::string& name);

    Node* getNode() const { return node_; }
    bool isEnded() const { return ended_; }
    bool refreshEnded();
    void setDefaultAction(Action* action);
    void setStateAction(const std::string& name, Action* action);
    Action* getStateAction(const std::string& name) const;
    Action* getDefaultAction() const { return defaultAction_; }
    const std::vector<COneAnim*>& getChildren() const { return children_; }
    const std::map<COneAnim*, std::string>& getAttachedChildren() const { return attached_; }
    std::string getStateName() const { return stateName_; }
    int getAnimType() const { return type_; }
    // The Spine node of a type 6 animation, else null.
    spine::SpineAnimation* spineNode() const;
    const std::vector<std::string>& getSheets() const { return sheets_; }
    const std::vector<std::string>& getArguments() const { return arguments_; }
    const BlendData& getBlend() const { return blend_; }
    std::uint32_t getLoadFlags() const { return flags_; }

    bool getInitialVisible() const { return initial_.visible; }
    const Vec2& getInitialPosition() const { return initial_.position; }
    const Vec2& getInitialAnchorPoint() const { return initial_.anchor; }
    float getInitialScaleX() const { return initial_.scaleX; }
    float getInitialScaleY() const { return initial_.scaleY; }
    float getInitialRotation() const { return initial_.rotation; }
    std::uint8_t getInitialOpacity() const { return initial_.opacity; }
    int getInitialLocalZOrder() const { return initial_.z; }
    const Size& getInitialContentSize() const { return initial_.size; }

    bool isGrey() const;
    void setGrey(bool on);
    void setOwner(CAnimSet* set) { owner_ = set; }
    CAnimSet* getOwner() const { return owner_; }
    // The animation whose node holds this one's, for nested and attached animations.
    COneAnim* getParentAnim() const { return parent_; }
    // The names of the "State" sub-blocks, in block order.
    void getStateNames(std::vector<std::string>& names) const;
    void advance(float time);
    void updateRunning(float progress);
    float getDuration() const;
    bool isSpriteType() const { return isSpriteAnimType(type_); }

    // The node of a type (an autoreleased node, or null: the caller then uses a plain node of
    // type 0); a script-made node's reference goes to scriptRef. line is the block's Args line
    // when the set is read (a copy reports nothing).
    static Node* createNode(int type, const std::vector<std::string>& arguments, const std::vector<std::string>& sheets,
                            const BlendData& blend, std::uint32_t flags, PyObject** scriptRef,
                            const SetFileLine& line = {});
    // The block's size line, by type.
    static void setSizeForType(int type, Node* node, Size size, std::uint32_t flags);

    // Context keywords of the action lines.
    Action* makeAction(const ActionWords& words, const SetFileLine& line, bool& known) override;

private:
    struct Initial {
        bool visible = true;
        Vec2 position;
        Vec2 anchor;
        float scaleX = 1, scaleY = 1, rotation = 0;
        std::uint8_t opacity = 255;
        int z = 0;
        Size size;
    };

    COneAnim(int type, std::string stateName, std::vector<std::string> sheets, Node* node,
             std::vector<std::string> arguments, const BlendData& blend, int depth, std::uint32_t flags);
    void recordInitial();
    // The state's place in the list, or the list's size.
    std::size_t stateIndex(const std::string& name) const;
    Action* runningAction() const;
    void start(Action* action, float speed);
    void addChildAnim(COneAnim* child);
    void attachChildAnim(COneAnim* child, const std::string& name);
    void readChildBlocks(const std::string& text, std::size_t& position, std::size_t tabs, SetFileReport* report,
                         const std::string& suffix);

    // Block order; a state whose copy failed keeps its name with no action. An animation has
    // few states, so a list serves lookups as well as a map and is cheaper to build.
    std::vector<std::pair<std::string, Action*>> states_;
    std::vector<COneAnim*> children_;
    std::map<COneAnim*, std::string> attached_;
    std::vector<std::string> arguments_;
    BlendData blend_;
    int depth_ = 0;
    bool ended_ = true;
    CAnimSet* owner_ = nullptr;
    COneAnim* parent_ = nullptr;
    std::uint32_t flags_ = 0;
    Initial initial_;
    int type_ = 0;
    std::string stateName_;
    std::vector<std::string> sheets_;
    Node* node_ = nullptr;
    Action* defaultAction_ = nullptr;
    // The script reference a script-made node's factory gave.
    PyObject* scriptNode_ = nullptr;

    friend class AnimNodeFactory;
};

}  // namespace engine::extension
