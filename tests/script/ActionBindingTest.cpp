/*
 * Drives one engine action through its Python wrapper: a script calls the wrapper's methods with a
 * probe node and with wrong arguments, then the engine side cuts the action loose to see what the
 * wrapper answers without it.
 */
#include "ProbeType.h"
#include "ScriptTestHost.h"
#include "engine/2d/ActionTransform.h"
#include "script/ActionBinding.h"

namespace engine::testing {
namespace {

using namespace Python;

using ActionBindingTest = ScriptTest;

TEST_F(ActionBindingTest, ActionMethodSet) {
    ASSERT_NE(actionType(), nullptr);
    bind("CProbeNode", reinterpret_cast<PyObject*>(probeNodeType()));
    MoveBy* move = MoveBy::create(1.0f, Vec3{10, 0, 0});
    PyRef wrapper = PyRef::steal(wrapEngineObject(move, actionType(), true));
    bind("a", wrapper.get());
    run(R"(
assert type(a).__name__ == 'CAction'
assert a.GetTag() == -1
a.SetTag(7)
assert a.GetTag() == 7
c = a.Clone()
assert type(c) is type(a) and c is not a and c != a and c.GetTag() == -1
r = a.Reverse()
assert r is None or type(r) is type(a)
n = CProbeNode()
a.StartWithTarget(n)
assert a.IsDone() == 0
a.Step(0.0); a.Step(1.0)
assert a.IsDone() == 1
for bad in (None, 3, a):
    try:
        a.StartWithTarget(bad); raise AssertionError('accepted')
    except TypeError as e:
        assert str(e).startswith('StartWithTarget'), e
try:
    a.SetTag('x'); raise AssertionError('accepted')
except TypeError:
    pass
names = [m for m in ('SetTag', 'GetTag', 'Reverse', 'Clone', 'StartWithTarget', 'Step', 'IsDone',
                     'GetID', 'EnableAsync', 'GetResState', 'Entrust', 'Destroy') if hasattr(a, m)]
assert len(names) == 12
)");
    // The script never called Entrust on the clone, so Clone() itself has to hand back an
    // entrusted wrapper.
    EXPECT_EQ(reinterpret_cast<PyRefObject*>(eval("c").get())->entrusted, 1);
    // This comes last because the wrapper then has no action: GetTag() answers None and logs a
    // warning, without raising.
    move->detachPyObject();
    EXPECT_EQ(eval("a.GetTag()").get(), Py_None);
    EXPECT_NE(engineLog().find("Warning: Action getTag failed!("), std::string::npos);
}

}  // namespace
}  // namespace engine::testing
