// The common road of argument parsing must read every value as the interpreter's parser does,
// and leave to it whatever it cannot read the same way.
#include <cstring>

#include "ScriptTestHost.h"
#include "bindings/FastArguments.h"

namespace engine::testing {
namespace {

using FastArgumentsTest = ScriptTest;

// Both parsers' outputs for one unit; zeroed so that unwritten bytes compare equal.
union Out {
    float f;
    int i;
    unsigned u;
    long l;
    unsigned char b;
    PyObject* o;
    const char* s;
    unsigned char bytes[8];
};

// Runs each value through both parsers under each unit and checks one direction only: a fast read
// must match the interpreter's, while a fast refusal is skipped. 'nul\0byte' under "s", for
// instance, makes PyArg_ParseTuple fail, so the fast parser has to decline it as well.
TEST_F(FastArgumentsTest, ReadsWhatTheInterpretersParserReadsOrLeavesItToIt) {
    run(R"(
import enum
class Number(enum.IntEnum):
    ONE = 1
class Real(float):
    pass
values = [0, 1, -1, 7, 255, 256, -2, 2**31 - 1, 2**31, -2**31, -2**31 - 1, 2**32 + 5, 2**63 - 1, 2**64, 2**1030,
          0.0, -2.5, 3.75, 1e39, float('nan'), True, False, 'text', 'nul\0byte', '中文', '', None, b'raw',
          Number.ONE, Real(1.5), [1], object()]
)");
    Python::PyRef values = eval("values");
    const char* units[] = {"f", "i", "I", "l", "B", "s", "O"};
    int fastReads = 0;
    for (const char* unit : units) {
        for (Py_ssize_t k = 0; k < PyList_GET_SIZE(values.get()); ++k) {
            PyObject* value = PyList_GET_ITEM(values.get(), k);
            Out fast{}, slow{};
            void* const outs[] = {&fast};
            const bool fastOk = bindings::parsePositionalFast(&value, 1, unit, outs);
            // Even a refusal must leave no exception pending, because the interpreter's parser
            // runs next on the same value and must not start with an error set.
            ASSERT_FALSE(PyErr_Occurred()) << unit;
            Python::PyRef args = Python::PyRef::steal(PyTuple_Pack(1, value));
            const bool slowOk = PyArg_ParseTuple(args.get(), unit, &slow) != 0;
            // PyArg_ParseTuple raises on a mismatch such as 'text' under "i"; the error is dropped
            // here because PyObject_Repr must not run with one pending.
            PyErr_Clear();
            Python::PyRef shown = Python::PyRef::steal(PyObject_Repr(value));
            const std::string label = std::string(unit) + " " + PyUnicode_AsUTF8(shown.get());
            if (!fastOk) continue;
            ++fastReads;
            EXPECT_TRUE(slowOk) << label;
            if (*unit == 's') {
                EXPECT_STREQ(fast.s, slow.s) << label;
            } else if (*unit == 'f' && fast.f != fast.f) {
                // NaN is unequal to itself, so comparing slow.f with itself asks whether it is NaN
                // too, whatever its payload bits.
                EXPECT_NE(slow.f, slow.f) << label;  // NaN
            } else {
                EXPECT_EQ(std::memcmp(fast.bytes, slow.bytes, sizeof fast.bytes), 0) << label;
            }
        }
    }
    // Without this floor a fast parser that declined everything would pass, since each refusal
    // skips the comparisons.
    EXPECT_GT(fastReads, 50);  // the common values do take the fast road
}

TEST_F(FastArgumentsTest, CountsAndOptionalUnitsFollowTheFormat) {
    Python::PyRef one = Python::PyRef::steal(PyFloat_FromDouble(1.5));
    Python::PyRef two = Python::PyRef::steal(PyLong_FromLong(2));
    PyObject* items[] = {one.get(), two.get(), two.get()};
    struct Case {
        const char* format;
        Py_ssize_t count;
        bool read;
    };
    // "ff|f" takes two or three values, so one is too few; "ff" has no room for a third; "|f"
    // accepts none at all; the text after the colon in "f:Name" is not read as units.
    const Case cases[] = {
        {"ff|f", 2, true},  {"ff|f", 3, true},  {"ff|f", 1, false}, {"ff", 3, false},
        {"|f", 0, true},    {"f:Name", 1, true}, {"s*|B", 1, false}, {"fi", 2, true},
    };
    for (const Case& c : cases) {
        float a = -1, b = -1, z = -7;
        void* const outs[] = {&a, &b, &z};
        EXPECT_EQ(bindings::parsePositionalFast(items, c.count, c.format, outs), c.read) << c.format << " " << c.count;
    }
    float a = 0, z = -7;
    int b = 0;
    void* const outs[] = {&a, &b, &z};
    ASSERT_TRUE(bindings::parsePositionalFast(items, 2, "fi|f", outs));
    EXPECT_EQ(a, 1.5f);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(z, -7);  // an optional unit not given keeps its value
}

}  // namespace
}  // namespace engine::testing
