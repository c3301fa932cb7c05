#pragma once
// Local recordings for the tests that wait on a record: the recorder fed by a fake capture
// source, ended and saved but not yet reported final, then reported by the frame poll.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/LocalSpeechRoute.h"
#include "audio/SimpleSpeechEngine.h"
#include "audio/SpeechRecordWin.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "tests/audio/FakeCaptureSource.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/support/StepUntil.h"

namespace audiotest {

class LocalRecording {
public:
    // The recorder is process-wide and keeps the source it opened, so the source is too: this
    // takes effect only before anything has made the recorder.
    static void useFakeCapture() {
        static auto counts = std::make_shared<FakeCaptureCounts>();
        engine::SpeechRecordWin::setCaptureSourceFactory([] {
            auto made = std::make_unique<FakeCaptureSource>(counts);
            source() = made.get();
            return made;
        });
    }
    // State 0: ended and saved, not yet reported.
    static void recordUnfinished(const std::string& path) {
        engine::SimpleSpeechEngine& speech = *engine::SimpleSpeechEngine::getInstance();
        ASSERT_TRUE(speech.startRecord(path, 0, 8));
        ASSERT_NE(source(), nullptr);
        source()->feed(WaveBuilder::sine16(8192, 9000));
        engine::platform_updateRecord();
        ASSERT_TRUE(speech.endRecord(true));
        ASSERT_EQ(speech.getRecordInfo(path).state, 0);
    }
    // The frame poll reports the saved file; its record becomes final.
    static void finishRecording(const std::string& path) {
        engine::platform_updateRecord();
        engine::platform_updateRecord();
        ASSERT_TRUE(engine::testing::stepUntil([] { engine::getGameScheduler()->update(0); },
                                               [&] { return engine::SimpleSpeechEngine::getInstance()->getRecordInfo(path).state == 1; }));
    }
    // The source the recorder opened last.
    static FakeCaptureSource*& source() {
        static FakeCaptureSource* current = nullptr;
        return current;
    }
};

}  // namespace audiotest
