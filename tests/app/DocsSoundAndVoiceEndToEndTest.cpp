// The guide's sound and voice-message pages run as they stand: the music clock keeps to what the
// device plays while Loop's running time falls behind, the wave-file output holds what was
// played (PlayEffect's pitch, pan and gain change nothing, an ended effect's id comes back), and
// a voice message made from PCM plays and goes up to the page's own server.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/support/TestHttpServer.h"

namespace apptest {
namespace {

// Steps are a generator yielding seconds to wait, or a test of the state to wait for.
const char* const kSteps = R"(
import array, os, time
_steps = None
_wait = None
def Start():
    global _steps
    _steps = steps()
def Loop(seconds):
    global _wait
    if _wait is not None:
        if callable(_wait) and not _wait():
            return 0
        if not callable(_wait) and time.monotonic() < _wait:
            return 0
    try:
        step = next(_steps)
    except StopIteration:
        return 1
    _wait = step if callable(step) else time.monotonic() + step
    return 0
def mixed_position(out):
    with open(out, 'rb') as f:
        start = f.read(256).find(b'data') + 8
    size = max(os.path.getsize(out), start)
    return size - (size - start) % 4
def mixed(out, since):
    with open(out, 'rb') as f:
        f.seek(since)
        data = f.read()
    samples = array.array('h')
    samples.frombytes(data[:len(data) // 4 * 4])
    return samples[0::2], samples[1::2]
def loud(samples):
    return max((abs(s) for s in samples), default=0) > 3000
def crossings_a_second(samples):
    sounding = [i for i, s in enumerate(samples) if abs(s) > 3000]
    if len(sounding) < 2:
        return 0
    signs = [s >= 0 for s in samples[sounding[0]:sounding[-1]] if abs(s) > 500]
    return sum(1 for a, b in zip(signs, signs[1:]) if a != b) / ((sounding[-1] - sounding[0]) / 22050.0)
)";

// Adds nothing to the fixture it derives from; it only gives the three tests below a suite name of
// their own.
class DocsSoundAndVoice : public DocsExamples {};

// Three times are compared: the clock's position, the samples in the mixed file and the seconds
// handed to Loop. The two pauses of 0.3 s hold Loop's time back by about 0.6 s, and the check asks
// for 0.45 to leave room for frame timing. A clock that followed Loop's time would be late by as
// much: at its reading of 0.9 the music would already be at 1.5, so the stretch meant to be quiet
// would be loud.
TEST_F(DocsSoundAndVoice, TheMusicClockKeepsToTheMusicAndLoopsRunningTimeFallsBehind) {
    audiotest::TempFolder folder;
    // This one path goes both into the OpenAL configuration, as the file the device writes, and
    // into ZQ_TEST_MIXED, where the script reads it back while the sound is still playing.
    const std::string out = folder.file("mixed.wav");
    // 1.5 s of silence, then 1.5 s of tone.
    audiotest::sox("-n -r 8000 -c 1 -b 16 '" + root.path() + "/Resources/song.wav' synth 1.5 sine 440 pad 1.5 0");
    // kSteps has to come first, because the script keeps its Loop as real_Loop and wraps it to
    // record the seconds passed in. The measured stretches stay clear of the edge at 1.5 s: 0.9 to
    // 1.3 lies in the silence, 1.8 to 2.1 in the tone.
    const std::vector<std::string> events = run(std::string(kSteps) + R"(
import C_object as C
import music_clock
director = C.CDisplayLinkDirector.GetInstance()
clock = music_clock.MusicClock()
OUT = os.environ['ZQ_TEST_MIXED']
loop_time = [0.0]
real_Loop = Loop
def Loop(seconds):
    loop_time[0] = seconds
    return real_Loop(seconds)
def steps():
    yield 0.3
    clock.play('song.wav')
    wall, loop_start = time.monotonic(), loop_time[0]
    for _ in range(2):
        director.SetPause(True)
        yield 0.3
        director.SetPause(False)
        yield 0.1
    yield lambda: clock.position() >= 0.9
    before = mixed_position(OUT)
    yield lambda: clock.position() >= 1.3
    event('before the tone: %s' % ('loud' if loud(mixed(OUT, before)[0]) else 'quiet'))
    yield lambda: clock.position() >= 1.8
    since = mixed_position(OUT)
    yield lambda: clock.position() >= 2.1
    event('in the tone: %s' % ('loud' if loud(mixed(OUT, since)[0]) else 'quiet'))
    clock.pause()
    held = clock.position()
    yield 0.3
    event('held while paused: %s' % (clock.position() == held))
    clock.resume()
    behind = (time.monotonic() - wall) - (loop_time[0] - loop_start)
    event('Loop behind by 0.45 s or more: %s' % (behind >= 0.45))
    director.SetAnimationInterval(0.5)
    yield 0.05
    director.SetAnimationInterval(1.0 / 60)
    yield 0.1
    more = (time.monotonic() - wall) - (loop_time[0] - loop_start) - behind
    event('and 0.45 s more after SetAnimationInterval(0.5): %s' % (more >= 0.45))
    clock.jump(0.5)
    event('jumped: %s' % (abs(clock.position() - 0.5) < 0.1))
)",
                                                {{"ALSOFT_CONF", audiotest::writeOpenAlConfig(folder.path(), out)},
                                                 {"ZQ_TEST_MIXED", out}});
    EXPECT_EQ(events, (std::vector<std::string>{"before the tone: quiet", "in the tone: loud", "held while paused: True",
                                                "Loop behind by 0.45 s or more: True",
                                                "and 0.45 s more after SetAnimationInterval(0.5): True", "jumped: True"}))
        << output;
}

// The 32-bit little-endian number at the offset, or 0 past the end.
std::uint32_t word32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // A file cut short gives 0 here instead of a read past its end, so the caller's comparison
    // fails normally.
    if (at + 4 > bytes.size()) return 0;
    // Only the top byte needs the cast: the bytes are promoted to int, and one of 128 or more
    // shifted by 24 would not fit. For example, 0x22 0x56 0 0 gives 34 + 86 * 256 = 22050.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The pitch is counted from zero crossings, two to a period, and rounded to hundreds, so 350 to
// 450 Hz reads as about 400 and a doubled pitch would read 700 or more. Had pan or gain counted,
// the second call's -1.0 and 0.0 would have left a channel, or both, quiet.
TEST_F(DocsSoundAndVoice, TheWaveFileHoldsWhatWasPlayedWherePitchPanAndGainChangeNothingAndIdsComeBack) {
    // At 0.3 s the beep is over well within the 0.75 s that each round waits. The next recording
    // therefore starts without it, and the second beep's id is free again when the hum starts.
    audiotest::makeTone(root.path() + "/Resources/beep.wav", 0.3, 8000, 1, "-b 16");
    // Shorter than the waits, but played with loop=True: it would go on sounding if StopEffect
    // with the old id had not reached it.
    audiotest::makeTone(root.path() + "/Resources/hum.wav", 0.2, 8000, 1, "-b 16");
    const std::vector<std::string> events = run(std::string(kSteps) + R"(
import C_audio
sound = C_audio.CAudioEngine.GetInstance()
OUT = 'played.wav'
def heard(since):
    left, right = mixed(OUT, since)
    return '%s/%s at %d' % ('loud' if loud(left) else 'quiet', 'loud' if loud(right) else 'quiet',
                            round(crossings_a_second(left) / 2, -2))
def steps():
    yield 0.3
    for arguments in ((), (2.0, -1.0, 0.0)):
        since = mixed_position(OUT)
        effect = sound.PlayEffect('beep.wav', *arguments)
        yield 0.25
        event('%r: %s' % (arguments, heard(since)))
        yield 0.5
    hum = sound.PlayEffect('hum.wav', loop=True)
    event('the ended id again: %s' % (hum == effect))
    sound.StopEffect(effect)
    yield 0.2
    since = mixed_position(OUT)
    yield 0.3
    event('after StopEffect of the old id: %s' % heard(since))
)",
                                                {{"ALSOFT_CONF", root.path() + "/alsoft.conf"}});
    // The 0 comes from crossings_a_second, which returns it when fewer than two samples are loud.
    EXPECT_EQ(events, (std::vector<std::string>{"(): loud/loud at 400", "(2.0, -1.0, 0.0): loud/loud at 400",
                                                "the ended id again: True", "after StopEffect of the old id: quiet/quiet at 0"}))
        << output;
    // Complete once the program has ended: the header's sizes are the file's.
    const std::vector<std::uint8_t> bytes = audiotest::readBytes(root.path() + "/bin/played.wav");
    // A plain PCM header takes 44 bytes, so more than that means samples were written. It also has
    // to stop the test here, since the unsigned size() - 8 below would wrap round for an empty
    // file.
    ASSERT_GT(bytes.size(), 44u);
    // The RIFF size at offset 4 leaves out its own four bytes and the four before it.
    EXPECT_EQ(word32(bytes, 4), bytes.size() - 8);
    // The sample rate, which crossings_a_second takes for granted as 22050.0; at another rate the
    // frequencies read above would be wrong by the same ratio.
    EXPECT_EQ(word32(bytes, 24), 22050u);
}

// The statuses are polled from Loop through the lambdas, so playing and uploading go on between
// frames. ClearUploadStatus comes before each repeated upload of the same path, so that the wait
// does not end on the result of the one before.
TEST_F(DocsSoundAndVoice, AVoiceMessageMadeFromPcmPlaysAndGoesUpToThePagesServer) {
    // Gives only the three failing answers; the upload that succeeds goes to the server the page's
    // module starts.
    zqtest::TestHttpServer server;
    const std::vector<std::string> events = run(std::string(kSteps) + R"(
import hashlib, C_voiceEx
import voice_messages as v
path = os.path.abspath('hello.amr')
def steps():
    event('made %d, wav beside %s' % (v.make_message(path), os.path.exists(path + '.wav')))
    back = os.path.abspath('back.wav')
    event('decoded %d %r' % (v.speech.ChangeMzqa2Wav(path, back), open(back, 'rb').read(4)))
    event('voiceEx %d' % C_voiceEx.Init({'userName': 'player', 'productId': 1, 'productName': 'game'}))
    event('play %d, wav beside %s' % (v.speech.StartPlay(path), os.path.exists(path + '.wav')))
    yield lambda: v.speech.GetSpeechStatus() != 4
    event('played to the end %d, wav beside %s' % (v.speech.GetSpeechStatus(), os.path.exists(path + '.wav')))
    event('upload %d' % v.uploads.Upload(path, v.start_server()))
    yield lambda: v.uploads.GetUploadStatus(path) not in (0, 1)
    key = hashlib.md5(open(path, 'rb').read()).hexdigest()
    event('uploaded %d %s' % (v.uploads.GetUploadStatus(path), v.uploads.GetUploadUrl(path) == 'voice/' + key))
    for answer in ('/answer?text=1%2Crefused', '/answer?text=nocomma', '/status/404?user=7'):
        v.uploads.ClearUploadStatus(path)
        v.uploads.Upload(path, os.environ['ZQ_TEST_HTTP'] + answer)
        yield lambda: v.uploads.GetUploadStatus(path) not in (0, 1)
        event('%s: %d' % (answer, v.uploads.GetUploadStatus(path)))
)",
                                                {{"ALSOFT_CONF", root.path() + "/alsoft.conf"}, {"ZQ_TEST_HTTP", server.http()}});
    // The wave file beside the message exists only while it plays: absent after make_message,
    // there after StartPlay, gone once the status leaves 4. %2C is an encoded comma, so the first
    // refused text is "1,refused"; it ends in -1 like the text without a comma, while the 404
    // gives -2.
    EXPECT_EQ(events, (std::vector<std::string>{"made 0, wav beside False", "decoded 0 b'RIFF'", "voiceEx -99996",
                                                "play 1, wav beside True", "played to the end 6, wav beside False", "upload 1", "uploaded 100 True",
                                                "/answer?text=1%2Crefused: -1", "/answer?text=nocomma: -1",
                                                "/status/404?user=7: -2"}))
        << output;
    // The traceback has to follow the message on the very next line, and exactly once for the
    // single Init call.
    EXPECT_EQ(occurrencesOf(output, "<class 'Exception'>: VoiceEngineEx_Init\nstack:Recent Traceback:"), 1u) << output;
}

}  // namespace
}  // namespace apptest
