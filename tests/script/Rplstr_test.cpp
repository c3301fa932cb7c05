/*
 * Checks rplstr, a str subclass that can keep a template with placeholders and the values bound to
 * them apart until the text is needed. With the feature off its methods give plain strings; with
 * it on, formatting, joining and adding build templates, str() flattens them and packet() shows
 * the template with its bindings. Tests that need the feature call switchOn first. The last test
 * uses the C++ support table directly instead of the Python methods.
 */
#include "ScriptTestHost.h"

#include "script/Rplstr.h"
#include "script/RplstrSeam.h"
#include "tests/support/FreshProcess.h"

namespace engine::testing {
namespace {

// The interpreter with the rplstr type; the feature switch stays off unless a test turns it
// on (it cannot be turned off again within the process).
class RplstrTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // Registers the type only if builtins lack it, so SetUp also works when the interpreter
        // already has it.
        if (!PyDict_GetItemString(PyEval_GetBuiltins(), "rplstr")) { ASSERT_TRUE(Python::registerRplstrType()); }
    }
    void switchOn() { run("import C_marshal\nC_marshal.use_rplstr()"); }
};

TEST_F(RplstrTest, SwitchedOffMethodsActAsPlainStrOperations) {
    // Once switched on the feature stays on for the rest of the process.
    inFreshProcess([this] {
        run(R"(
r = rplstr('a%sb')
assert type(r) is rplstr and isinstance(r, str) and r == 'a%sb'
x = r.rplformat(1)
assert type(x) is str and x == 'a1b'
j = rplstr(',').rpljoin(['a', 'b'])
assert type(j) is str and j == 'a,b'
assert rplstr('a-b-c').rplreplace('-', '+', 1) == 'a+b-c'
assert rplstr('abc').xreplace('a', 'x', 'c', 'z', 'dangling') == 'xbz'
p = rplstr('ab').rpladd('c')
assert type(p) is str and p == 'abc'
assert rplstr('a b').split() == ['a', 'b']
assert type(rplstr('x').packet()) is str and rplstr('x').packet() == 'x'
assert rplstr() == '' and str(rplstr(12)) == '12'
)");
        // The fixture is ended inside the lambda, in the process where the script ran.
        TearDown();
    });
}

TEST_F(RplstrTest, FormatBuildsTemplatesWithBindings) {
    switchOn();
    // Each conversion becomes a numbered placeholder: '%d%%|%d|%s' gives '$1@%|$2@|$3@', with 3.7
    // cut to 3 and True as 1. Surplus arguments are ignored. A conversion such as %f makes the
    // whole call fall back to ordinary formatting, with a plain str as result.
    run(R"(
r = rplstr('a%sb').rplformat(1)
assert type(r) is rplstr and r == 'a$1@b' and str(r) == 'a1b'
assert r.packet() == ('a$1@b', {'1@': '1'})
d = rplstr('%d%%|%d|%s').rplformat(3.7, True, 'z', 'unused')
assert str(d) == '3%|1|z' and d == '$1@%|$2@|$3@'
f = rplstr('%f|%s')
assert f.rplformat(1.5, 'x') == '%f|%s' % (1.5, 'x') and type(f.rplformat(1.5, 'x')) is str
def error(call):
    try:
        call()
    except Exception as e:
        return type(e).__name__ + ': ' + str(e)
assert error(lambda: rplstr('%d').rplformat('x')) == 'TypeError: %d format: a number is required, not str'
assert error(lambda: rplstr('%d').rplformat(1j)) == 'TypeError: int argument required, not complex'
assert error(lambda: rplstr('%s%s').rplformat('x')) == 'TypeError: not enough arguments for format string'
assert error(lambda: rplstr('100%').rplformat()) is not None  # incomplete format, as % says
assert error(lambda: rplstr('a').rpladd(5)) == 'SystemError: rpladd argument is not a string'
)");
}

TEST_F(RplstrTest, ReadsSeeTheFlattenedTextAndTheRestTheTemplate) {
    switchOn();
    // The separator is bound to 0@ and the pieces to 1@ and 2@. Length, indexing, searching and
    // iteration see 'ab,cd', hence length 5, while comparison, hash, + and upper work on the
    // stored template. Compare str(j), not j, with the visible text. Joining one item returns that
    // very item, and 10000 items give a plain string where 9999 still give length 19997.
    run(R"(
j = rplstr(',').rpljoin(['ab', 'cd'])
assert type(j) is rplstr and j == '$1@$0@$2@'
assert len(j) == 5 and j[0] == 'a' and j[-1] == 'd' and j[1:4] == 'b,c' and type(j[1:4]) is str
assert 'b,c' in j and rplstr('c') in j and '$0@' not in j
assert j.find('c') == 3 and j.rfind('c') == 3 and j.index(',') == 2 and j.rindex('b', 0, 3) == 1
assert list(j) == list('ab,cd')
assert j != 'ab,cd' and str(j) == 'ab,cd' and type(str(j)) is str
assert hash(j) == hash('$1@$0@$2@') and j + 'x' == '$1@$0@$2@x'
assert '%s' % j == 'ab,cd' and f'{j}' == 'ab,cd' and j.upper() == '$1@$0@$2@'
try:
    j[10]
except IndexError as e:
    assert str(e) == 'string index out of range'
else:
    assert False
a = 'a'
assert rplstr(',').rpljoin([a]) is a
assert rplstr(',').rpljoin([]) == ''
try:
    rplstr(',').rpljoin(['a', 1])
except TypeError:
    pass
else:
    assert False
big = rplstr('').rpljoin(['x'] * 10000)
assert type(big) is str and big == 'x' * 10000
assert len(rplstr('-').rpljoin(['y'] * 9999)) == 2 * 9999 - 1
)");
}

TEST_F(RplstrTest, BoundValuesAreNotSearchedAgain) {
    switchOn();
    // The first template is '$1@|$2@' with the text '$2@' bound to 1@. Replacing in several passes
    // would turn that value into 'B' too and give 'B|B'. In the second case '$a' must not match
    // the start of '$ab', which would give 'shortshortb'.
    run(R"(
r = rplstr('%s|%s').rplformat('$2@', 'B')
assert str(r) == '$2@|B'
s = rplstr('$a$ab').rplreplace('$ab', 'long').rplreplace('$a', 'short')
assert str(s) == 'shortlong'
)");
}

TEST_F(RplstrTest, AddAndPacketNest) {
    switchOn();
    // A bound rplstr stays whole: the outer packet holds the inner packet as the value of 1@,
    // although both use the key 1@.
    run(R"(
p = rplstr('a').rpladd('b')
assert p.packet() == ('$1@$2@', {'1@': 'a', '2@': 'b'})
n = rplstr('<%s>').rplformat(p)
assert str(n) == '<ab>' and n.packet() == ('<$1@>', {'1@': ('$1@$2@', {'1@': 'a', '2@': 'b'})})
)");
}

TEST_F(RplstrTest, ReplaceBindsPlaceholdersOnce) {
    switchOn();
    // Replacing binds a value and returns a new object, so s keeps its text. The first value wins,
    // and 'al' changes nothing. A placeholder that does not occur leaves no binding in the packet.
    // The search reaches into bound rplstr values too. If the target is only in the flattened
    // text, as the comma is, the result is a plain str.
    run(R"(
s = rplstr('hi $name')
t = s.rplreplace('$name', 'bob')
assert type(t) is rplstr and str(t) == 'hi bob' and str(s) == 'hi $name'
assert str(t.rplreplace('$name', 'al')) == 'hi bob'
u = rplstr('hi').rplreplace('$name', 'bob')
assert type(u) is rplstr and u.packet() == 'hi'
nested = rplstr('<%s>').rplformat(rplstr('$who'))
assert str(nested.rplreplace('$who', 'x')) == '<x>'
flat = rplstr(',').rpljoin(['a', 'b']).rplreplace(',', ';')
assert type(flat) is str and flat == 'a;b'
x = rplstr('$a $b').xreplace('$a', '1', '$b', '2')
assert str(x) == '1 2'
same = rplstr('q')
assert same.xreplace() is same
)");
}

TEST_F(RplstrTest, SplitKeepsBindingsWithTheirPieces) {
    switchOn();
    // A piece that is just one placeholder comes back as the bound object itself, hence the
    // identity checks. A rest that still holds several placeholders stays an rplstr with their
    // bindings. In 'x-%s-y' the middle piece is therefore 'v'.
    run(R"(
a, b, c = 'a', 'b', 'c'
j = rplstr(',').rpljoin([a, b, c])
parts = j.split(',')
assert parts == ['a', 'b', 'c'] and parts[0] is a and parts[2] is c
head, rest = j.split(',', 1)
assert head is a and type(rest) is rplstr and str(rest) == 'b,c'
r = rplstr('x-%s-y').rplformat('v')
pieces = r.split('-')
assert pieces[0] == 'x' and pieces[1] == 'v' and type(pieces[2]) is rplstr
assert [str(p) for p in rplstr('p %s q').rplformat('V').split()] == ['p', 'V', 'q']
try:
    j.split(1)
except TypeError:
    pass
else:
    assert False
)");
}

TEST_F(RplstrTest, DeepNestingRaisesInsteadOfCrashing) {
    switchOn();
    // Each rpladd wraps the previous result, so flattening must descend 20000 levels. It has to
    // stop with RecursionError before the C stack runs out, and deleting the chain afterwards must
    // work as well.
    run(R"(
r = rplstr('x')
for i in range(20000):
    r = r.rpladd('y')
try:
    str(r)
except RecursionError:
    pass
else:
    assert False
del r
)");
}

TEST_F(RplstrTest, SubclassesAndMarshalSupport) {
    run(R"(
class Named(rplstr):
    pass
n = Named('z')
assert type(n) is Named and str(n) == 'z'
)");
    const Python::RplstrSupport* support = Python::rplstrSupport();
    ASSERT_NE(support, nullptr);
    Python::PyRef text = Python::PyRef::steal(PyUnicode_FromString("a$k$n"));
    Python::PyRef made = Python::PyRef::steal(support->create(text.get()));
    ASSERT_TRUE(made);
    Python::PyRef key = Python::PyRef::steal(PyUnicode_FromString("k"));
    Python::PyRef value = Python::PyRef::steal(PyUnicode_FromString("v"));
    Python::PyRef numberKey = Python::PyRef::steal(PyUnicode_FromString("n"));
    Python::PyRef number = Python::PyRef::steal(PyLong_FromLong(5));
    // Keys are given without the dollar sign. Binding k to 'v' and n to the number 5 turns 'a$k$n'
    // into 'av5', so flatten converts values that are not strings.
    ASSERT_EQ(support->bind(made.get(), key.get(), value.get()), 0);
    ASSERT_EQ(support->bind(made.get(), numberKey.get(), number.get()), 0);  // values from the reader may be any kind
    EXPECT_NE(support->findBindings(made.get()), nullptr);
    // A plain str has no bindings and gives null, so callers can pass any text without checking
    // its type first.
    EXPECT_EQ(support->findBindings(text.get()), nullptr);
    Python::PyRef flat = Python::PyRef::steal(support->flatten(made.get()));
    ASSERT_TRUE(flat);
    EXPECT_STREQ(PyUnicode_AsUTF8(flat.get()), "av5");
    EXPECT_TRUE(PyUnicode_CheckExact(flat.get()));
    support->enable();
    EXPECT_TRUE(support->isEnabled());
}

}  // namespace
}  // namespace engine::testing
