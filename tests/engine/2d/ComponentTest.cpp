// Components in their container: replacement by name, plain-only visits, the director's
// per-frame list for profile components, script events and handler calls through the host,
// the profile times of both threads.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneGraphTestSupport.h"
#include "engine/2d/ComponentContainer.h"
#include "engine/2d/ProfileComponent.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

namespace engine::testing {
namespace {

// Follows components by the calls they make to their script host, which is replaced by one that
// writes every event and handler call to a list of strings. Tests clear the list just before the
// step they examine, then compare it whole, so an unexpected extra call fails as surely as a
// missing one. Time comes from a global number behind a fake clock, which makes the profile totals
// exact. Plain components are driven by their container's visit, profile components by the
// director's frame, and render times arrive through command records and the scheduler.
class RecordingHost : public ComponentScriptHost {
public:
    std::vector<std::string> calls;
    int scriptType() override { return 1; }
    // Gives back the same pointer and takes no reference, as the targets used here are not counted
    // objects.
    void* holdTarget(void* object, bool) override { return object; }
    void callHandler(Component& component, void*, const std::string&, void*) override {
        calls.push_back("handler:" + component.getName());
    }
    void sendComponentEvent(Component& component, int action) override {
        calls.push_back("event:" + component.getName() + ":" + std::to_string(action));
    }
    std::string stackText() override { return "stack"; }
};

std::uint32_t g_now = 0;
std::uint32_t fakeClock() { return g_now; }

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        setComponentScriptHost(&host);
        owner = Node::create();
        owner->retain();
        ProfileComponent::setClock(fakeClock);
    }
    void TearDown() override {
        owner->release();
        // The host is a member of this fixture, so the engine must stop pointing to it before the
        // fixture is destroyed. The clock is reset for the same reason: later tests must not read
        // the fake one.
        setComponentScriptHost(nullptr);
        ProfileComponent::setClock(nullptr);
    }
    Component* named(const std::string& name) {
        Component* component = Component::create();
        component->setName(name);
        return withHandler(component);
    }
    // Gives a component a non-null script target so that its handler calls can reach the host. The
    // target is static because its address is used long after this function returns; its value is
    // never read here.
    template <class C>
    C* withHandler(C* component) {
        static int target = 0;
        component->setScriptHandler(&target, "", nullptr);
        return component;
    }

    RecordingHost host;
    Node* owner = nullptr;
};

TEST_F(ComponentTest, ContainerSendsScriptEventsAndVisitsPlainComponentsOnly) {
    ComponentContainer container(owner);
    Component* plain = named("move");
    ProfileComponent* profile = ProfileComponent::create();
    container.add(plain);
    container.add(profile);
    EXPECT_EQ(plain->getOwner(), owner);
    host.calls.clear();
    container.visit(0.1f);
    // The visit sends event 4 to the plain component and then calls its handler. The profile
    // component gets neither, although it is in the same container.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"event:move:4", "handler:move"}));
    host.calls.clear();
    container.onEnter();
    // The check does not depend on the order in which the container reaches its components, so the
    // calls are sorted first.
    std::sort(host.calls.begin(), host.calls.end());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"event:move:0", "event:profile:0"}));
    EXPECT_EQ(container.getComponentByKind(Component::kProfile), profile);
    host.calls.clear();
    EXPECT_TRUE(container.remove("move"));
    EXPECT_FALSE(container.remove("move"));
    EXPECT_EQ(plain->getOwner(), nullptr);
    // One event 3 for two calls to `remove`: the second found no such name, returned false and
    // told the host nothing.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"event:move:3"}));
}

TEST_F(ComponentTest, ASecondComponentOfANameReplacesTheFirstWithAnErrorLine) {
    CapturedErrors errors;
    ComponentContainer container(owner);
    Component* first = named("ai");
    // Replacing the component ends the container's hold on it, and its owner is still read after
    // that, so the test needs a reference of its own.
    first->retain();
    container.add(first);
    host.calls.clear();
    Component* second = named("ai");
    container.add(second);
    EXPECT_EQ(errors.count("ERROR:ComponentContainer already have this kind of component: ai, py stack:\n: stack"), 1);
    EXPECT_EQ(container.get("ai"), second);
    EXPECT_EQ(first->getOwner(), nullptr);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"event:ai:2"}));  // the old one hears no remove
    first->release();
}

TEST_F(ComponentTest, ProfileComponentIsOnTheDirectorsListWhileInAContainer) {
    ComponentContainer container(owner);
    ProfileComponent* profile = withHandler(ProfileComponent::create());
    container.add(profile);
    g_now = 1000;
    profile->beginSample();
    g_now = 1300;
    profile->endSample();
    g_now = 1400;
    profile->beginSample();
    g_now = 1600;
    profile->endSample();
    host.calls.clear();
    Director::getInstance()->drawScene();
    // The two samples add up, 300 + 200 = 500, and the gap from 1300 to 1400 between them is left
    // out.
    EXPECT_EQ(profile->getLastUpdateTime(), 500u);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"handler:profile"}));
    container.remove(profile);
    container.add(withHandler(ProfileComponent::create()));
    host.calls.clear();
    Director::getInstance()->drawScene();
    // The removed and the new component share a name, so if the old one were still on the
    // director's list there would be two equal entries here.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"handler:profile"}));
}

TEST_F(ComponentTest, RenderTimeIsDeliveredByTheValueRecord) {
    ProfileComponent* profile = ProfileComponent::create();
    profile->retain();
    g_now = 0xFFFFFF00u;  // the clock wraps inside the section
    profile->renderBegin();
    g_now = 0x100;
    // Unsigned subtraction carries over the wrap: 0x100 - 0xFFFFFF00 is 0x200 in 32 bits. The
    // section is still open at this point, so the time up to now is taken.
    EXPECT_EQ(profile->takeRenderTime(), 0x200u);
    profile->deliverRenderTime(0x200, true);
    EXPECT_EQ(profile->getLastRenderTime(), 0x200u);
    g_now = 0x180;
    // Taking the time also restarted the open section at 0x100, so its end at 0x180 adds only 0x80
    // and not the earlier 0x200 again.
    EXPECT_EQ(profile->renderEnd(), 0x80u);  // a new total after the value record
    profile->release();
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// Records 92 and 94 as the render thread runs them: sizes by the 64-bit layout, the value
// handed to the game thread with the publication, the writer's reference released there.
TEST_F(ComponentTest, RenderRecordsTimeTheDrawAndPublishOnTheGameThread) {
    registerProfileRecords();
    registerCommandHandlers();
    ProfileComponent* profile = withHandler(ProfileComponent::create());
    profile->retain();
    profile->retain();  // the writer's reference, released by the posted function
    // The pointer starts at byte 4, after the header, and takes 8 bytes, which makes 12. The value
    // record has one more byte at offset 12 and is filled up to 16. Each handler returns the size
    // of its record.
    std::uint8_t begin[12] = {}, value[16] = {};
    writeCommandHeader(begin, 92, 0);
    writeCommandField(begin, 4, profile);
    writeCommandHeader(value, 94, 0);
    writeCommandField(value, 4, profile);
    value[12] = 1;
    g_now = 100;
    EXPECT_EQ(findCommandHandler(92)(begin), 12u);
    g_now = 350;
    EXPECT_EQ(findCommandHandler(94)(value), 16u);
    // Read before the scheduler runs, because the posted function that gives back the writer's
    // reference has not been called yet.
    const int references = profile->getReferenceCount();
    host.calls.clear();
    Director::getInstance()->getScheduler()->update(0);
    // The draw lasted from 100 to 350, which gives 250. The value and the handler call appear only
    // after the scheduler's update.
    EXPECT_EQ(profile->getLastRenderTime(), 250u);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"handler:profile"}));
    EXPECT_EQ(profile->getReferenceCount(), references - 1);
    profile->release();
}

}  // namespace
}  // namespace engine::testing
