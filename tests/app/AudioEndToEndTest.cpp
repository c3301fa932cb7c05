// C_audio in the running program, mixed by openal-soft into a wave file that the scripts read
// back: every effect kind sounds, the effect controls act on what is heard, the music finishes
// into a weakly held bound method on the game thread, and without a device nothing plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/GameRoot.h"
#include "tests/audio/SoundFixtures.h"

namespace apptest {
namespace {

// Steps are a generator yielding seconds to wait; peak(pos) is the loudest sample mixed since
// the output position pos.
const char* const kAudioHelper = R"(
import array, os, threading, C_audio
OUT = os.environ['ZQ_TEST_MIXED']
def data_offset():
    with open(OUT, 'rb') as f:
        head = f.read(256)
    return head.find(b'data') + 8
def position():
    size = os.path.getsize(OUT)
    start = data_offset()
    size = max(size, start)
    return size - (size - start) % 4
def peak(pos):
    with open(OUT, 'rb') as f:
        f.seek(pos)
        data = f.read()
    samples = array.array('h')
    samples.frombytes(data[:len(data) // 2 * 2])
    return max((abs(s) for s in samples), default=0)
def loud(pos):
    return 'loud' if peak(pos) > 3000 else 'quiet:%d' % peak(pos)
_steps = None
_until = 0.0
def Loop(time):
    global _until
    if time < _until:
        return 0
    try:
        _until = time + next(_steps)
    except StopIteration:
        return 1
    return 0
def Start():
    global _steps
    _steps = steps()
)";

// One run's surroundings: a game folder for scripts and sounds, and a temporary folder that
// receives the mix. The members are initialised in the order they are declared, and mixed is built
// from folder, so it has to stay below it.
struct AudioRoot {
    GameRoot root;
    audiotest::TempFolder folder;
    std::string mixed = folder.file("mixed.wav");

    std::string resource(const std::string& name) const { return root.path() + "/Resources/" + name; }
    // Writes main.py as the event helper, the audio helper and then the caller's steps. The
    // helper's Start looks steps() up only when it is called, so a definition further down the
    // file is found. The environment is taken by value because two entries are added to it; they
    // replace a caller's entries of the same names.
    RunResult run(const std::string& steps, std::map<std::string, std::string> environment = {}) {
        root.writeScript("init.py", "");
        root.writeScript("main.py", std::string("import init\n") + kEventHelper + kAudioHelper + steps);
        // Both entries have to lead to the same file: the library's configuration gets the path
        // the mix is written to, and the script reads that path back. The helper takes
        // ZQ_TEST_MIXED while it is imported, so without the entry the script stops with a
        // KeyError.
        environment["ALSOFT_CONF"] = audiotest::writeOpenAlConfig(folder.path(), mixed);
        environment["ZQ_TEST_MIXED"] = mixed;
        return root.run(environment);
    }
};

// Each check notes the output position, waits, and then looks at the loudest sample mixed since.
// The script writes one event per check, and the whole ordered list is compared at the end.
TEST(AudioEndToEnd, EffectsOfEveryKindSoundAndTheControlsActOnWhatIsHeard) {
    AudioRoot audio;
    // Each pair is a file name and the encoder options for it. The name matters beyond the
    // extension: one containing "stereo" gets two channels below, any other gets one.
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"pcm8_mono.wav", "-b 8"}, {"pcm8_stereo.wav", "-b 8"}, {"pcm16_mono.wav", "-b 16"},
        {"pcm16_stereo.wav", "-b 16"}, {"ima.wav", "-e ima-adpcm"}, {"ms.wav", "-e ms-adpcm"}, {"tone.ogg", ""}};
    // Grows into the inside of a Python list, such as 'pcm8_mono.wav','pcm8_stereo.wav', and so
    // on. The comma left after the last name is legal in Python.
    std::string names;
    for (const auto& [name, encoding] : kinds) {
        // The tone lasts 0.2 seconds and the script waits 0.45 after starting it. Each effect has
        // therefore ended before the next position is taken, and a "loud" cannot come from the
        // sound before. A longer tone needs a longer wait.
        audiotest::makeTone(audio.resource(name), 0.2, 8000, name.find("stereo") != std::string::npos ? 2 : 1, encoding);
        names += "'" + name + "',";
    }
    // The capital L is needed by the spelling check: the script plays 'Loop.wav' first and
    // 'LOOP.WAV' after it. At 0.1 seconds the tone is far shorter than the 0.5 second wait, so
    // what is heard later can only come from looping.
    audiotest::makeTone(audio.resource("Loop.wav"), 0.1, 8000, 1, "-b 16");
    // The raw string is split inside KINDS = [ so that the generated names can be inserted, and
    // the second part starts with the closing bracket. After each control call the steps wait 0.15
    // seconds before noting the position, so that sound mixed before the call took effect stays
    // out of the measurement.
    const RunResult result = audio.run(std::string("KINDS = [") + names + R"(]
def steps():
    engine = C_audio.CAudioEngine.GetInstance()
    event('same wrapper:%s' % (engine is C_audio.CAudioEngine.GetInstance()))
    yield 0.3
    pos = position()
    yield 0.3
    event('nothing played:%s' % loud(pos))
    for name in KINDS:
        pos = position()
        effect = engine.PlayEffect(name)
        event('%s id below 2000:%s' % (name, effect < 2000))
        yield 0.45
        event('%s:%s' % (name, loud(pos)))
    looped = engine.PlayEffect('Loop.wav', loop=1)
    # A key folds case: the second spelling (no such file) plays the buffer of the first.
    positional = engine.PlayEffect('LOOP.WAV', 1.0, 0.0, 1.0, 1)
    event('other spelling:%s' % (positional < 2000))
    yield 0.5
    pos = position()
    yield 0.3
    event('looping:%s' % loud(pos))
    engine.StopEffect(positional)
    engine.PauseEffect(looped)
    yield 0.15
    pos = position()
    yield 0.3
    event('paused:%s' % loud(pos))
    engine.ResumeEffect(looped)
    yield 0.15
    pos = position()
    yield 0.3
    event('resumed:%s' % loud(pos))
    engine.SetEffectsVolume(0.0)
    event('effects volume:%.1f' % engine.GetEffectsVolume())
    yield 0.15
    pos = position()
    yield 0.3
    event('volume 0 peak at most 4:%s' % (peak(pos) <= 4))
    engine.SetEffectsVolume(1.0)
    engine.SetSingleEffectVolume(looped, 1.0)
    yield 0.15
    pos = position()
    yield 0.3
    event('volume 1:%s' % loud(pos))
    engine.StopAllEffects()
    yield 0.15
    pos = position()
    yield 0.3
    event('stopped:%s' % loud(pos))
    event('missing:%d' % engine.PlayEffect('missing.mp3'))
    engine.Destroy()
    pos = position()
    event('after destroy:%s' % (engine.PlayEffect('ima.wav') < 2000))
    yield 0.45
    event('reloaded:%s' % loud(pos))
)");
    // Checked first and fatally, since a run that was cut off would only add misleading
    // differences in the events below.
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // loud() prints the measured peak when it is not above 3000, so "quiet:0" demands samples of
    // exactly zero, not merely soft ones.
    std::vector<std::string> expected = {"same wrapper:True", "nothing played:quiet:0"};
    // Two lines per kind, in the order in which the script's own loop writes them.
    for (const auto& [name, encoding] : kinds) {
        expected.push_back(name + " id below 2000:True");
        expected.push_back(name + ":loud");
    }
    // 4294967292 is 2^32 - 4, that is -4 read as an unsigned 32-bit number. Error answers are thus
    // huge, which is why the script tells a real id from a failure by testing for less than 2000.
    // Volume 0 is given a tolerance of 4, while a pause and a stop must give exact silence.
    for (const char* line : {"other spelling:True", "looping:loud", "paused:quiet:0", "resumed:loud",
                             "effects volume:0.0", "volume 0 peak at most 4:True", "volume 1:loud", "stopped:quiet:0",
                             "missing:4294967292", "after destroy:True", "reloaded:loud"})
        expected.push_back(line);
    EXPECT_EQ(audio.root.events(), expected) << result.output << result.engineLog;
    EXPECT_FALSE(linesContaining(result.engineLog, "InitOpenAL alcCreateContext success").empty()) << result.engineLog;
}

// The local variable listener keeps the first instance alive for the whole generator. The second
// instance loses its only name before its music starts, so its callback has nothing left to be
// called on.
TEST(AudioEndToEnd, MusicPlaysPausesJumpsAndFinishesIntoAWeaklyHeldMethodOnTheGameThread) {
    AudioRoot audio;
    // The length is checked twice: GetAudioDuration must answer 0.40, and the waits in the script
    // are chosen around it.
    audiotest::makeTone(audio.resource("music.wav"), 0.4, 8000, 2, "-b 16");
    audiotest::makeTone(audio.resource("music.ogg"), 0.4, 8000, 1, "");
    // The endless music is measured one second after its start, well past its 0.4 seconds, so only
    // a repeat can be loud then. The last wait of 0.8 seconds is twice the length of music.wav,
    // which leaves time for a wrongly made call to write its event before "done".
    const RunResult result = audio.run(R"(
finished = []
class Listener:
    def __init__(self, name):
        self.name = name
    def Finished(self, path):
        event('%s finished:%s on game thread:%s' % (self.name, os.path.basename(path),
              threading.current_thread() is threading.main_thread()))
        finished.append(self.name)
def steps():
    engine = C_audio.CAudioEngine.GetInstance()
    listener = Listener('kept')
    engine.SetBackgroundFinishCallback(listener.Finished)
    yield 0.3
    pos = position()
    engine.PlayBackgroundMusic('music.wav', False)
    event('playing:%s duration:%.2f' % (engine.IsBackgroundMusicPlaying(), engine.GetAudioDuration()))
    yield 0.3
    event('music:%s' % loud(pos))
    # The end is reported at an audio update after the mixer has played the music out: the step
    # waits for the report, not for a time (20 s bound a report that never comes).
    for _ in range(400):
        if finished:
            break
        yield 0.05
    event('after the end playing:%s' % engine.IsBackgroundMusicPlaying())
    # Endless Ogg music, paused, resumed, rewound and jumped.
    engine.PlayBackgroundMusic('music.ogg', True)
    yield 1.0
    pos = position()
    yield 0.3
    event('endless:%s' % loud(pos))
    engine.PauseBackgroundMusic()
    event('paused still playing:%s' % engine.IsBackgroundMusicPlaying())
    yield 0.15
    pos = position()
    yield 0.3
    event('paused:%s' % loud(pos))
    engine.ResumeBackgroundMusic()
    engine.RewindBackgroundMusic()
    engine.JumpToPlay(0.2)
    yield 0.1
    pos = position()
    yield 0.3
    event('jumped:%s' % loud(pos))
    engine.SetBackgroundMusicVolume(-1.0)
    yield 0.15
    pos = position()
    yield 0.3
    event('negative volume:%s' % loud(pos))
    engine.SetBackgroundMusicVolume(1.0)
    engine.StopBackgroundMusic(True)
    event('released duration:%.1f, playing:%s' % (engine.GetAudioDuration(), engine.IsBackgroundMusicPlaying()))
    # A callback whose instance is gone is not called.
    gone = Listener('gone')
    engine.SetBackgroundFinishCallback(gone.Finished)
    del gone
    engine.PlayBackgroundMusic('music.wav', False)
    yield 0.8
    event('done')
)");
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Paused music still counts as playing, and released music answers a duration of -1.0. The
    // check of the vanished listener is an absence: no "gone finished" line may stand between the
    // "released" line and "done".
    const std::vector<std::string> expected = {
        "playing:1 duration:0.40", "music:loud", "kept finished:music.wav on game thread:True",
        "after the end playing:0", "endless:loud", "paused still playing:1", "paused:quiet:0",
        "jumped:loud", "negative volume:quiet:0", "released duration:-1.0, playing:0", "done"};
    EXPECT_EQ(audio.root.events(), expected) << result.output << result.engineLog;
}

// The 32-bit little-endian number at the offset, or 0 past the end.
std::uint32_t word32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // The chunk walk below reads a size only where eight bytes remain, so it does not meet this 0
    // itself.
    if (at + 4 > bytes.size()) return 0;
    // Lowest byte first: the bytes 36, 1, 0, 0 give 36 + 256 = 292. The top byte is made unsigned
    // before its shift, because a value of 128 or more shifted by 24 does not fit a signed int.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The program ends with an effect looping and music playing: their sources and buffers go, then
// the context and the device, so OpenAL has nothing to complain of at exit and the wave device
// writes its header's sizes (a device never closed leaves them unset).
TEST(AudioEndToEnd, TheEndClosesTheDeviceAfterItsSoundsSoTheWaveFileIsComplete) {
    AudioRoot audio;
    audiotest::makeTone(audio.resource("Loop.wav"), 0.1, 8000, 1, "-b 16");
    audiotest::makeTone(audio.resource("music.ogg"), 0.4, 8000, 1, "");
    // Nothing stops the looping effect or the endless music: the generator simply ends, Loop
    // returns 1, and the program has to shut down while both are sounding.
    const RunResult result = audio.run(R"(
def steps():
    engine = C_audio.CAudioEngine.GetInstance()
    event('looping:%s' % (engine.PlayEffect('Loop.wav', loop=1) < 2000))
    engine.PlayBackgroundMusic('music.ogg', True)
    yield 0.3
    event('music playing:%d' % engine.IsBackgroundMusicPlaying())
)",
                                       {{"ALSOFT_LOGLEVEL", "1"}});  // the library's own error lines shown
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(audio.root.events(), (std::vector<std::string>{"looping:True", "music playing:1"})) << result.output;
    // Meaningful only with the log level set above, which lets the library's error lines reach the
    // output.
    EXPECT_EQ(linesContaining(result.output, "AL lib: (EE)"), std::vector<std::string>{}) << result.output;
    const std::vector<std::uint8_t> bytes = audiotest::readBytes(audio.mixed);
    // A plain PCM wave header takes 44 bytes, so a longer file holds samples too. The assertion is
    // fatal because the reads below rely on these bytes being there.
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size leaves out the tag and the size field itself: a file of 1000 bytes must say
    // 992.
    EXPECT_EQ(word32(bytes, 4), bytes.size() - 8);
    // The first chunk follows "RIFF", the size and "WAVE", four bytes each.
    std::size_t chunk = 12;
    // Steps over each chunk's eight-byte head and its content until the samples are found. A
    // format chunk of 16 bytes at 12 leads to 12 + 8 + 16 = 36. Even a chunk of size 0 moves on by
    // eight, so the walk ends.
    while (chunk + 8 <= bytes.size() && std::string(bytes.begin() + chunk, bytes.begin() + chunk + 4) != "data")
        chunk += 8 + word32(bytes, chunk + 4);
    // Fails when the walk ran off the end without meeting a data chunk.
    ASSERT_LE(chunk + 8, bytes.size());
    // The samples must reach exactly to the end of the file: with the chunk at 36, its size is the
    // file's size less 44.
    EXPECT_EQ(word32(bytes, chunk + 4), bytes.size() - chunk - 8);
    // Stereo 16-bit frames, the tone among them.
    EXPECT_EQ(word32(bytes, chunk + 4) % 4, 0u);
    // The same threshold as loud() in the scripts.
    EXPECT_GT(audiotest::peak(audiotest::mixedSamples(audio.mixed)), 3000);
}

// The sound file exists here, so the answer can only be due to the device. AudioRoot::run is not
// used, because it writes its configuration without asking for a missing device.
TEST(AudioEndToEnd, WithoutADeviceEffectsAnswerMinusOne) {
    AudioRoot audio;
    audiotest::makeTone(audio.resource("tone.wav"), 0.2, 8000, 1, "-b 16");
    audio.root.writeScript("init.py", "");
    audio.root.writeScript("main.py", std::string("import init\n") + kEventHelper + R"(
import C_audio
def Start():
    event('effect:%d' % C_audio.CAudioEngine.GetInstance().PlayEffect('tone.wav'))
def Loop(time):
    return 1
)");
    const std::string config = audiotest::writeOpenAlConfig(audio.folder.path(), audio.mixed, false);
    const RunResult result = audio.root.run({{"ALSOFT_CONF", config}});
    ASSERT_FALSE(result.timedOut) << result.output;
    // 4294967295 is -1 as an unsigned 32-bit number, distinct from the -4 that a missing file
    // answers when there is a device.
    EXPECT_EQ(audio.root.events(), std::vector<std::string>{"effect:4294967295"}) << result.output;
    EXPECT_FALSE(linesContaining(result.engineLog, "scheduler:SimpleAudioEngine::InitOpenAL alcOpenDevice failed").empty())
        << result.engineLog;
}

// What each sound call answers and logs, with and without a device: the script marks each call
// in the engine log with C_debug.Print, so every line is read under the call that wrote it.
TEST(AudioEndToEnd, EachSoundCallAnswersAndLogsAsTheGuideSays) {
    // The calls start at the third frame. Ids differ from run to run, so an answer below
    // 4294967292 is printed as 'an id'; the four values from there up, -4 to -1, are printed as
    // they are and can be compared exactly.
    const std::string calls = R"(
import C_audio, C_debug
engine = C_audio.CAudioEngine.GetInstance()
def Start():
    pass
frames = 0
def Loop(time):
    global frames
    frames += 1
    if frames < 3:
        return 0
    for name in ('tone.wav', 'missing.wav', 'broken.wav', 'broken.ogg'):
        C_debug.Print('effect %s' % name)
        answer = engine.PlayEffect(name)
        C_debug.Print('answers %s' % (answer if answer >= 4294967292 else 'an id'))
    for name in ('tone.wav', 'missing.wav', 'broken.wav'):
        C_debug.Print('music %s' % name)
        engine.PlayBackgroundMusic(name, True)
        C_debug.Print('playing %d' % engine.IsBackgroundMusicPlaying())
    return 1
)";
    // A stack's lines (": Recent Traceback: ..." and the quoted statement) are left out.
    const auto linesFromTheCalls = [](const std::string& log) {
        std::vector<std::string> lines;
        // Drops everything logged before the first marked call. If that mark is absent, find
        // answers npos; the minimum turns it into the log's length, so the result is an empty list
        // and not an exception from substr.
        std::istringstream in(log.substr(std::min(log.find("effect tone.wav"), log.size())));
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.rfind(": Recent Traceback:", 0) != 0 && line.rfind("    ", 0) != 0)
                lines.push_back(line);
        return lines;
    };
    const std::string wrongWave = "WAVE file refused: not a RIFF/WAVE block", wrongOgg = "OggAnalyzer::decode, data_open_callbacks",
                      unopened = "ERROR: MciPlayer::Open error: err num: 266",
                      missingEffect = "ERROR: PlayEffect: found no sound file 'missing.wav', expected a file of "
                                      "Resources/ or of a loaded pack, py stack:",
                      missingMusic = "ERROR: PlayBackgroundMusic: found no sound file 'missing.wav', expected a file "
                                     "of Resources/ or of a loaded pack, py stack:";
    // Without a device the broken effects fail with no decoder line, while a missing file is
    // reported either way. With a device, "playing 1" after the missing music is the endless
    // tone.wav still running; the broken file, by contrast, leaves nothing playing.
    const struct {
        bool device;
        std::vector<std::string> lines;
    } cases[] = {
        {false,
         {"effect tone.wav", "answers 4294967295", "effect missing.wav", missingEffect, "answers 4294967295",
          "effect broken.wav", "answers 4294967295", "effect broken.ogg", "answers 4294967295", "music tone.wav",
          unopened, "playing 0", "music missing.wav", missingMusic, "playing 0", "music broken.wav", unopened,
          "playing 0"}},
        {true,
         {"effect tone.wav", "answers an id", "effect missing.wav", missingEffect, "answers 4294967292",
          "effect broken.wav", wrongWave, unopened, "answers 4294967292", "effect broken.ogg", wrongOgg, unopened,
          "answers 4294967292", "music tone.wav", "playing 1", "music missing.wav", missingMusic, "playing 1",
          "music broken.wav", unopened, "playing 0"}},
    };
    // Each case gets folders of its own, so neither the log nor the mixed file of one run reaches
    // the other.
    for (const auto& c : cases) {
        AudioRoot audio;
        audiotest::makeTone(audio.resource("tone.wav"), 0.2, 8000, 1, "-b 16");
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before the program starts.
        std::ofstream(audio.resource("broken.wav")) << "no sound";
        std::ofstream(audio.resource("broken.ogg")) << "no sound";
        audio.root.writeScript("init.py", "");
        // The script has its own Start and Loop and reports through the engine log, so neither
        // helper is put in front of it.
        audio.root.writeScript("main.py", calls);
        const std::string config = audiotest::writeOpenAlConfig(audio.folder.path(), audio.mixed, c.device);
        const RunResult result = audio.root.run({{"ALSOFT_CONF", config}});
        ASSERT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(linesFromTheCalls(result.engineLog), c.lines) << "with a device: " << c.device;
    }
}

}  // namespace
}  // namespace apptest
