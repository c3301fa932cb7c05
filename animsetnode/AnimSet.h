#pragma once
// An animation set: a node showing the animations of one set file. It reads the header
// (version, name, rectangle and key point, rows and columns, the optional container and
// state-name lines, root lines) up to its empty line, makes one animation per block with its
// node as a child, plays a state on every animation at once, queues states, reports action
// ends and key frames to the scripts and forwards look changes to the animation nodes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "animsetnode/AnimSetCallback.h"
#include "engine/2d/Node.h"

namespace engine::extension {

class COneAnim;
class SetFileReport;

class CAnimSet : public Node {
public:
    static constexpr const char* kMinVersion = "0.2";
    static constexpr const char* kMyVersion = "0.4";

    static CAnimSet* create();
    // The copy a script's Clone makes: same animations, state names, speed and callbacks;
    // no current state and the default node transform. Autoreleased.
    static CAnimSet* createCopy(const CAnimSet& source);
    CAnimSet();
    ~CAnimSet() override;

    // False, changing nothing, for the path and flags already loaded.
    virtual bool initWithFile(const std::string& path, std::uint32_t flags);
    // Applies the root line, then reads the next line into the same strings.
    bool parseRootKey(const std::string& text, std::size_t& position, std::string& line, std::string& key,
                      std::string& value);
    virtual void parseAnimations(const std::string& text, std::size_t& position, std::uint32_t flags);

    virtual void setAnim(const std::string& state, bool loop);
    virtual void addAnim(const std::string& state, bool loop);
    virtual void setAnimByIndex(int index, bool loop);
    virtual void addAnimByIndex(int index, bool loop);
    virtual void playAnimByState(const std::string& state, bool loop);
    std::vector<std::string> getAllStates() const { return m_AllStateNames; }
    // Whether the state is one of getAllStates() or one an animation has a State line for.
    bool hasState(const std::string& state) const;
    // What a line reporting a state the set does not have expects: "a state of <path> (...)".
    std::string expectedStates() const;
    // One line naming the file and the state when a script's call plays a state the set does
    // not have (the call plays it all the same); once per state and load, as a script may ask
    // every frame.
    void reportMissingState(const char* call, const std::string& state);
    const std::string& getStateName() const { return m_CurStateName; }
    virtual void playAnim(bool overSet, bool loop);
    virtual void stopAnim();
    virtual void pauseAnim();
    virtual void resumeAnim();
    virtual void checkAnimsEnded();
    virtual void onActionEnd();
    virtual void onKeyFrame(const std::string& name);
    COneAnim* getAnimByName(const std::string& name) const;
    const std::vector<COneAnim*>& getAnims() const { return m_Anims; }

    virtual void setGrey(bool grey);
    bool isGrey() const { return m_IsGrey; }
    virtual void setLight(float light);
    void setBlurOfAnim(COneAnim* anim, bool enable, float radius, float samples);
    void setBlur(bool enable, float radius, float samples);
    void setHSLOfAnim(COneAnim* anim, bool enable, int h, int s, int l);
    void setHSL(bool enable, int h, int s, int l);
    void setSimplePalOfAnim(COneAnim* anim, bool enable, const std::array<float, 9>& values);
    void setSimplePal(bool enable, const std::array<float, 9>& values);
    void setSpritesGlobalZ(float z);
    void setParticlesGlobalZ(float z);

    const std::string& getAnimSetName() const { return m_AnimName; }
    const std::string& getPath() const { return m_Path; }
    const Rect& getValuableRect() const { return m_ValuableRect; }
    const Vec2& getKeyPoint() const { return m_KeyPoint; }
    const Vec2& getRowCol() const { return m_RowCol; }
    void setAnimSpeed(float speed) { m_Speed = speed; }
    float getAnimSpeed() const { return m_Speed; }
    void stepAnim(float dt);
    void updateAnim(float t);
    float getAnimDuration() const;
    // Mix duration between two animations on every Spine animation of the set.
    void setSpineMix(const std::string& from, const std::string& to, float duration);
    void enableSetupToFirstFramePos(bool on);
    void setLoadPlistFilter(const std::string& filter) { m_LoadPlistFilter = filter; }
    const std::string& getLoadPlistFilter() const { return m_LoadPlistFilter; }
    void setActionEndCallback(PyObject* args) { m_ActionEndCb.set(args); }
    void setKeyFrameCallback(PyObject* args) { m_KeyFrameCb.set(args); }
    // The script objects the callbacks hold, for the cycle collector.
    int traverseCallbacks(visitproc visit, void* arg) const;
    void dropCallbacks();
    std::uint32_t getLoadFlags() const { return m_LoadFlags; }

    virtual void cloneAnims(const std::vector<COneAnim*>& anims);
    void removeAllAnims();
    void createContainer();

    std::vector<COneAnim*> m_Anims;
    std::string m_AnimName;
    std::string m_Path;
    Rect m_ValuableRect;
    Size m_ContainerSize;
    Vec2 m_KeyPoint;
    Vec2 m_RowCol;
    bool m_IsGrey = false;
    std::uint32_t m_LoadFlags = 0;
    float m_Speed = 1.0f;
    Node* m_Container = nullptr;
    Node* m_ContainerInner = nullptr;
    bool m_HasContainer = false;
    struct AnimQueueEntry {
        std::string state;
        bool loop = false;
    };
    std::vector<AnimQueueEntry> m_AnimQueue;
    std::vector<std::string> m_AllStateNames;
    std::string m_CurStateName;
    // The missing states reported since the file was loaded.
    std::vector<std::string> m_ReportedStates;
    bool m_CurLoop = false;
    bool m_SetupToFirstFramePos = false;
    std::string m_LoadPlistFilter;
    AnimSetCallback m_ActionEndCb;
    AnimSetCallback m_KeyFrameCb;

protected:
    // The set's own fields from the source, without its animations.
    void copyFields(const CAnimSet& source);
    // Takes the animation: owner, node placement, list.
    virtual void adoptAnim(COneAnim* anim);
    // The block at the position, or null at the end of the blocks; a line there that begins no
    // block, and any text after it, is reported.
    COneAnim* nextBlock(const std::string& text, std::size_t& position, std::uint32_t flags, SetFileReport& report);

private:
    // The header names of states no animation has a State line for are reported at their line.
    struct HeaderStates {
        std::size_t line = 0;
        std::vector<std::string> names;
    };
    bool parseHeader(const std::string& text, std::size_t& position, const std::string& path,
                     HeaderStates& states);
    void reportUndefinedStates(const std::string& text, const HeaderStates& states) const;
    // The state names of the animations' State lines, in block order, each once.
    std::vector<std::string> blockStates() const;
    // The header's states, then those only the State lines name.
    std::vector<std::string> knownStates() const;
    // The script wrapper's callable attribute, or null (new reference).
    PyObject* wrapperCallable(const char* name) const;
};

}  // namespace engine::extension
