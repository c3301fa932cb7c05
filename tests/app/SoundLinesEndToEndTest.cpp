// What the running program prints about sound: a sound file a script names that is not there is
// one error line naming the file and the script line (the answers stay); without a sound device
// only the engine's own line is printed unless ALSOFT_LOGLEVEL asks for the library's; the voice
// engine's progress goes to the log file only, a failed StartPlay or StartRecord is an error
// line with the script line, HasMicroPhone answers whether a capture device opens, and a kept
// engine wrapper ends silently.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/audio/SoundFixtures.h"

namespace apptest {
namespace {

// An OpenAL configuration: the wave writer as the device, or ALSA on a device that is not there.
std::string writeConfig(const GameRoot& root, bool waveDevice) {
    // The file goes into the game's own root, and the caller has to pass its path on in
    // ALSOFT_CONF for it to take effect.
    const std::string path = root.path() + "/alsoft.conf";
    if (waveDevice) {
        // The wave driver mixes into a file, so playback has a working device on a machine without
        // sound hardware. It offers no capture, so recording fails in this case too.
        std::ofstream(path) << "[general]\ndrivers = wave\n[wave]\nfile = " << root.path() << "/mixed.wav\n";
    } else {
        // Only alsa is listed, so OpenAL cannot fall back to another driver that might open. Both
        // playback and capture name the absent device, which keeps the failure the same on every
        // machine.
        std::ofstream(path) << "[general]\ndrivers = alsa\n[alsa]\ndevice = zq_no_such_device\n"
                            << "capture = zq_no_such_device\n";
    }
    return path;
}

// One game folder with its script and the means to run it and to predict its error lines. root
// stays declared before main, because main's initializer reads root.path() and members are
// initialized in declaration order.
struct SoundGame {
    GameRoot root;
    std::string script;
    // The spelling with bin/.. is kept because stackOf compares the traceback's path as plain
    // text; a normalized path would not match.
    std::string main = root.path() + "/bin/../Data/main.py";

    // script holds the whole of main.py, helper lines included, so the line numbers found in it
    // are those Python reports. A body written without this prefix would shift every expected
    // line.
    explicit SoundGame(const std::string& body) : script(std::string("import init\n") + kEventHelper + body) {
        root.writeScript("init.py", "");
        root.writeScript("main.py", script);
        // Without this the checks on stderrText could not tell error lines from ordinary output.
        root.separateStreams();
    }
    // The environment is taken by value, so adding ALSOFT_CONF leaves the caller's table of cases
    // unchanged.
    RunResult run(bool waveDevice, std::map<std::string, std::string> environment = {}) {
        environment["ALSOFT_CONF"] = writeConfig(root, waveDevice);
        const RunResult result = root.run(environment);
        EXPECT_FALSE(result.timedOut) << result.stdoutText << result.stderrText;
        EXPECT_EQ(result.exitCode, 0) << result.stdoutText << result.stderrText;
        return result;
    }
    // Builds the text for a stack of a single frame, so the call must stand directly in the named
    // function. The traceback echoes the whole source line, so statement has to be that full line
    // without its indentation; the call alone would not match when it is wrapped in event(...).
    std::string stackOf(const std::string& statement, const char* function) const {
        return "py stack:\n: Recent Traceback:  File \"" + main + "\", line " +
               std::to_string(scriptLineOf(script, statement)) + ", in " + function + "\n    " + statement + "\n";
    }
};

TEST(SoundLinesEndToEnd, ASoundFileThatIsNotThereIsOneLineWithTheScriptLineAndTheAnswersStay) {
    const std::string body = R"(
import C_audio
engine = C_audio.CAudioEngine.GetInstance()
def Start():
    pass
def Loop(seconds):
    engine.PlayBackgroundMusic('tone.wav', True)
    engine.PlayBackgroundMusic('no_such_song.wav', True)
    event('music playing %d' % engine.IsBackgroundMusicPlaying())
    event('effect %d' % engine.PlayEffect('no_such.wav'))
    return 1
)";
    // The music started from tone.wav must survive the failed request after it, hence 1 with a
    // device. The effect answers are 2^32 - 4 and 2^32 - 1, the unsigned 32-bit forms of -4 and
    // -1, so a script sees a large positive number and not a negative one.
    const struct {
        bool device;
        std::vector<std::string> events;
    } cases[] = {
        {true, {"music playing 1", "effect 4294967292"}},
        {false, {"music playing 0", "effect 4294967295"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device ? "with a device" : "without a device");
        SoundGame game(body);
        // The tone exists in both cases, so the two absent names are the only ones that may be
        // reported.
        audiotest::makeTone(game.root.path() + "/Resources/tone.wav", 0.5, 8000, 1, "-b 16");
        const RunResult result = game.run(c.device);
        EXPECT_EQ(game.root.events(), c.events) << result.stderrText;
        // The same two lines are expected with and without a device: the missing file is reported
        // either way.
        const std::string expected[] = {
            "ERROR: PlayBackgroundMusic: found no sound file 'no_such_song.wav', expected a file of Resources/ or of "
            "a loaded pack, " + game.stackOf("engine.PlayBackgroundMusic('no_such_song.wav', True)", "Loop"),
            "ERROR: PlayEffect: found no sound file 'no_such.wav', expected a file of Resources/ or of a loaded pack, " +
                game.stackOf("event('effect %d' % engine.PlayEffect('no_such.wav'))", "Loop"),
        };
        for (const std::string& line : expected) EXPECT_EQ(occurrencesOf(result.stderrText, line), 1u) << line << result.stderrText;
        // The loop above finds each full text once; this total also rules out a line for tone.wav
        // or a differently worded repeat.
        EXPECT_EQ(linesContaining(result.stderrText, "found no sound file").size(), 2u) << result.stderrText;
    }
}

TEST(SoundLinesEndToEnd, WithoutASoundDeviceOnlyTheEnginesLineShowsUnlessTheLibrarysLevelAsks) {
    // The script makes no sound call, so whatever is printed comes from the engine's own start and
    // end.
    const std::string body = R"(
def Start():
    pass
def Loop(seconds):
    return 1
)";
    const struct {
        std::map<std::string, std::string> environment;
        bool libraryLines;
    } cases[] = {{{}, false}, {{{"ALSOFT_LOGLEVEL", "1"}}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.libraryLines ? "ALSOFT_LOGLEVEL=1" : "no setting");
        SoundGame game(body);
        const RunResult result = game.run(false, c.environment);
        const std::string both = result.stdoutText + result.stderrText;
        // Comparing the whole list pins both the exact wording and that the line comes once over
        // the two streams.
        EXPECT_EQ(linesContaining(both, "alcOpenDevice failed"),
                  std::vector<std::string>{"scheduler:SimpleAudioEngine::InitOpenAL alcOpenDevice failed,40964"})
            << both;
        const std::vector<std::string> alsa = linesContaining(result.stderrText, "ALSA lib ");
        const std::vector<std::string> openal = linesContaining(result.stderrText, "AL lib: (EE)");
        if (c.libraryLines) {
            // The text carries a source position inside the ALSA library, so a different build of
            // that library can change this expectation without any change in the engine.
            EXPECT_EQ(alsa, std::vector<std::string>{"ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM zq_no_such_device"});
            EXPECT_EQ(openal, std::vector<std::string>{"AL lib: (EE) ALCplaybackAlsa_open: Could not open playback device "
                                                       "'zq_no_such_device': No such file or directory"});
        } else {
            EXPECT_EQ(alsa, std::vector<std::string>{}) << result.stderrText;
            EXPECT_EQ(openal, std::vector<std::string>{}) << result.stderrText;
        }
    }
}

// A voice message made from PCM and played with a device (the wave writer, which has no capture),
// then played and recorded without one; the engine is kept in a module global to the end.
const char* const kVoiceGame = R"(
import array, math, os, C_speech, C_sys
SPEECH = C_speech.CSpeechEngine.GetInstance()
PCM = os.path.abspath('voice.pcm')
AMR = os.path.abspath('voice.amr')
samples = array.array('h', (int(8000 * math.sin(i * 0.3)) for i in range(8000)))
with open(PCM, 'wb') as f:
    f.write(samples.tobytes())
state = {'started': None}
def Start():
    event('pcm to amr %d' % SPEECH.ChangePcm2Amr(PCM, AMR))
    event('microphone %d, record devices %d' % (SPEECH.HasMicroPhone(), C_sys.GetRecordDevNum()))
    event('missing %d' % SPEECH.StartPlay('no_such.amr'))
    event('record %d' % SPEECH.StartRecord('said.amr'))
    state['started'] = SPEECH.StartPlay(AMR)
    event('play %d' % state['started'])
def Loop(seconds):
    if state['started'] and SPEECH.GetSpeechStatus() == 4 and seconds < 20:
        return 0
    event('status %d' % SPEECH.GetSpeechStatus())
    return 1
)";

TEST(SoundLinesEndToEnd, TheVoiceEnginesProgressGoesToTheLogAndAFailedCallToTheErrorOutputWithTheScriptLine) {
    // These fragments must stay off both streams. The equals signs matter: the expected errors
    // contain 'startPlay error=' and 'platform_startPlay error=', which 'startPlay=' and
    // 'platform_startPlay=' do not match.
    const char* const progress[] = {"startPlay=", "platform_startPlay=", "onPlayCallback", "startRecord 7.03",
                                    "Code compiled with VAD option", "Frame structure AMR MIME", "initRecord",
                                    "SimpleAudioEngine::preloadEffectDirectlySpeech 1.1", "dec="};
    // The script's 8000 samples at 160 per AMR frame give 50 frames, and a 6-byte header plus 50
    // frames of 32 bytes gives 1606 bytes. Without a device StartPlay answers 0, so Loop asks for
    // the status at once and does not wait for playback to finish.
    const struct {
        bool device;
        std::vector<std::string> events;
        std::vector<std::string> inTheLog;
    } cases[] = {
        {true,
         {"pcm to amr 0", "microphone 0, record devices 0", "missing 0", "record 0", "play 1", "status 6"},
         {"startPlay=voice.amr", "Code compiled with VAD option: VAD1",
          "Frame structure AMR MIME file storage format: 50 frames, 1606 bytes.", "onPlayCallback play file=voice.amr",
          "dec="}},
        {false,
         {"pcm to amr 0", "microphone 0, record devices 0", "missing 0", "record 0", "play 0", "status 0"},
         {"startPlay=voice.amr", "initRecord waveInOpen error=2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device ? "with a device" : "without a device");
        SoundGame game(kVoiceGame);
        const RunResult result = game.run(c.device);
        EXPECT_EQ(game.root.events(), c.events) << result.stdoutText << result.stderrText;
        for (const char* line : progress) {
            EXPECT_EQ(linesContaining(result.stdoutText + result.stderrText, line), std::vector<std::string>{})
                << line;
        }
        // The log is searched for fragments that must occur at least once; repeats are allowed.
        for (const std::string& line : c.inTheLog) EXPECT_FALSE(linesContaining(result.engineLog, line).empty()) << line;
        // The name appears as the script passed it, relative, while playFailed below has the full
        // path because the script made AMR absolute from the bin folder.
        const std::string missing = "startPlay error=[can not access file]: no_such.amr, " +
                                    game.stackOf("event('missing %d' % SPEECH.StartPlay('no_such.amr'))", "Start");
        EXPECT_EQ(occurrencesOf(result.stderrText, missing), 1u) << missing << result.stderrText;
        // Expected in both cases, since neither configuration offers a capture device.
        const std::string recordFailed = "startRecord platform_startRecord 0 error=-2: said.amr, " +
                                         game.stackOf("event('record %d' % SPEECH.StartRecord('said.amr'))", "Start");
        EXPECT_EQ(occurrencesOf(result.stderrText, recordFailed), 1u) << recordFailed << result.stderrText;
        const std::string playFailed = "startPlay platform_startPlay error=-10001: " + game.root.path() +
                                       "/bin/voice.amr, " + game.stackOf("state['started'] = SPEECH.StartPlay(AMR)", "Start");
        // With a device the same text must be absent, so one string checks both the failure and
        // the success.
        EXPECT_EQ(occurrencesOf(result.stderrText, playFailed), c.device ? 0u : 1u) << result.stderrText;
        EXPECT_EQ(linesContaining(result.stderrText, "CWave::Play source null"), std::vector<std::string>{});
        // SPEECH is still referenced when the program ends, so this covers the release of the
        // wrapper at the very end of the run.
        EXPECT_EQ(linesContaining(result.stderrText, "tp_dealloc()"), std::vector<std::string>{}) << result.stderrText;
    }
}

}  // namespace
}  // namespace apptest
