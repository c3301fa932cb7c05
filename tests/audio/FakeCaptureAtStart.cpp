// The recorder is made once per process, by whichever test reaches it first, with the capture
// source installed then: this program installs the fake one before any test runs, so every
// order of the tests records from it.
#include "tests/audio/LocalRecording.h"

namespace {

const bool g_fakeCapture = (audiotest::LocalRecording::useFakeCapture(), true);

}  // namespace
