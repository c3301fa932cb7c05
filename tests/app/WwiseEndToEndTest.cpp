// C_wwise in the running program on the recording sound-engine layer (ZQ_SOUND_ENGINE=record):
// the start-up order, flags and settings, failures at each layer and their retry, debug mode's
// lines, parse failures, callbacks from the layer's thread and the nearest-point parse rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/GameRoot.h"
#include "tests/audio/SoundFixtures.h"

namespace apptest {
namespace {

// Writes a game around the script, runs it with the recording layer chosen through the
// environment, and returns the result whose engine log calls() reads. The script gets event(),
// C_wwise and threading, but not outcome(). It must define Start and a Loop that returns 1 at some
// point, or the run ends by its time limit.
RunResult runRecorded(GameRoot& root, const std::string& script, const std::string& results = "") {
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + "import C_wwise, threading\n" + script);
    std::map<std::string, std::string> environment = {{"ZQ_SOUND_ENGINE", "record"}};
    // A value such as "MemoryMgr::Init=2" makes that layer call answer 2. With no results given
    // the variable is left unset instead of being passed empty.
    if (!results.empty()) environment["ZQ_SOUND_ENGINE_RESULTS"] = results;
    return root.run(environment);
}

// The recorded calls, without the "AK: " prefix.
std::vector<std::string> calls(const std::string& log) {
    std::vector<std::string> out;
    // The 4 is the length of "AK: ", so whatever the log puts before the mark is cut off with it.
    // The find cannot miss, since the lines were picked for containing the mark.
    for (const std::string& line : linesContaining(log, "AK: ")) out.push_back(line.substr(line.find("AK: ") + 4));
    return out;
}

// The settings are made before the first GetInstance(), because they are held back and used by the
// start that follows. The script mixes good values with a non-string key, an unknown key and a
// value of the wrong type, to show that these are passed over without spoiling the rest.
TEST(WwiseEndToEnd, StartUpRunsTheFiveLayersInOrderWithPendingSettingsAndTheForcedDeviceValues) {
    GameRoot root;
    const RunResult result = runRecorded(root, R"(
def Start():
    C_wwise.SoundEngine_SetMemConfig({'maxNumPools': 80, 3: 'skipped', 'unknown': 1, 'debugFlags': 'bad'})
    C_wwise.SoundEngine_SetStreamMgrConfig(4096)
    C_wwise.SoundEngine_SetDeviceConfig({'IOMemoryAlignment': 8, 'granularity': 1, 'useStreamCache': 0,
                                         'maxConcurrentIO': 5, 'poolAttributes': 1})
    C_wwise.SoundEngine_SetInitConfig({'continuousPlaybackLookAhead': 1, 'defaultPoolRatioThreshold': 1.0,
                                       'useSoundBankMgrThread': 1, 'useLEngineThread': 0, 'maxNumPaths': 77})
    C_wwise.SoundEngine_SetPlatformInitConfig({'numRefillsInVoice': 9})
    event('max pools before:%d' % C_wwise.SoundEngine_SetMaxPoolNum(60))
    engine = C_wwise.CWwiseEngine.GetInstance()
    event('same:%s' % (engine is C_wwise.CWwiseEngine.GetInstance()))
    event('version:%s' % engine.GetVersion())
    event('base path:%d add:%d bank:%d' % (engine.SetBasePath('banks/'), engine.AddBasePath('x'), engine.SetBankPath('y')))
    event('language:%d' % engine.SetCurrentLanguage('English(US)'))
    event('session:%d other:%d resume:%d %d' % (C_wwise.CWwiseEngine.SetAudioSessionCategoryOption(1, 2),
          C_wwise.CWwiseEngine.IsOtherAudioPlaying(), C_wwise.CWwiseEngine.ResumeOtherAudio(),
          C_wwise.CWwiseEngine.ResumeWwise()))
    event('bad base path:%d' % engine.SetBasePath(5))
def Loop(time):
    return 1
)");
    ASSERT_FALSE(result.timedOut) << result.output;
    // 4294967295 is -1 seen as an unsigned 32-bit number, the answer for a failure. SetMaxPoolNum
    // answers the value before the call, which is 50 although 80 is already pending from
    // SetMemConfig.
    EXPECT_EQ(root.events(), (std::vector<std::string>{"max pools before:50", "same:True", "version:2017.2.3",
                                                        "base path:1 add:4294967295 bank:4294967295", "language:1",
                                                        "session:1 other:0 resume:0 0", "bad base path:4294967295"}))
        << result.output;
    const std::vector<std::string> recorded = calls(result.engineLog);
    // The checks below index up to recorded[6], so fewer than seven calls must end the test here.
    ASSERT_GE(recorded.size(), 7u) << result.engineLog;
    // The 80 from SetMemConfig wins over the 60 given to SetMaxPoolNum, and 'bad' leaves
    // debugFlags at 0.
    EXPECT_EQ(recorded[0], "MemoryMgr::Init(maxNumPools=80,debugFlags=0) -> 1");
    EXPECT_EQ(recorded[1], "StreamMgr::Create(memorySize=4096) -> 1");
    // Some values of the script are replaced: alignment 8 becomes 4096, granularity 1 becomes
    // 524288 and useStreamCache 0 becomes 1. maxConcurrentIO=5 and poolAttributes=1 pass through
    // as given.
    EXPECT_EQ(recorded[2],
              "LowLevelIO::Init(IOMemorySize=2097152,IOMemoryAlignment=4096,poolAttributes=1,granularity=524288,"
              "schedulerTypeFlags=1,targetAutoStmBufferLength=380,maxConcurrentIO=5,useStreamCache=1,asyncOpen=0) -> 1");
    // One call carries two dictionaries: numRefillsInVoice=9 comes from SetPlatformInitConfig, the
    // other changed values from SetInitConfig.
    EXPECT_EQ(recorded[3],
              "SoundEngine::Init(maxNumPaths=77,defaultPoolSize=16777216,defaultPoolRatioThreshold=1,"
              "commandQueueSize=262144,enableGameSyncPreparation=0,continuousPlaybackLookAhead=1,"
              "numSamplesPerFrame=1024,monitorPoolSize=262144,monitorQueuePoolSize=65536,maxHardwareTimeoutMs=1000,"
              "useSoundBankMgrThread=1,useLEngineThread=0,lEngineDefaultPoolRatioThreshold=1,"
              "lEngineDefaultPoolSize=16777216,numRefillsInVoice=9,window=set) -> 1");
    EXPECT_EQ(recorded[4], "MusicEngine::Init(streamingLookAheadRatio=1) -> 1");
    // The path and the language follow the five layers directly. Nothing is recorded between them,
    // so AddBasePath and SetBankPath, which answered -1, did not reach the recorded layer.
    EXPECT_EQ(recorded[5], "LowLevelIO::SetBasePath(banks/) -> 1");
    EXPECT_EQ(recorded[6], "StreamMgr::SetCurrentLanguage(English(US)) -> 1");
    // These lines are the engine's own and have no "AK: " mark, so they are looked up in the whole
    // log, not in recorded.
    EXPECT_FALSE(linesContaining(result.engineLog, "WwiseEngine::init,ambient1100, xcode7 2017.7.27.15:26").empty());
    EXPECT_FALSE(linesContaining(result.engineLog, "WwiseEngine::initWwise 2017.9.7.15.13").empty());
    EXPECT_FALSE(linesContaining(result.engineLog, "WwiseEngine::resumeOtherAudio").empty());
    EXPECT_FALSE(linesContaining(result.engineLog, "WwiseEngine_SetBasePath").empty());
    // At the end the started layers stop in reverse.
    const std::vector<std::string> tail(recorded.end() - 5, recorded.end());
    // Music engine, sound engine, low-level I/O, stream manager, memory manager: each layer is
    // stopped before the ones it was started on top of. The calls have to be the very last ones
    // recorded.
    EXPECT_EQ(tail, (std::vector<std::string>{"MusicEngine::Term() -> 1", "SoundEngine::Term() -> 1",
                                               "LowLevelIO::Term() -> 1", "StreamMgr::Destroy() -> 1",
                                               "MemoryMgr::Term() -> 1"}));
}

// Runs the game once per layer with that layer's start made to fail. The injected result holds for
// the whole run, so each retry fails at the same place, and the log holds a series of equal
// attempts that can be checked by position.
TEST(WwiseEndToEnd, AFailureAtEachLayerStopsTheStartedOnesAndTheNextFrameRetriesWithDefaults) {
    struct Case {
        const char* injected;
        const char* error;
        // The stop calls expected after the failure, last started first. Its size is also the
        // index of the failing layer, which the position arithmetic below depends on.
        std::vector<std::string> stopped;
    };
    // StreamMgr::Create is the odd one: it fails with 0 and its message has no AKRESULT number.
    // When the memory manager itself fails, nothing has been started, so nothing may be stopped.
    const Case cases[] = {
        {"MemoryMgr::Init=2", "AK::MemoryMgr::Init() returned AKRESULT 2", {}},
        {"StreamMgr::Create=0", "AK::StreamMgr::Create() failed", {"MemoryMgr::Term() -> 1"}},
        {"LowLevelIO::Init=7", "m_lowLevelIO.Init() returned AKRESULT 7",
         {"StreamMgr::Destroy() -> 1", "MemoryMgr::Term() -> 1"}},
        {"SoundEngine::Init=2", "AK::SoundEngine::Init() returned AKRESULT 2",
         {"LowLevelIO::Term() -> 1", "StreamMgr::Destroy() -> 1", "MemoryMgr::Term() -> 1"}},
        {"MusicEngine::Init=3", "AK::MusicEngine::Init() returned AKRESULT 3",
         {"SoundEngine::Term() -> 1", "LowLevelIO::Term() -> 1", "StreamMgr::Destroy() -> 1", "MemoryMgr::Term() -> 1"}},
    };
    for (const Case& c : cases) {
        // A new root for each case keeps the events and the log of one failure out of the next.
        GameRoot root;
        const RunResult result = runRecorded(root, R"(
frames = 0
def Start():
    C_wwise.SoundEngine_SetMemConfig({'maxNumPools': 80})
    engine = C_wwise.CWwiseEngine.GetInstance()
    event('init bank:%d' % engine.SetInitBnk('Init.bnk'))
def Loop(time):
    global frames
    frames += 1
    return 1 if frames >= 3 else 0
)", c.injected);
        ASSERT_FALSE(result.timedOut) << result.output;
        // The failed start does not raise an exception in the script: SetInitBnk answers -1 as an
        // unsigned number and the game goes on to its frames.
        EXPECT_EQ(root.events(), std::vector<std::string>{"init bank:4294967295"}) << c.injected;
        const std::vector<std::string> errors = linesContaining(result.engineLog, "WwiseEngine::init error=[");
        ASSERT_GE(errors.size(), 3u) << c.injected << result.engineLog;  // the start and a retry per frame
        // The closing "]," is part of the search, so a message with more text after the expected
        // error does not match.
        EXPECT_NE(errors[0].find(std::string("WwiseEngine::init error=[") + c.error + "],"), std::string::npos)
            << errors[0];
        const std::vector<std::string> recorded = calls(result.engineLog);
        // The first attempt: the layers up to the failing one, then exactly the started ones stopped.
        const std::size_t failing = c.stopped.size();
        // The largest index used below is 2 * failing + 1, so the list must be longer than that.
        ASSERT_GT(recorded.size(), 2 * failing + 1) << c.injected;
        // With LowLevelIO failing, failing is 2: calls 0 and 1 start two layers, call 2 fails,
        // calls 3 and 4 are the two stops, and call 5 begins the retry. The range is therefore 3
        // up to, but not including, 5. The casts give the signed offsets that iterators take.
        const std::vector<std::string> stopped(recorded.begin() + static_cast<long>(failing) + 1,
                                               recorded.begin() + static_cast<long>(2 * failing) + 1);
        EXPECT_EQ(stopped, c.stopped) << c.injected;
        // The pending settings went with the first attempt; the retry uses the defaults.
        EXPECT_EQ(recorded[0], "MemoryMgr::Init(maxNumPools=80,debugFlags=0) -> " +
                                   std::string(failing == 0 ? "2" : "1"));
        // rfind with position 0 can match just at the start, so 0 means that the call begins with
        // this text. The 50 is the default, no longer the 80 that the script set.
        EXPECT_EQ(recorded[2 * failing + 1].rfind("MemoryMgr::Init(maxNumPools=50,", 0), 0u) << recorded[2 * failing + 1];
    }
}

// Start makes the calls whose answers come at once and then the asynchronous ones; the callbacks
// gather lines in received, and Loop writes them as events when four have arrived. They are sorted
// first because their order of arrival is not fixed. Each of the bank and event lines also records
// whether it ran on the main thread. A lost callback ends the run after 600 frames and shows as a
// missing line.
TEST(WwiseEndToEnd, CallsLogInDebugModeParseFailuresAnswerMinusOneAndCallbacksArriveOnTheGameThread) {
    GameRoot root;
    const RunResult result = runRecorded(root, R"(
W = C_wwise
received = []
class Target:
    def Bank(self, bank, result):
        received.append('bank %d %d %s' % (bank == W.SoundEngine_GetIDFromString('async.bnk'), result,
                        threading.current_thread() is threading.main_thread()))
    def Prepared(self, events, result):
        received.append('prepared %s %d' % (events, result))
    def Event(self, object, kind):
        received.append('event %d %d %s' % (object, kind, threading.current_thread() is threading.main_thread()))
target = Target()
frames = 0
def Start():
    event('debug before:%d' % W.SoundEngine_SetDebugMode(1))
    event('debug again:%d' % W.SoundEngine_SetDebugMode(1))
    engine = W.CWwiseEngine.GetInstance()
    init = engine.SetInitBnk('Init.bnk')
    event('init bank is its id:%s' % (init == W.SoundEngine_GetIDFromString('INIT.BNK')))
    event('loaded twice:%s' % (W.SoundEngine_LoadBank('Init.bnk') == init))
    event('register:%d %d' % (W.SoundEngine_RegisterGameObj(7, 'hero'), W.SoundEngine_RegisterGameObj(7, 'hero')))
    event('unregister unknown:%d' % W.SoundEngine_UnregisterGameObj(8))
    event('post to unknown:%s' % (W.SoundEngine_PostEvent(11, 99) > 0))
    event('post to all-ones:%s' % (W.SoundEngine_PostEvent(12, 0xFFFFFFFF, type=5) > 0))
    event('stop all:%d stop id:%d cancel:%d' % (W.SoundEngine_StopAll(7), W.SoundEngine_StopPlayingID(3, 100),
          W.SoundEngine_CancelEventCallback(3)))
    event('positions:%d' % W.SoundEngine_SetMultiplePositions(7, [float(i) for i in range(20)]))
    event('bad positions:%d' % W.SoundEngine_SetMultiplePositions(7, [1.0, 'x']))
    event('listeners:%d bad:%d' % (W.SoundEngine_SetListeners(7, [1, 2]), W.SoundEngine_SetDefaultListeners(['a'])))
    event('spatial:%d' % W.SoundEngine_SetListenerSpatialization(1, 1, 3, offset=[0.5, 'x', -1.0]))
    event('aux empty:%d aux:%d' % (W.SoundEngine_SetGameObjectAuxSendValues(7, {}),
          W.SoundEngine_SetGameObjectAuxSendValues(7, {5: 0.5, 'x': 1.0})))
    event('active:%s' % W.SoundEngine_SetActiveListeners(1, 2))
    event('prepare empty:%d' % W.SoundEngine_PrepareEvent(0, []))
    W.SoundEngine_LoadBankAsync('async.bnk', target.Bank)
    W.SoundEngine_PrepareEventAsync(0, [4, 5], target.Prepared)
    W.SoundEngine_PostEvent(21, 7, callback=target.Event, type=9)
    bad = [('SoundEngine_LoadBank', (1,)), ('SoundEngine_LoadBankAsync', (1,)), ('SoundEngine_PrepareBank', ('a',)),
           ('SoundEngine_UnloadBank', ('a',)), ('SoundEngine_PrepareEvent', ('a', [])),
           ('SoundEngine_RegisterGameObj', ('a',)), ('SoundEngine_SetPosition', (1, 2.0)),
           ('SoundEngine_PostEvent', ('a', 1)), ('SoundEngine_SetRTPCValue', (1,)), ('SoundEngine_SetSwitch', (1, 2)),
           ('SoundEngine_SetState', ('a', 'b')), ('SoundEngine_Suspend', ('a',)), ('SoundEngine_StopAll', ('a',)),
           ('SoundEngine_SetDebugMode', ('a',)), ('SoundEngine_SetMaxPoolNum', ('a',)),
           ('SoundEngine_SetStreamMgrConfig', ('a',)), ('SoundEngine_SetMemConfig', ())]
    event('bad args:%s' % sorted(set(getattr(W, name)(*args) for name, args in bad)))
# The four callbacks come from the sound engine's own thread: the run waits for them, not for a
# count of frames (the frame bound only ends a run that lost one).
def Loop(time):
    global frames
    frames += 1
    if len(received) < 4 and frames < 600:
        return 0
    for line in sorted(received):
        event(line)
    return 1
)");
    ASSERT_FALSE(result.timedOut) << result.output;
    // SetDebugMode answers the mode before the call, hence 0 and then 1. Bank ids ignore case, and
    // loading a bank again gives the same id. Registering twice, unregistering an unknown object
    // and posting to one still succeed; they are just logged. The event posted with type=9 calls
    // back twice, for kinds 1 and 8, which add up to 9. The bad calls are gathered in a set, so
    // the single value in "bad args" means that they agree on -1.
    EXPECT_EQ(root.events(),
              (std::vector<std::string>{"debug before:0", "debug again:1", "init bank is its id:True", "loaded twice:True",
                                        "register:1 1", "unregister unknown:1", "post to unknown:True",
                                        "post to all-ones:True", "stop all:1 stop id:1 cancel:1", "positions:1",
                                        "bad positions:4294967295", "listeners:1 bad:0", "spatial:1",
                                        "aux empty:4294967295 aux:1", "active:None", "prepare empty:4294967295",
                                        "bad args:[4294967295]", "bank 1 1 True", "event 7 1 True", "event 7 8 True",
                                        "prepared [4, 5] 1"}))
        << result.output << result.engineLog;
    const std::string& log = result.engineLog;
    // The recorded arguments show how lists are read: in the offset [0.5, 'x', -1.0] the string is
    // dropped and -1.0 moves up into its place, and the aux entry with the key 'x' is left out, so
    // that [5:0.5] remains. The object id 0xFFFFFFFF reaches the layer widened to 64 bits of ones,
    // 18446744073709551615. StopPlayingID gets a third argument, 4, that the script did not pass.
    for (const char* line :
         {"WWISELOG: LoadBank Start:Init.bnk", "WWISEWARNING: LoadBank:Init.bnk,69,", "WWISEERROR_RG: goid=7 exist!",
          "WWISEERROR: RegisterGameObj Trace:Recent Traceback:", "WWISEERROR_UR:  goid=8 not exist!",
          "WWISEERROR: PostEvent goid=99, not exist!", "WWISELOG: RegisterGameObj:1,7,hero",
          "SetActiveListeners invalid in Wwise_2017", "CSoundEngine_SetMultiplePositions Parse",
          "AK: SoundEngine::PostEvent(12,18446744073709551615,0,none,0,0)", "AK: SoundEngine::SetMultiplePositions(7,2,",
          "AK: SoundEngine::SetListenerSpatialization(1,1,type=1 mask=3 channels=2,[0.50 -1.0 0.00",
          "AK: SoundEngine::SetGameObjectAuxSendValues(7,[5:0.5])", "AK: SoundEngine::StopPlayingID(3,100,4)",
          "AK: SoundEngine::PostEvent(21,7,9,callback,0,0)", "CSoundEngine_LoadBankAysnc", "CSoundEngine_PrepareEvent",
          "CSoundEngine_SetPosition", "CSoundEngine_PostEvent", "CSoundEngine_SetMemConfig", "WWISELOG: StopAll:7",
          "WwiseEngine::getDefaultSettings 1=", "WwiseEngine::initWwise 8="})
        EXPECT_FALSE(linesContaining(log, line).empty()) << line << "\n" << log;
    // Object 99 is warned about because it was never registered. The id of all ones was not
    // registered either, but it must not cause that warning.
    EXPECT_TRUE(linesContaining(log, "PostEvent goid=4294967295").empty());
}

// The square lies flat at y = 0 from 0 to 2, so a point above it drops straight down and a point
// beside it lands on the nearest edge, (2, 0, 1). The other calls use broken lists, which are read
// in groups of three floats.
TEST(WwiseEndToEnd, NearestPointParsesItsListsAsGiven) {
    GameRoot root;
    const RunResult result = runRecorded(root, R"(
def show(value):
    return 'None' if value is None else '(%g, %g, %g)' % value
def Start():
    N = C_wwise.SoundEngine_GetNearestPoint
    square = [0, 0, 0, 2, 0, 0, 2, 0, 2, 0, 0, 2]
    event('above:' + show(N(square, [1, 5, 1])))
    event('beside:' + show(N(square, [3.0, 1.0, 1.0])))
    event('seven floats:' + show(N([0, 0, 0, 4, 0, 0, 9], [1, 3, 0])))
    event('string group skipped:' + show(N([0, 0, 0, 'x', 1, 1, 4, 0, 0], [2, 2, 0])))
    event('short target:' + show(N([1, 1, 1, 3, 1, 1], [9, 9])))
    event('bad target:' + show(N(square, [1, 'y', 1])))
    event('no points:' + show(N([1, 2], [0, 0, 0])))
def Loop(time):
    return 1
)");
    ASSERT_FALSE(result.timedOut) << result.output;
    // Of seven floats the last is left over, so the points are (0, 0, 0) and (4, 0, 0). A group
    // with a string in it is skipped and the groups after it still count. The target [9, 9] is not
    // read as (9, 9, 0), which would give the far end (3, 1, 1). A string in the target, or too
    // few floats for one point, gives None.
    EXPECT_EQ(root.events(), (std::vector<std::string>{"above:(1, 0, 1)", "beside:(2, 0, 1)", "seven floats:(1, 0, 0)",
                                                        "string group skipped:(2, 0, 0)", "short target:(1, 1, 1)",
                                                        "bad target:None", "no points:None"}))
        << result.output;
    // Seven calls may leave just two of these lines, as many as there are None answers; a line for
    // each skipped group or short target would break the count.
    EXPECT_EQ(linesContaining(result.engineLog, "CSoundEngine_GetNearestPoint").size(), 2u) << result.engineLog;
}

// This test leaves ZQ_SOUND_ENGINE unset, so it writes its scripts itself instead of using
// runRecorded, which would select the recording layer. The same game runs twice, with an OpenAL
// configuration that offers a device and with one that does not.
TEST(WwiseEndToEnd, TheOutputLayerStartsOnAnOpenAlDeviceAndFailsItsSoundEngineWithoutOne) {
    for (const bool withDevice : {true, false}) {
        GameRoot root;
        // The OpenAL configuration and the mixed output are files in this folder, so it has to
        // stay in scope until the program has ended.
        audiotest::TempFolder folder;
        const std::string config = audiotest::writeOpenAlConfig(folder.path(), folder.file("mixed.wav"), withDevice);
        root.writeScript("init.py", "");
        root.writeScript("main.py", std::string("import init\n") + kEventHelper + R"(
import C_wwise
frames = 0
def Start():
    engine = C_wwise.CWwiseEngine.GetInstance()
    engine.RenderAudio()
    event('bank:%s' % (engine.SetInitBnk('Init.bnk') == C_wwise.SoundEngine_GetIDFromString('init.bnk')))
    event('posted:%s' % (C_wwise.SoundEngine_PostEvent(3, 1) > 0))
def Loop(time):
    global frames
    frames += 1
    return 1 if frames >= 2 else 0
)");
        const RunResult result = root.run({{"ALSOFT_CONF", config}});
        ASSERT_FALSE(result.timedOut) << result.output;
        const std::vector<std::string> errors = linesContaining(result.engineLog, "WwiseEngine::init error=");
        if (withDevice) {
            EXPECT_EQ(root.events(), (std::vector<std::string>{"bank:True", "posted:True"})) << result.output;
            EXPECT_TRUE(errors.empty()) << result.engineLog;
        } else {
            // Without a device the script still runs to its end: the bank id does not match and
            // the post gives no positive id, but neither call raises.
            EXPECT_EQ(root.events(), (std::vector<std::string>{"bank:False", "posted:False"})) << result.output;
            // Checked with ASSERT because the next line reads errors[0].
            ASSERT_FALSE(errors.empty()) << result.engineLog;
            // The missing device shows up in the fourth layer, with the same message that the
            // injected SoundEngine::Init=2 gives on the recording layer.
            EXPECT_NE(errors[0].find("error=[AK::SoundEngine::Init() returned AKRESULT 2]"), std::string::npos);
        }
        EXPECT_TRUE(linesContaining(result.engineLog, "AK: ").empty()) << "the output layer records nothing";
    }
}

}  // namespace
}  // namespace apptest
