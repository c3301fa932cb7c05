/*
 * Checks the text format of C_marshal from both sides: dumps and dump write it, loads and load
 * read it. Most tests run Python code that asserts for itself; the tables of cases evaluate one
 * expression per row and compare text. Together they fix the written forms, the reader's leniency
 * and its errors, the nesting limit of 5000 and the reading time of malformed input.
 */
#include "ScriptTestHost.h"

namespace engine::testing {
namespace {

using MarshalTest = ScriptTest;

TEST_F(MarshalTest, WritesThePartsTextForms) {
    run("import C_marshal as m");
    // Each item is followed by a comma, the last one too. Text that would read as something else
    // gets a backslash in front: '12' becomes \12, so it does not come back as a number. A
    // top-level empty string is written as no text at all.
    const std::pair<const char*, const char*> cases[] = {
        {"(1, 'a', None)", "(1,a,\\N,)"},
        {"['12']", "[\\12,]"},
        {"{'a': [1.5, 2]}", "{a:[1.5,2,],}"},
        {"''", ""},
        {"(True, False, Ellipsis, StopIteration)", "(\\T,\\F,\\.,\\S,)"},
        {"'(x'", "\\(x"},
        {"'a,b:c\\\\d\\te\\nf\\rg'", "a\\,b\\:c\\\\d\\te\\nf\\rg"},
        {"'-x'", "\\-x"},
        {"-7", "-7"},
        {"2**70", "1180591620717411303424"},
        {"1e20", "1e+20"},
        {"3.0", "3.0"},
        {"float('-inf')", "-inf"},
        {"b'raw'", "raw"},
        {"[[], (), {}]", "[[],(),{},]"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(evalText("m.dumps(" + std::string(value) + ")"), text) << value;
    }
}

// The type is compared as well as the value, since 1 == True and 1 == 1.0 hold in Python and would
// hide a changed kind. The strings in the second value begin with digits, a sign or an opening
// bracket, which the reader would otherwise take for numbers or containers.
TEST_F(MarshalTest, ValuesRoundTrip) {
    run(R"(
import C_marshal as m
values = [
    (1, 'a', None), ['12', '-3', '(', ')x', '<y', '{z', ''], {'a': [1.5, 2], 'b': {'c': (True, False)}},
    2**100, -2**63 - 1, 0, -0.5, 1e20, float('-inf'), 1e-300, 'a,b:c\\d\te\nf\rg', '中文', 'x' * 5000,
    ('', ('',), {'': ''}), Ellipsis, StopIteration, [None, [None, []]],
]
for v in values:
    back = m.loads(m.dumps(v))
    assert back == v and type(back) is type(v), (v, back)
)");
}

TEST_F(MarshalTest, ReaderQuirksAndErrors) {
    run("import C_marshal as m");
    EXPECT_EQ(evalText("repr(m.loads(''))"), "''");
    EXPECT_EQ(evalText("repr(m.loads('5L'))"), "5");            // long texts of older saves
    EXPECT_EQ(evalText("repr(m.loads('12abc'))"), "12");         // digits up to the first other
    EXPECT_EQ(evalText("repr(m.loads('[1,]trailing'))"), "[1]"); // one value, the rest unread
    EXPECT_EQ(evalText("repr(m.loads(b'\\\\L'))"), "''");        // a null top-level value
    EXPECT_EQ(evalText("repr(m.loads('[\\\\L,]'))"), "[None]");  // a null item stands for None
    EXPECT_EQ(evalText("repr(m.loads('\\\\q'))"), "'q'");
    // Each container needs a comma after every item and its own closing bracket, so '(1,2)' fails
    // at the missing last comma and '(1,]' at the wrong bracket. The text before the colon names
    // the container that failed.
    const std::pair<const char*, const char*> failures[] = {
        {"m.loads('(1,2)')", "TypeError: TYPE_TUPLE:"},
        {"m.loads('[1,2')", "TypeError: TYPE_LIST:"},
        {"m.loads('(1,]')", "TypeError: TYPE_TUPLE:"},
        {"m.loads('{a:1}')", "TypeError: TYPE_DICT:"},
        {"m.loads('{a,}')", "TypeError: TYPE_DICT:a,}"},
        {"m.loads('{[1,]:2,}')", "TypeError: TYPE_DICT:"},
        {"m.loads('a' * 1048576)", "TypeError: String read in is too big"},
        {"m.dumps([object()])", "ValueError: unmarshallable object"},
        {"m.dump(1, 'not a file')", "TypeError: marshal.dump() 2nd arg must be file"},
        {"m.load(3)", "TypeError: marshal.load() arg must be file"},
    };
    for (const auto& [expression, error] : failures) {
        run("try:\n    " + std::string(expression) + "\n    outcome = 'no error'\nexcept Exception as e:\n"
            "    outcome = type(e).__name__ + ': ' + str(e)\n");
        // rfind with position 0 matches only at the start, so a row may give just the beginning of
        // the message.
        EXPECT_EQ(evalText("outcome").rfind(error, 0), 0u) << expression << " gave " << evalText("outcome");
    }
    // One character below the 1048576 that fail above: this is the longest string the reader
    // accepts.
    EXPECT_EQ(evalLong("len(m.loads('a' * 1048575))"), 1048575);
    EXPECT_NE(engineLog().find("NULL object in marshal data"), std::string::npos);
}

TEST_F(MarshalTest, NestingIsLimitedOnBothSides) {
    // nested(5000) has 5000 lists, counting the innermost empty one, and is the deepest value
    // accepted; 5001 fails in both directions. The last lines show that the limit counts depth and
    // not items: a flat tuple of 5000 passes.
    run(R"(
import C_marshal as m
def nested(depth):
    v = []
    for _ in range(depth - 1):
        v = [v]
    return v
text = m.dumps(nested(5000))
assert m.dumps(m.loads(text)) == text
try:
    m.dumps(nested(5001))
    raise AssertionError('written')
except ValueError as e:
    assert str(e) == 'object too deeply nested to marshal'
for deep in ('[' * 5001, '(' * 100000, '{' * 100000):
    try:
        m.loads(deep)
        raise AssertionError('read')
    except TypeError as e:
        assert str(e) == 'object too deeply nested to unmarshal', e
wide = tuple(range(5000))
assert m.loads(m.dumps(wide)) == wide
)");
}

// Threads started by scripts get small stacks; the deepest nesting allowed must still work.
TEST_F(MarshalTest, DeepestNestingWorksOnASmallThreadStack) {
    // The text "deepest" opens 5000 lists and closes them with 1 + 4999 brackets. The stack size
    // must be set before the thread starts, and 0 puts the default back. An exception inside work
    // would not reach this script, but it would leave outcome empty, so the last assert still
    // catches it.
    run(R"(
import C_marshal as m, threading
def nested(depth):
    v = []
    for _ in range(depth - 1):
        v = [v, {'k': (1,)}]
    return v
outcome = []
def work():
    text = m.dumps(nested(5000 // 3))
    assert m.dumps(m.loads(text)) == text
    deepest = '[' * 5000 + ']' + ',]' * 4999
    assert m.dumps(m.loads(deepest)) == deepest
    try:
        m.loads('[' * 5001 + ']' + ',]' * 5000)
    except TypeError as e:
        outcome.append(str(e))
threading.stack_size(256 * 1024)
worker = threading.Thread(target=work)
worker.start()
worker.join()
threading.stack_size(0)
assert outcome == ['object too deeply nested to unmarshal'], outcome
)");
}

// Malformed rplstr forms are read again as text; nested ones must not make that exponential.
TEST_F(MarshalTest, NestedMalformedFormsReadInLinearTime) {
    // '<a,k:' three times never closes its form, so it falls back to text, which ends at the first
    // comma and gives '<a'. The patterns are repeated to about 10240 characters; '<a,k:' thus
    // nests 2048 levels, where trying two readings at each level would never finish.
    run(R"(
import C_marshal as m, time
assert m.loads('<a,k:' * 3) == '<a'
assert m.loads('<a,k:<b,k:1,>,>') == 'a'
try:
    m.loads('{x:<a,k:1,z,>,k:2,}')  # the dict reads the bindings again as its own entries
except TypeError as e:
    assert str(e) == 'TYPE_DICT:z,>,k:2,}', e
patterns = ['<a,k:', '{x:<a,k:', '(<a,k:', '[<a,k:{', '<a,k:(', '<a,k:<b,', '<a,k:[<', '{<a,k:}:', '<a,<a,k:']
start = time.monotonic()
for pattern in patterns:
    text = pattern * (10240 // len(pattern))
    try:
        m.loads(text)
    except TypeError:
        pass
elapsed = time.monotonic() - start
assert elapsed < 2.0, elapsed  # was exponential: dozens of levels never finished
)");
}

TEST_F(MarshalTest, DumpAndLoadUseFiles) {
    // Two values are written one after the other to check that load takes one and leaves the next
    // for the following call. The last part shows that a failed dump is not rolled back: the bad
    // item is written as '?', the list is closed, and only then does the ValueError come.
    run(R"(
import C_marshal as m, io
for f in (io.BytesIO(), io.StringIO()):
    m.dump({'k': [1, 'two']}, f)
    m.dump((3,), f)
    f.seek(0)
    assert m.load(f) == {'k': [1, 'two']}
    assert m.load(f) == (3,)
with open('saved.txt', 'wb') as f:
    m.dump(['中文', 2**64], f)
with open('saved.txt', 'rb') as f:
    assert m.load(f) == ['中文', 2**64]
f = io.BytesIO()
try:
    m.dump([1, object()], f)
except ValueError:
    pass
assert f.getvalue() == b'[1,?,]'
)");
}

TEST_F(MarshalTest, UseRplstrWithoutTheTypeIsHarmless) {
    // Without the type, a complete form yields its template as plain text and drops the binding
    // 1@:x. A form that breaks off is read as ordinary text up to the comma.
    run(R"(
import C_marshal as m
m.use_rplstr()
assert m.loads('<hello $1@,1@:x,>') == 'hello $1@'
assert m.loads('<broken,1@') == '<broken'
)");
}

}  // namespace
}  // namespace engine::testing
