// The chat window's own rules: the wheel's steps and remainders, the largest width, the one
// object a repeated open answers, the picture it samples from its render texture, and capture
// mode's window and read-backs.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "engine/2d/Layer.h"
#include "engine/2d/RenderTexture.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/window/ImeInput.h"
#include "tests/support/CapturedErrors.h"
#include "engine/window/GLViewImpl.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/StepUntil.h"
#include "windows/CaptureWindow.h"
#include "windows/ChatWnd.h"
#include "windows/ChatWndInput.h"

namespace engine {
namespace {

TEST(ChatWheel, StepsOf120AtMostNineAndTheRemainderKeptPerDirection) {
    struct Case {
        int delta, steps, direction, remainder;
    };
    ChatWheel wheel;
    for (const Case& c : {Case{360, 3, 0, 0}, Case{60, 0, 0, 60}, Case{1200, 9, 0, 60}, Case{-60, 0, 1, 60},
                          Case{-200, 2, 1, 20}, Case{60, 1, 0, 0}}) {
        const ChatMouseRecord record = wheel.turn(c.delta);
        EXPECT_EQ(record.type, ChatMouseRecord::kWheel);
        EXPECT_EQ(record.button, 2);
        EXPECT_EQ(record.wheelSteps, c.steps) << c.delta;
        EXPECT_EQ(record.wheelDirection, c.direction) << c.delta;
        EXPECT_EQ(wheel.remainder(c.direction), c.remainder) << c.delta;
    }
    ChatWheel fresh;
    EXPECT_EQ(fresh.turn(1200).wheelSteps, 9);
    EXPECT_EQ(fresh.remainder(0), 0);
}

class ChatWndTest : public testing::GLTestFixture {
protected:
    void TearDown() override {
        ChatWnd::DestroyChatWnd();
        GLTestFixture::TearDown();
    }
};

TEST_F(ChatWndTest, OpeningTwiceKeepsOneWindowAndTheLargestWidthIsAtLeast100) {
    EXPECT_EQ(ChatWnd::CreateChatWnd(nullptr, 120, 80, 0, 0, 0, false, 0), nullptr);  // before start-up made it
    ChatWnd::createForView(view());
    ChatWnd* chat = ChatWnd::CreateChatWnd(nullptr, 120, 80, 0, 0, 300, false, 0);
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(ChatWnd::isShowing());
    RenderTexture* texture = chat->getRenderTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(chat->getMaxWidth(), 300);
    const int references = chat->getReferenceCount();
    EXPECT_EQ(ChatWnd::CreateChatWnd(nullptr, 120, 80, 1, 3, 0, false, 0), chat);
    EXPECT_EQ(chat->getReferenceCount(), references + 1);
    EXPECT_EQ(chat->getRenderTexture(), texture);  // kept
    chat->release();

    chat->setMaxWidth(50);
    EXPECT_EQ(chat->getMaxWidth(), 100);
    RenderTexture* remade = chat->getRenderTexture();
    EXPECT_NE(remade, nullptr);
    chat->setMaxWidth(100);
    EXPECT_EQ(chat->getRenderTexture(), remade);  // the same width makes nothing again
    chat->setMinWidth(150);
    chat->setMaxWidth(50);
    EXPECT_EQ(chat->getMaxWidth(), 150);
    EXPECT_EQ(chat->setCursor(3), 0);  // no cursor yet and not an animated one: nothing
    EXPECT_NE(chat->setCursor(1), 0);  // the animated cursors are not here
    EXPECT_EQ(chat->setCursor(0), 0);
}

TEST_F(ChatWndTest, PixelSamplesComeFromThePictureTheWindowShows) {
    ChatWnd::createForView(view());
    ChatWnd* chat = ChatWnd::CreateChatWnd(nullptr, 120, 80, 0, 0, 120, false, 0);
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(chat->getWndPixelData(0).empty());
    LayerColor* layer = LayerColor::create({0, 128, 255, 255}, 60, 1000);
    chat->setRoot(layer);
    chat->render();
    runFrameAndWait();
    const int width = chat->getClientWidth(), height = chat->getClientHeight();
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    // Two samples at a third and two thirds of the area: both in the layer's left half or both
    // right of it, depending on the row; the layer covers the left 60 columns.
    const std::vector<int> values = chat->getWndPixelData(2);
    ASSERT_EQ(values.size(), 6u);
    const long long step = static_cast<long long>(width) * height / 3;
    for (int i = 0; i < 2; ++i) {
        const bool inLayer = (step * (i + 1)) % width < 60;
        const std::vector<int> expected = inLayer ? std::vector<int>{0, 128, 255} : std::vector<int>{0, 0, 0};
        EXPECT_EQ(std::vector<int>(values.begin() + 3 * i, values.begin() + 3 * i + 3), expected) << i;
    }
    chat->setRoot(nullptr);
}

TEST_F(ChatWndTest, InputBeforeCreateChatWndReachesNothingAndAfterItTheKeyQueueAndTheCaptureCount) {
    WndInputManager::getInstance()->setIsOpenWndInput(true);  // keys go on to the game view's queue
    ChatWnd::createForView(view());
    ChatWnd* chat = ChatWnd::getInstance();
    ASSERT_NE(chat, nullptr);
    ChatWindowEvents& events = *chat;
    WndKeyInputQueue& queue = wndKeyInput();
    auto type = [&] {
        events.onButton(0, true);
        events.onButton(2, true);  // the middle button is not counted
        events.onWheel(60);
        events.onKey(65, true, false);
        events.onCharacter(0x1F600);
        events.onKey(65, false, false);
        events.onKey(65, false, true);   // a system key's release goes on positive
        events.onKey(13, false, true);   // Alt+Enter's release goes nowhere
        events.onCloseRequest();
    };
    type();
    EXPECT_EQ(chat->getCaptureCount(), 0);
    EXPECT_EQ(chat->input().wheel.remainder(0), 0);
    EXPECT_FALSE(chat->input().buttonHeld);
    EXPECT_TRUE(queue.keyEvents().empty());
    EXPECT_TRUE(queue.chars().empty());

    ASSERT_EQ(ChatWnd::CreateChatWnd(nullptr, 120, 80, 0, 0, 120, false, 0), chat);
    type();
    EXPECT_EQ(chat->getCaptureCount(), 1);
    EXPECT_EQ(chat->input().wheel.remainder(0), 60);
    EXPECT_TRUE(chat->input().buttonHeld);
    EXPECT_EQ(queue.keyEvents(), (std::vector<std::int16_t>{-65, 65, 65, WndKeyInputQueue::kCloseRequest}));
    EXPECT_EQ(queue.chars(), (std::vector<std::uint16_t>{0xD83D, 0xDE00}));
    for (const int expected : {0, 0}) {  // a release at 0 stays at 0
        events.onButton(0, false);
        EXPECT_EQ(chat->getCaptureCount(), expected);
    }
    WndInputManager::getInstance()->setIsOpenWndInput(false);
    queue.flush([](int) {});  // the view's queue is the process's: empty again for later tests
}

TEST_F(ChatWndTest, TheTrayIconsLeftClickShowsTheWindowAgain) {
    ChatWnd::createForView(view());
    ChatWnd* chat = ChatWnd::CreateChatWnd(nullptr, 120, 80, 0, 0, 120, false, 0);
    ASSERT_NE(chat, nullptr);
    chat->setShow(false);
    ASSERT_FALSE(chat->surface()->isShown());
    struct Case {
        long lParam;
        bool shown;
    };
    for (const Case& c : {Case{512, false}, Case{514, false}, Case{513, true}}) {
        chat->postMessage(301, 0, c.lParam);
        runFrame();
        EXPECT_EQ(chat->surface()->isShown(), c.shown) << c.lParam;
    }
}

TEST_F(ChatWndTest, APersistingGLErrorIsReportedNineTimesPerKindThenOnceIgnoredThenDropped) {
    // The reports are counted for the whole process.
    testing::inFreshProcess([this] {
        {
            ChatWnd::createForView(view());
            ChatWnd* chat = ChatWnd::CreateChatWnd(nullptr, 120, 80, 0, 0, 120, false, 0);
            ASSERT_NE(chat, nullptr);
            chat->setRoot(LayerColor::create({0, 128, 255, 255}, 60, 1000));
            runFrameAndWait();  // the chat context's program is built
            testing::CapturedErrors errors;
            for (int frame = 0; frame < 14; ++frame) {
                // An error left in the game's context just before command 201.
                ThreadTaskManager::getInstance()->postRenderTask([] { glEnable(0x1234); });
                chat->render();
                runFrameAndWait();
            }
            EXPECT_EQ(errors.count("Before MakeContext to ChatWnd has issue error!! err code:0x0500"), 9) << errors.joined();
            EXPECT_EQ(errors.count("ERROR_GL:Before MakeContext to ChatWnd glErr is too much, now ignore!!"), 1);
            EXPECT_EQ(errors.count("Before MakeContext back to GameWnd"), 0);  // the chat context had none
            chat->setRoot(nullptr);
        }
        TearDown();
    });
}

// The class and title an X client sees on a window.
std::pair<std::string, std::string> classAndTitle(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    XClassHint hint{};
    std::pair<std::string, std::string> found;
    if (XGetClassHint(display, window, &hint)) {
        found.first = hint.res_class ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        found.second = name;
        XFree(name);
    }
    XCloseDisplay(display);
    return found;
}

TEST_F(ChatWndTest, CaptureModeReadsIntoAlternatingBuffersDropsAStaleReadAndSwitchesBack) {
    ChatWnd::createForView(view());
    ChatWnd* chat = ChatWnd::CreateChatWnd(nullptr, 120, 80, 0, 0, 120, false, 0);
    ASSERT_NE(chat, nullptr);
    chat->setRoot(LayerColor::create({0, 128, 255, 255}, 60, 1000));
    chat->setUseCaptureImage(true);
    ASSERT_TRUE(chat->isUsingCaptureImage());
    CaptureWindow* window = chat->getCaptureWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(classAndTitle(window->handle()), std::make_pair(std::string("CHAT_CLASS"), std::string("游戏 聊天窗口")));
    EXPECT_TRUE(window->isShown());
    EXPECT_EQ(chat->surface(), static_cast<ChatSurface*>(window));
    const int width = chat->getClientWidth(), height = chat->getClientHeight();
    ASSERT_GT(height, 0);

    const CaptureBuffers& buffers = chat->captureBuffers();
    auto frame = [&] {
        chat->pollEvents();
        chat->render();
        runFrame();
    };
    // Two reads land in buffers 0 and 1 in turn; the picture is the layer's colour on the left
    // (bottom-up BGRA rows) and the clear colour right of it.
    for (const int ready : {0, 1}) {
        ASSERT_TRUE(testing::stepUntil(frame, [&] { return buffers.readyIndex() == ready; })) << ready;
        ASSERT_NE(buffers.readyPicture(), nullptr);
        EXPECT_EQ(buffers.capturedWidth(), 120);
        EXPECT_EQ(buffers.capturedHeight(), height);
        const std::uint8_t* row = buffers.readyPicture() + (height / 2) * 120 * 4;
        EXPECT_EQ(std::vector<int>(row + 10 * 4, row + 10 * 4 + 4), (std::vector<int>{255, 128, 0, 255}));
        EXPECT_EQ(std::vector<int>(row + 100 * 4, row + 100 * 4 + 4), (std::vector<int>{0, 0, 0, 0}));
    }

    // A new width while a read is on its way: that read is dropped, the next fills buffer 0.
    ASSERT_TRUE(testing::stepUntil([&] { runFrame(); }, [&] { return !chat->isCaptureInFlight(); }));
    chat->render();
    ASSERT_TRUE(chat->isCaptureInFlight());
    chat->setMaxWidth(150);
    EXPECT_EQ(buffers.nextIndex(), -1);
    ASSERT_TRUE(testing::stepUntil([&] { runFrame(); }, [&] { return !chat->isCaptureInFlight(); }));
    EXPECT_EQ(buffers.readyIndex(), -1);
    EXPECT_EQ(buffers.nextIndex(), 0);
    ASSERT_TRUE(testing::stepUntil(frame, [&] { return buffers.readyIndex() == 0; }));
    EXPECT_EQ(buffers.capturedWidth(), 150);

    chat->setUseCaptureImage(false);
    EXPECT_EQ(chat->getCaptureWindow(), nullptr);
    EXPECT_EQ(buffers.readyPicture(), nullptr);
    ASSERT_NE(chat->surface(), nullptr);
    EXPECT_TRUE(chat->surface()->isShown());  // the GL window is back
    EXPECT_EQ(chat->getClientWidth(), width);
    chat->setRoot(nullptr);
}

}  // namespace
}  // namespace engine
