// Record files of both schemes written from a script client and replayed through its
// OnServerCmd, 8 commands per call, then OnReplayEnd; broken files answer -1.
#include <fstream>

#include "NetScriptTest.h"
#include "engine/window/InputDispatcher.h"
#include "utils/HexText.h"

namespace engine::net::testing {
namespace {

// The tests share names inside the script: war, record() and commands come from SetUp(), while
// replayCounts() leaves r and value behind for the checks that follow it.
class RecordReplayTest : public NetScriptTest {
protected:
    void SetUp() override {
        NetScriptTest::SetUp();
        run("import sys, types\n"
            "war = types.ModuleType('war')\n"
            "war.versions = []\n"
            "war.SetReplayVer = lambda v: war.versions.append(v)\n"
            "sys.modules['war'] = war\n"
            "def record(client, commands):\n"
            "    for cmd, payload in commands:\n"
            "        client.SetPacketDataForUnpack(payload, cmd=cmd)\n"
            "        client.WriteRecordFile()\n"
            "        client.UnpackBinaryString(0)\n"
            "commands = [(i + 1, bytes([i]) * (i * 7)) for i in range(20)]\n");
    }
    // The scheme outlives the client that set it: replayCounts() makes a new client and still
    // reads scheme-1 files. Without this reset a scheme-1 test would change the format that the
    // next test records in.
    void TearDown() override {
        run("Client().SetRecordScheme(0)");
        NetScriptTest::TearDown();
    }
    std::string path(const char* name) { return (folder_ / name).string(); }
    std::string fileBytes(const char* name) { return readFile(folder_ / name); }
    // Replays on a fresh client and answers the number of commands seen after each call.
    std::string replayCounts(const std::string& file, int calls) {
        // The path goes into a raw Python string, so a backslash in it would stay as it is. Each
        // count is a pair of commands delivered and events seen so far.
        run("r = Client()\nvalue = r.Replay(r'" + file + "')\ncounts = []\n"
            "for _ in range(" + std::to_string(calls) + "):\n"
            "    r.ProcessServerCmd()\n"
            "    counts.append((len(r.got), len(r.events)))\n");
        return evalText("counts");
    }
};

TEST_F(RecordReplayTest, SchemeZeroRecordsAndReplaysEightPerCall)
{
    run("c = Client()\nassert c.CreateRecordFile(r'" + path("s0.rec") + "', 12345)\nrecord(c, commands)\nc.StopRecord()");
    // The head is the bytes 05 03 and then the value in little-endian order: 12345 is 0x3039,
    // stored as 39 30 00 00.
    EXPECT_EQ(BytesToHexUpper(fileBytes("s0.rec").substr(0, 6)), "050339300000");
    // The third call delivers the remaining 4 commands and reports the end as well. The fourth
    // adds neither a command nor a second end.
    EXPECT_EQ(replayCounts(path("s0.rec"), 4), "[(8, 0), (16, 0), (20, 1), (20, 1)]");
    EXPECT_EQ(evalLong("value"), 12345);
    EXPECT_EQ(evalText("r.got == commands"), "True");
    EXPECT_EQ(evalText("repr(r.events)"), "['replay end']");
    EXPECT_NE(engineLog().find("All Record Cmd num:20"), std::string::npos);
}

TEST_F(RecordReplayTest, SchemeZeroHeaderOnlyEndsAtTheNextCall)
{
    // A negative value is stored as 0, and the replay answers 0 too. Recording is not stopped
    // here, so the head must be in the file as soon as it is created.
    run("c = Client()\nassert c.CreateRecordFile(r'" + path("empty.rec") + "', -5)");
    EXPECT_EQ(BytesToHexUpper(fileBytes("empty.rec")), "050300000000");
    EXPECT_EQ(replayCounts(path("empty.rec"), 1), "[(0, 1)]");
    EXPECT_EQ(evalLong("value"), 0);
    EXPECT_NE(engineLog().find("All Record Cmd num:0"), std::string::npos);
}

TEST_F(RecordReplayTest, SchemeOneUsesLengthsByVersionAndTellsTheScripts)
{
    run("c = Client()\nc.SetRecordScheme(1)");
    // One client writes both files in turn, so StopRecord() has to leave it ready for another
    // CreateRecordFile().
    for (int version : {4, 5}) {
        const std::string file = path(version == 4 ? "v4.rec" : "v5.rec");
        // Records up to 4096 bytes survive the round trip, whatever they compress to.
        run("big = bytes(range(256)) * 15\n"
            "cmds = commands + [(99, big)]\n"
            "assert c.CreateRecordFile(r'" + file + "', " + std::to_string(version) + ")\n"
            "record(c, cmds)\nc.StopRecord()");
        // The first character of the file is the version, giving 40RW or 50RW. The big payload is
        // 256 * 15 = 3840 bytes, inside the 4096 limit, and makes the 21st command.
        EXPECT_EQ(fileBytes(version == 4 ? "v4.rec" : "v5.rec").substr(0, 4), std::to_string(version) + "0RW");
        EXPECT_EQ(replayCounts(file, 3), "[(8, 0), (16, 0), (21, 1)]") << version;
        EXPECT_EQ(evalLong("value"), version);
        EXPECT_EQ(evalText("r.got == cmds"), "True") << version;
    }
    EXPECT_EQ(evalText("war.versions"), "[4, 5]");
}

// With the frame-time check on, the file read is one line of the frame's load record, unless
// an outer load is already being recorded.
TEST_F(RecordReplayTest, SchemeOneReadsAreRecordedLoads)
{
    const std::string file = path("loaded.rec");
    run("c = Client()\nc.SetRecordScheme(1)\nassert c.CreateRecordFile(r'" + file + "', 5)\n"
        "record(c, commands[:1])\nc.StopRecord()");
    // The director is shared by the whole process, so the switches set here are put back at the
    // end of the test.
    Director* director = Director::getInstance();
    director->enableFrameOverTimeCheck(true, 1.0f);
    EXPECT_EQ(evalLong("Client().Replay(r'" + file + "')"), 5);
    EXPECT_EQ(director->getIOTaskMsg(), "CReplayFile::Open:" + file + "\n");
    // This plays the part of an outer load that is already being recorded. The second replay must
    // add no line, which leaves the single line of the first, and must not clear a flag that it
    // did not set.
    director->setRecordingIOTask(true);
    EXPECT_EQ(evalLong("Client().Replay(r'" + file + "')"), 5);
    EXPECT_EQ(director->getIOTaskMsg(), "CReplayFile::Open:" + file + "\n");
    EXPECT_TRUE(director->isRecordingIOTask());
    director->setRecordingIOTask(false);
    director->enableFrameOverTimeCheck(false, 1.0f);
}

TEST_F(RecordReplayTest, BadFilesAnswerMinusOne)
{
    // The temporary stream closes at the end of its statement, so the bytes are in the file before
    // a replay opens it.
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        return path(name);
    };
    struct Case {
        int scheme;
        std::string file;
        const char* line;
    };
    // short.rec ends right after its four characters, and magic.rec has an X where the 0 belongs.
    // header.rec and kind.rec each have one wrong byte in the scheme-0 head. cut.rec holds a whole
    // command 1 with 2 bytes, then a command 2 that announces 9 bytes and has 1. Explicit lengths
    // keep the zero bytes in the strings.
    const std::vector<Case> cases = {
        {1, write("short.rec", "50RW"), nullptr},
        {1, write("magic.rec", "5XRW\x01\x00\x00"), nullptr},
        {0, path("missing.rec"), "ERROR: Replay file not found: "},
        {0, write("header.rec", std::string("\x06\x03\0\0\0\0", 6)), "Failed!Replay file is not a valid file!"},
        {0, write("kind.rec", std::string("\x05\x07\0\0\0\0", 6)), "Failed!Replay file is not a valid file!"},
        {0, write("cut.rec", std::string("\x05\x03\0\0\0\0\x01\x02\0\0\0\xAA\xBB\x02\x09\0\0\0\xAA", 19)),
         "Replay Parse file Error! :"},
    };
    for (const Case& c : cases) {
        run("r = Client()\nr.SetRecordScheme(" + std::to_string(c.scheme) + ")");
        EXPECT_EQ(evalLong("r.Replay(r'" + c.file + "')"), -1) << c.file;
        // A null line means that the answer -1 is the whole check.
        if (c.line) { EXPECT_NE(engineLog().find(c.line), std::string::npos) << c.line; }
    }
    // The refused scheme-1 files must not report a version to the scripts.
    EXPECT_EQ(evalText("war.versions"), "[]");
    // The commands read before the cut are dropped: a good replay delivers only its own.
    run("c = Client()\nc.SetRecordScheme(0)\nassert c.CreateRecordFile(r'" + path("good.rec") + "', 1)\n"
        "record(c, commands[:2])\n");
    // r is still the client of the last case, cut.rec, whose command 1 was read before the error.
    // If it had been kept, it would show up in r.got ahead of the two good ones.
    EXPECT_EQ(evalLong("r.Replay(r'" + path("good.rec") + "')"), 1);
    run("r.ProcessServerCmd()");
    EXPECT_EQ(evalText("r.got == commands[:2]"), "True");
}

TEST_F(RecordReplayTest, SchemeChangeStopsRecordingAndReplayWithAWarning)
{
    // The change to scheme 1 comes between the records, so commands 2 and 3 meet a client that no
    // longer records.
    run("c = Client()\nassert c.CreateRecordFile(r'" + path("a.rec") + "', 3)\nrecord(c, commands[:1])\n"
        "c.SetRecordScheme(1)\nrecord(c, commands[1:3])\n");
    EXPECT_NE(engineLog().find("WARNING! NetClient is Recording!, but you change the record scheme!"), std::string::npos);
    // The first call goes back to scheme 0, which a.rec needs. The second sets the same scheme
    // again during the replay, and even that stops it.
    run("c.SetRecordScheme(0)\n"
        "assert c.Replay(r'" + path("a.rec") + "') == 3\n"
        "c.SetRecordScheme(0)\n"
        "c.ProcessServerCmd()\n");
    EXPECT_NE(engineLog().find("WARNING! NetClient is Replaying!, but you change the record scheme!"), std::string::npos);
    // A replay stopped this way delivers no commands, and it does not report a replay end either.
    EXPECT_EQ(evalText("(c.got, c.events)"), "([], [])");
    // Only the command recorded before the change is in the file.
    run("r = Client()\nr.Replay(r'" + path("a.rec") + "')\nr.ProcessServerCmd()");
    EXPECT_EQ(evalText("r.got == commands[:1]"), "True");
}

TEST_F(RecordReplayTest, TheSchemeChangeIsTheDirectorsEventHeardUntilTheClientGoes)
{
    EventDispatcher* dispatcher = EventDispatcher::getInstance();
    run("c = Client()\nassert c.CreateRecordFile(r'" + path("e.rec") + "', 3)\nrecord(c, commands[:1])\n");
    EXPECT_TRUE(dispatcher->hasEventListener("record_scheme_change"));
    // Whoever sends the event stops the recording, not only SetRecordScheme.
    dispatcher->dispatchCustomEvent(std::string("record_scheme_change"));
    EXPECT_NE(engineLog().find("WARNING! NetClient is Recording!, but you change the record scheme!"), std::string::npos);
    // The records written after the event must not reach the file, so the replay finds just the
    // first command.
    run("record(c, commands[1:3])\nr = Client()\nr.Replay(r'" + path("e.rec") + "')\nr.ProcessServerCmd()");
    EXPECT_EQ(evalText("r.got == commands[:1]"), "True");
    // r still holds a client at this point, so the listener has to go with c and not with the last
    // client.
    run("del c");
    EXPECT_FALSE(dispatcher->hasEventListener("record_scheme_change"));
    // A change of scheme after c is gone must not call back into it. TearDown() returns the scheme
    // to 0.
    run("Client().SetRecordScheme(1)");
}

}  // namespace
}  // namespace engine::net::testing
