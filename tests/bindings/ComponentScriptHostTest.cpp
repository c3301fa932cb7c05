// Component handlers called through the script host: a bound method held weakly, a plain
// function attribute never called, the argument passed second.
#include "BindingTestHost.h"
#include "engine/2d/Component.h"

namespace engine::testing {
namespace {

// Gives each test a fresh calls list, an Owner instance and a component. Both script callables
// append to calls, so a test reads from that list whether a handler ran and what argument it got.
class ComponentHostTest : public InputBindingTest {
protected:
    void SetUp() override {
        InputBindingTest::SetUp();
        run("import gc\n"
            "calls = []\n"
            "class Owner(object):\n"
            "    def Tick(self, component, argument):\n"
            "        calls.append(argument)\n"
            "def plain(component, argument):\n"
            "    calls.append(('plain', argument))\n"
            "o = Owner()\n"
            "o.helper = plain\n");
        component = Component::create();
        // This reference, given back in TearDown, keeps the component alive for the whole test.
        component->retain();
    }
    void TearDown() override {
        component->release();
        BindingTest::TearDown();
    }
    void handler(const char* target, const char* method, const char* argument) {
        // Both references end with this function, so the fixture itself does not keep the target
        // alive.
        Python::PyRef object = eval(target);
        Python::PyRef value = eval(argument);
        component->setScriptHandler(object.get(), method, value.get());
    }
    Component* component = nullptr;
};

TEST_F(ComponentHostTest, BoundMethodHandlerStopsWithItsObject) {
    handler("o", "Tick", "'arg'");
    component->update(0);
    EXPECT_EQ(evalText("calls"), "['arg']");
    // The global name o was the script's last reference. The second update must add nothing, so
    // calls still holds one entry.
    run("del o\ngc.collect()");
    component->update(0);
    EXPECT_EQ(evalText("calls"), "['arg']");
    EXPECT_EQ(takeError(), "");
}

TEST_F(ComponentHostTest, PlainFunctionAttributeIsNotCalledButAPlainCallableIs) {
    // helper is set on the instance, so Python returns the plain function without binding it to o.
    handler("o", "helper", "1");
    component->update(0);
    EXPECT_EQ(evalText("calls"), "[]");
    handler("plain", "", "None");
    component->update(0);
    EXPECT_EQ(evalText("calls"), "[('plain', None)]");
}

}  // namespace
}  // namespace engine::testing
