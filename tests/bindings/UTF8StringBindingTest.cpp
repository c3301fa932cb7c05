// CUTF8String through scripts: characters with joined emoji, slices, edits, GBK, stray bytes.
#include "ResourceBindingHost.h"

namespace engine::testing {
namespace {

using UTF8StringBinding = ResourceBindingTest;

TEST_F(UTF8StringBinding, CountsDisplayedCharacters) {
    // Each text is Python source pasted into the call, quotes included. The doubled backslashes
    // leave the escapes for Python to decode.
    struct Case {
        const char* text;
        long length;
    } cases[] = {
        {"'\\U0001F44D\\U0001F3FDa'", 2},                  // skin-tone modifier joins its emoji
        {"'\\U0001F468\\u200D\\U0001F469'", 1},            // joined by U+200D
        {"'\\u2764\\uFE0F!'", 2},                          // variation selector
        {"'\\U0001F3FDab'", 2},                            // a modifier at the start is dropped
        {"''", 0},
        {"'\\u4e2d\\u6587abc'", 5},
    };
    for (const Case& c : cases) EXPECT_EQ(evalLong(std::string("CUTF8String(") + c.text + ").Length()"), c.length) << c.text;
    EXPECT_EQ(evalText("CUTF8String('').GetCharList()"), "[]");
    // An index into an empty string gives empty text, not an error.
    EXPECT_EQ(evalText("CUTF8String('').GetCharAt(0)"), "");
    EXPECT_EQ(evalLong("CUTF8String('\\U0001F44D\\U0001F3FDa').GetCharList() == ['\\U0001F44D\\U0001F3FD', 'a']"), 1);
}

TEST_F(UTF8StringBinding, IndexesSlicesAndEdits) {
    // Five characters at indexes 0 to 4, the Chinese one at 2. It takes three bytes in UTF-8, so
    // byte offsets would give different answers below.
    run("s = CUTF8String('ab\\u4e2dde')");
    // An index past the end gives the last character.
    EXPECT_EQ(evalText("s.GetCharAt(99)"), "e");
    EXPECT_EQ(evalLong("s.GetCharAt(2) == '\\u4e2d'"), 1);
    // Negative positions count from the end and the end is exclusive: -3 and -1 become 2 and 4,
    // which selects characters 2 and 3.
    EXPECT_EQ(evalText("s.GetSubString(-3, -1)"), "\u4e2dd");
    // A start before the beginning is clamped to 0.
    EXPECT_EQ(evalText("s.GetSubString(-99, 2)"), "ab");
    EXPECT_EQ(evalText("s.GetSubString(3, 1)"), "");
    EXPECT_EQ(evalText("s.GetSubString(1, 99)"), "b\u4e2dde");
    // XY goes in before index 1, the exclamation mark at the end, and position 999 is clamped to
    // the end as well.
    run("s.InsertString('XY', 1); s.AppendString('!'); s.InsertString('<', 999)");
    EXPECT_EQ(evalText("s.GetString()"), "aXYb\u4e2dde!<");
    // Nine characters are present, so only six follow index 3. The count of 10 is cut to those and
    // aXY remains.
    run("s.DeleteChars(3, 10)");
    EXPECT_EQ(evalText("s.GetString()"), "aXY");
    // Index 3 is now the length, so the first call deletes nothing and the second removes the a.
    run("s.DeleteChars(3, 1); s.DeleteChars(0, 1)");
    EXPECT_EQ(evalText("s.GetString()"), "XY");
    EXPECT_EQ(evalText("type(s.InsertString('a', 0)).__name__"), "NoneType");
}

TEST_F(UTF8StringBinding, GbkBytesAndChineseText) {
    // The Chinese character becomes the two bytes D6 D0, while the ASCII letter keeps its single
    // byte.
    EXPECT_EQ(evalText("CUTF8String('\\u4e2da').ToGBK()"), "b'\\xd6\\xd0a'");
    EXPECT_EQ(evalLong("CUTF8String('a\\u4e2d').HasChineseChar(0)"), 1);
    EXPECT_EQ(evalLong("CUTF8String('abc').HasChineseChar(1)"), 0);
}

TEST_F(UTF8StringBinding, StrayBytesStayOneCharacterEach) {
    run("s = CUTF8String(b'ab\\xffcd\\xe4\\xb8')");  // a stray byte and a cut-off sequence
    // Four letters, the stray FF and the two bytes of the cut-off sequence, which count
    // separately: 4 + 1 + 2 = 7.
    EXPECT_EQ(evalLong("s.Length()"), 7);
    run("s.DeleteChars(0, 1)");
    // Python holds each stray byte as a lone surrogate, and encoding with surrogateescape turns it
    // back, so the original bytes can be compared exactly.
    EXPECT_EQ(evalText("s.GetString().encode('utf-8', 'surrogateescape')"), "b'b\\xffcd\\xe4\\xb8'");
    // A bytearray is accepted as text too, and its stray 80 counts as one character ahead of the
    // z.
    run("s.InsertString(bytearray(b'\\x80z'), 1)");
    EXPECT_EQ(evalText("s.GetString().encode('utf-8', 'surrogateescape')"), "b'b\\x80z\\xffcd\\xe4\\xb8'");
    // A script's own surrogate-escaped text comes back unchanged.
    run("t = CUTF8String(b'q\\xfe'.decode('utf-8', 'surrogateescape'))");
    // The byte FE is held as U+DCFE and stays one character of its own.
    EXPECT_EQ(evalLong("t.GetCharList() == ['q', '\\udcfe']"), 1);
}

TEST_F(UTF8StringBinding, DeadWrappersAndBadArguments) {
    run("d = CUTF8String.__new__(CUTF8String)");
    // Calls on a wrapper without a string answer None, lists and edits included. The warnings
    // counted below use their own labels, such as deleteCharactersInRange for DeleteChars.
    for (const char* call : {"d.Length()", "d.GetCharList()", "d.DeleteChars(0, 1)", "d.ToGBK()"}) {
        EXPECT_EQ(evalText(call), "None") << call;
    }
    EXPECT_EQ(logCount("Warning: UTF8String length failed!("), 1);
    EXPECT_EQ(logCount("Warning: UTF8String GetCharList failed!("), 1);
    EXPECT_EQ(logCount("Warning: UTF8String deleteCharactersInRange failed!("), 1);
    EXPECT_EQ(logCount("Warning: UTF8String toGBK failed!("), 1);

    run("bad = CUTF8String(5)");  // reported, and the wrapper stays empty
    EXPECT_EQ(evalText("bad.GetString()"), "None");
    EXPECT_EQ(logCount("Warning: UTF8String getString failed!("), 1);
    EXPECT_GE(logCount("stack:"), 1);

    // Wrong argument types and a missing argument raise TypeError. The last check shows that none
    // of the refused calls changed the text.
    run("s = CUTF8String('abc')");
    EXPECT_EQ(raised("s.GetCharAt('x')"), "TypeError");
    EXPECT_EQ(raised("s.InsertString(5, 0)"), "TypeError");
    EXPECT_EQ(raised("s.AppendString()"), "TypeError");
    EXPECT_EQ(raised("s.GetSubString(1.5, 2)"), "TypeError");
    EXPECT_EQ(evalText("s.GetString()"), "abc");
}

}  // namespace
}  // namespace engine::testing
