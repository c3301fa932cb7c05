// CXmlDocument and CXmlElement through scripts: walking files, exact names, text nodes, and
// elements that outlive or survive a reload of their document.
#include "ResourceBindingHost.h"
#include "engine/base/Director.h"

namespace engine::testing {
namespace {

// Loads small XML files through script and checks what lookups return, from normal walks to failed
// loads and dead objects. load writes its text to a file and leaves the document in the script
// global `doc` and the result in `loaded`; later snippets work on these. A lookup that finds
// nothing answers None, so chained calls need a match at each step. The last test follows the
// director's record of loads, which is shared state it must switch on and off itself.
class XmlBinding : public ResourceBindingTest {
protected:
    void load(const std::string& xml) {
        run("doc = CXmlDocument(); loaded = doc.LoadFile(r'" + writeFile("f.xml", xml) + "')");
    }
};

TEST_F(XmlBinding, WalksElementsAttributesAndText) {
    load("<?xml version=\"1.0\"?><root><item id=\"1\">one</item><other/><item id=\"2\" v=\"a&amp;b\">"
         "<b>x</b>tail</item></root>");
    EXPECT_EQ(evalLong("loaded"), 1);
    // The sibling lookup goes by name, so it passes over the `other` element between the two
    // items.
    run("root = doc.FirstChildElement('root'); first = root.FirstChildElement('item')\n"
        "second = first.NextSiblingElement('item')");
    // The entity in the file is decoded: a&amp;b reads as a&b.
    EXPECT_EQ(evalText("(first.Attribute('id'), first.GetText(), second.Attribute('v'))"), "('1', 'one', 'a&b')");
    EXPECT_EQ(evalText("second.GetText()"), "None");  // its first child is an element
    EXPECT_EQ(evalText("second.FirstChildElement('b').GetText()"), "x");
    EXPECT_EQ(evalText("second.NextSiblingElement('item')"), "None");
    EXPECT_EQ(evalText("first.Attribute('missing')"), "None");
    EXPECT_EQ(evalText("doc.FirstChildElement('Root')"), "None");  // names are case-sensitive
    EXPECT_EQ(evalText("root.FirstChildElement('ITEM')"), "None");
    // Each lookup gives a new element object.
    EXPECT_EQ(evalLong("root.FirstChildElement('item') is not first"), 1);
    EXPECT_EQ(evalText("type(first).__name__"), "CXmlElement");
}

TEST_F(XmlBinding, FilesThatDoNotLoad) {
    // This text is well formed, so its refusal comes from its 300 levels of nesting alone.
    std::string nested;
    for (int i = 0; i < 300; ++i) nested += "<a>";
    for (int i = 0; i < 300; ++i) nested += "</a>";
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {{"empty.xml", ""}, {"broken.xml", "<root><a></root>"}, {"deep.xml", nested}};
    for (const Case& c : cases) {
        run("d = CXmlDocument(); ok = d.LoadFile(r'" + writeFile(c.name, c.bytes) + "')");
        // A refused file leaves nothing behind: broken.xml opens a root before its error, yet no
        // root can be found.
        EXPECT_EQ(evalText("(ok, d.FirstChildElement('root'), d.FirstChildElement('a'))"), "(0, None, None)") << c.name;
    }
    EXPECT_EQ(evalLong("CXmlDocument().LoadFile(r'" + (folder_ / "missing.xml").string() + "')"), 0);
}

TEST_F(XmlBinding, ElementsOfDroppedOrReloadedDocuments) {
    load("<root><item id=\"1\"/></root>");
    // The chained call drops the root element at once, and `del doc` removes the script's last
    // name for the document.
    run("item = doc.FirstChildElement('root').FirstChildElement('item'); del doc");
    EXPECT_EQ(evalText("item.Attribute('id')"), "1");  // the element keeps its document
    run("doc = CXmlDocument(); doc.LoadFile(r'" + writeFile("a.xml", "<root><x/></root>") + "')\n"
        "old = doc.FirstChildElement('root')\n"
        "doc.LoadFile(r'" + writeFile("b.xml", "<root><x/></root>") + "')");
    // Both files hold the same root and child, so None for `x` comes from the reload and not from
    // different content. The old element answers None instead of reaching into the freed tree.
    EXPECT_EQ(evalText("(old.FirstChildElement('x'), old.GetText(), old.Attribute('a'))"), "(None, None, None)");
    // The same path looked up again from the document finds the new tree.
    EXPECT_NE(evalText("doc.FirstChildElement('root').FirstChildElement('x')"), "None");
}

TEST_F(XmlBinding, EmptyAndDeadObjects) {
    // An element made directly belongs to no document and finds nothing.
    run("e = CXmlElement()");
    EXPECT_EQ(evalText("(e.FirstChildElement('a'), e.NextSiblingElement('a'), e.Attribute('a'), e.GetText())"),
              "(None, None, None, None)");
    // `__new__` without `__init__` gives wrappers with no C++ object behind them.
    run("d = CXmlDocument.__new__(CXmlDocument); x = CXmlElement.__new__(CXmlElement)");
    EXPECT_EQ(evalText("(d.LoadFile('a'), d.FirstChildElement('a'), x.Attribute('a'), x.GetText())"),
              "(None, None, None, None)");
    for (const char* line : {"XmlDocument loadFile", "XmlDocument firstChildElement", "XmlElement attribute",
                             "XmlElement getText"}) {
        // Attribute and GetText ran on both `e` and `x`, but each line is logged once, so just one
        // of the two kinds of object warns.
        EXPECT_EQ(logCount(std::string("Warning: ") + line + " failed!("), 1) << line;
    }
    // A second __init__ warns and links a new, empty document.
    load("<root/>");
    run("doc.__init__()");
    EXPECT_EQ(logCount("ERROR: Instance is __init__ more than one!"), 1);
    // The root loaded before is gone, because the document now behind the wrapper is a new one.
    EXPECT_EQ(evalText("doc.FirstChildElement('root')"), "None");
    EXPECT_EQ(raised("CXmlDocument().LoadFile(1)"), "TypeError");
    EXPECT_EQ(raised("e.Attribute()"), "TypeError");
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// With the frame-over-time check on, a load adds its line to the frame's load record, unless
// an outer load is being recorded.
TEST_F(XmlBinding, LoadsJoinTheFrameLoadRecord) {
    Director* director = Director::getInstance();
    director->enableFrameOverTimeCheck(true, 0.05f);
    const std::string path = writeFile("r.xml", "<root/>");
    run("CXmlDocument().LoadFile(r'" + path + "')");
    // One load adds one line, made of a fixed prefix, the path as given and a line break.
    EXPECT_EQ(director->getIOTaskMsg(), "XMLDocument::LoadFile:" + path + "\n");
    // Stands for an outer load in progress. The second load then adds nothing, and the record
    // still holds the single line from before.
    director->setRecordingIOTask(true);
    run("CXmlDocument().LoadFile(r'" + path + "')");
    director->setRecordingIOTask(false);
    EXPECT_EQ(director->getIOTaskMsg(), "XMLDocument::LoadFile:" + path + "\n");
    // The director outlives the test, so the check must be off again for later ones. The record
    // held a line until here and reads empty afterwards, even after another load.
    director->enableFrameOverTimeCheck(false, 0.0f);
    run("CXmlDocument().LoadFile(r'" + path + "')");
    EXPECT_EQ(director->getIOTaskMsg(), "");
}

}  // namespace
}  // namespace engine::testing
