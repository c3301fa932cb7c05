/*
 * Drives the signals, slots and unbound descriptors of C_slot from Python, with the checks written
 * as Python asserts that run turns into test failures. Each test first runs kPrelude, whose
 * callables append to the shared list calls, so one comparison covers which slots ran, in what
 * order and with which arguments.
 */
#include "ScriptTestHost.h"

namespace engine::testing {
namespace {

using SlotTest = ScriptTest;

// Obj.a records its keyword arguments while Obj.b and plain leave them out, so s(1, k=2) adds a
// four-part entry for a and shorter ones for the others.
const char* kPrelude = R"(
import C_slot, gc
calls = []
class Obj:
    def __init__(self, name): self.name = name
    def a(self, *args, **kw): calls.append((self.name, 'a', args, kw))
    def b(self, *args, **kw): calls.append((self.name, 'b', args))
def plain(*args, **kw): calls.append(('plain', args))
)";

// Each read of o.a makes a new bound method object, yet the second connect counts as the same
// callable. The order o.a, plain, o.b therefore becomes plain, o.b, o.a, with three slots and not
// four.
TEST_F(SlotTest, ConnectEmitOrderAndReplacement) {
    run(kPrelude);
    run(R"(
s = C_slot.CSignal()
assert s.emit(1) is None and s() is None          # never connected
o = Obj('o')
first = s.connect(o.a)
s.connect(plain)
s.connect(o.b)
again = s.connect(o.a)                             # replaces the first, moves to the end
s(1, k=2)
assert calls == [('plain', (1,)), ('o', 'b', (1,)), ('o', 'a', (1,), {'k': 2})], calls
assert first.enable() is True
del calls[:]
first.disconnect()                                 # the same keys: removes the current slot
s()
assert calls == [('plain', ()), ('o', 'b', ())], calls
for slot_ in (again,):
    assert slot_.enable(False) is False
)");
}

// handle stays referenced while o is deleted, so neither the signal nor a slot still in use may
// keep the target alive. Emitting then passes the dead slot without an error.
TEST_F(SlotTest, MethodsAreHeldWeakly) {
    run(kPrelude);
    run(R"(
import weakref
s = C_slot.CSignal()
o = Obj('o')
probe = weakref.ref(o)
handle = s.connect(o.a)
del o
gc.collect()
assert probe() is None                             # connecting kept nothing alive
s(1)
assert calls == []
s.connect(plain)                                   # the next change sweeps the dead slot
s.disconnect(plain)
s(2)
assert calls == []
)");
}

// A signal reached again through its own slot's callable is garbage once nothing else holds
// it: the collector frees the whole cycle.
TEST_F(SlotTest, CyclesThroughSignalsAndSlotsAreCollected) {
    run(kPrelude);
    // closure_signal returns just a weak reference, so its signal has no outside owner once the
    // function ends. holder and handle must both go before the collection, since either name would
    // keep the other cycle reachable.
    run(R"(
import weakref
class Holder:
    def __call__(self, *args): calls.append('held')
holder = Holder()
holder.signal = C_slot.CSignal()
handle = holder.signal.connect(holder)             # signal -> slot -> holder -> signal
def closure_signal():
    s = C_slot.CSignal()
    s.connect(lambda: s)                           # signal -> slot -> lambda -> cell -> signal
    return weakref.ref(s)
probes = [weakref.ref(holder.signal), weakref.ref(handle), closure_signal()]
holder.signal()
assert calls == ['held'], calls
del holder, handle
gc.collect()
assert [p() for p in probes] == [None, None, None], [p() for p in probes]
)");
}

// A method is keyed by the ids of its object and its function, a plain function by its own id.
// Obj.a read from the class is the function itself and has a stable id, whereas id(o.a) would name
// a temporary bound method. The keys may come as a tuple or a list, an empty tuple works like
// None, and a text element is a TypeError.
TEST_F(SlotTest, DisconnectByKeys) {
    run(kPrelude);
    run(R"(
s = C_slot.CSignal()
o = Obj('o')
s.connect(o.a); s.connect(o.b); s.connect(plain)
s.disconnect((id(o), id(Obj.a)), iskey=1)
s()
assert calls == [('o', 'b', ()), ('plain', ())], calls
del calls[:]
s.disconnect([id(plain)], iskey=1)
s()
assert calls == [('o', 'b', ())], calls
s.disconnect(lambda: None)                         # never connected: nothing raised
del calls[:]
s.disconnect(None, iskey=1)                        # no keys: every slot
s()
assert calls == []
s.connect(plain); s.disconnect((), iskey=1); s()
assert calls == []
try:
    s.disconnect(('x',), iskey=1)
    raise AssertionError('accepted')
except TypeError:
    pass
)");
}

// An instance with empty __slots__ cannot be weakly referenced, so its method is refused although
// it is callable. The AssertionError raised inside each try is not a TypeError, so a refusal that
// does not happen still fails the test. A slot made directly, with no signal behind it, answers
// False and ignores disconnect and release.
TEST_F(SlotTest, RefusalsAndInertSlots) {
    run(kPrelude);
    run(R"(
s = C_slot.CSignal()
for bad, text in ((3, 'not support call.'), ):
    try:
        s.connect(bad); raise AssertionError('connected')
    except TypeError as e:
        assert str(e).startswith('<int object at 0x') and str(e).endswith(text), e
class NoRef:
    __slots__ = ()
    def m(self): pass
try:
    s.connect(NoRef().m); raise AssertionError('connected')
except TypeError as e:
    assert str(e).endswith('not support ref.'), e
empty = C_slot.CSlot()
assert empty.enable() is False
assert empty.disconnect() is None and empty.release() is None
for t in (C_slot.CSignal, C_slot.CSlot, C_slot.CUnbound):
    try:
        type('Sub', (t,), {}); raise AssertionError('subclassed')
    except TypeError:
        pass
)");
}

// An IsActive that answers False skips its slot, and one that raises has the error printed to
// stderr instead of reaching the caller. An exception from the slot's own call is different: it
// ends the emission and propagates. Emitting t a second time gives the same result, so the failure
// leaves the signal usable.
TEST_F(SlotTest, IsActiveAndFailures) {
    run(kPrelude);
    run(R"(
import io, sys
class Gate:
    def __init__(self, answer): self.answer = answer
    def IsActive(self):
        if self.answer is None: raise RuntimeError('gate broken')
        return self.answer
    def __call__(self, *a): calls.append(('gate', self.answer))
s = C_slot.CSignal()
s.connect(Gate(True)); s.connect(Gate(False)); s.connect(Gate(None))
sys.stderr, saved = io.StringIO(), sys.stderr
s()
printed, sys.stderr = sys.stderr.getvalue(), saved
assert calls == [('gate', True)], calls
assert 'gate broken' in printed
def boom(*a): raise KeyError('boom')
t = C_slot.CSignal()
t.connect(plain); t.connect(boom); t.connect(Obj('after').a)
del calls[:]
try:
    t(1); raise AssertionError('no error')
except KeyError:
    pass
assert calls == [('plain', (1,))], calls           # the slot after the failure was not called
del calls[:]
try:
    t(2)
except KeyError:
    pass
assert calls == [('plain', (2,))], calls
)");
}

// With recursion allowed, again records 0, 1 and 2 in nested emissions and stops at length 3;
// other then runs once as each of the three emissions finishes. With the handle's itercall off,
// the nested emission skips again but still runs other, which gives 0 and two others. With the
// signal's own itercall off, the nested emission does nothing, which leaves 0 and one other.
// Passing None reads the setting without changing it.
TEST_F(SlotTest, ChangesDuringEmissionAndRecursion) {
    run(kPrelude);
    run(R"(
s = C_slot.CSignal()
log = []
def first(*a):
    log.append('first')
    late.release()                                  # released before its turn: not called
    if not connected:
        connected.append(s.connect(added))                            # connected during the emission: not called
def late_(*a): log.append('late')
def added(*a): log.append('added')
connected = []
s.connect(first); late = s.connect(late_)
s()
assert log == ['first'], log
log.clear(); s()
assert log == ['first', 'added'], log

r = C_slot.CSignal()
depth = []
def again(*a):
    depth.append(len(depth))
    if len(depth) < 3: r()
def other(*a): depth.append('other')
handle = r.connect(again)
r.connect(other)
assert r.itercall() is True
r()                                                 # slots may recurse by default
assert depth == [0, 1, 2, 'other', 'other', 'other'], depth
depth.clear()
assert handle.itercall(False) is False
r()                                                 # the running slot is blocked, the others run
assert depth == [0, 'other', 'other'], depth
depth.clear()
r.itercall(False)
r()                                                 # nested emissions do nothing
assert depth == [0, 'other'], depth
assert r.itercall(None) is False
)");
}

// Reading changed on the class gives the descriptor, and reading it on an instance gives that
// instance's own signal, the same one each time. Nothing in the script holds w2's signal, so it
// lives through the descriptor until w2 dies.
TEST_F(SlotTest, UnboundGivesEachInstanceItsSignal) {
    run(kPrelude);
    run(R"(
class Widget:
    changed = C_slot.CUnbound()
assert isinstance(Widget.changed, C_slot.CUnbound)
w1, w2 = Widget(), Widget()
assert w1.changed is w1.changed
assert w1.changed is not w2.changed
assert type(w1.changed) is C_slot.CSignal
w1.changed.connect(plain)
w1.changed(5)
assert calls == [('plain', (5,))]
descriptor = Widget.__dict__['changed']
import weakref
signal_probe = weakref.ref(w2.changed)
del w2
gc.collect()
assert signal_probe() is None                       # the dead instance's signal left the map
class Plain:
    __slots__ = ()
    sig = C_slot.CUnbound()
try:
    Plain().sig; raise AssertionError('read')
except TypeError:
    pass
)");
}

}  // namespace
}  // namespace engine::testing
