// The texture module's text through the installed renderers: a synchronous text texture on the
// game thread and an asynchronous one made by the text job while the game thread renders too.
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureReadback.h"
#include "engine/renderer/TextureText.h"
#include "tests/support/StepUntil.h"
#include "text/TextServices.h"

namespace engine::testing {
namespace {

class TextTexture : public RenderGroupPixels {
protected:
    void SetUp() override {
        installTextServices();
        RenderGroupPixels::SetUp();
    }
    static FontDefinition definition() {
        FontDefinition d;
        d.fontName = "Helvetica";
        d.fontSize = 20;
        return d;
    }
};

TEST_F(TextTexture, SynchronousAndAsynchronousTextTextures) {
    setIsLabelCompressToRGBA4444(false);
    auto* sync = new Texture2D();
    ASSERT_TRUE(initTextureWithString(*sync, "Text", definition(), false));
    EXPECT_EQ(sync->getResState(), Texture2D::kResLoaded);
    EXPECT_GT(sync->getPixelsWide(), 30);
    EXPECT_GT(sync->getPixelsHigh(), 15);

    auto* async = new Texture2D();
    ASSERT_TRUE(initTextureWithString(*async, "Worker text", definition(), true));
    // The game thread renders on while the text job draws.
    for (int i = 0; i < 20; ++i) {
        auto* more = new Texture2D();
        EXPECT_TRUE(initTextureWithString(*more, "frame " + std::to_string(i), definition(), false));
        more->release();
    }
    EXPECT_TRUE(stepUntil([&] { drawFrames(1); }, [&] { return async->getResState() == Texture2D::kResLoaded || async->getResState() == Texture2D::kResFailed; }));
    EXPECT_EQ(async->getResState(), Texture2D::kResLoaded);
    EXPECT_GT(async->getPixelsWide(), sync->getPixelsWide());
    drawFrames();
    // White text: some pixel of the image is white and opaque.
    bool found = false;
    for (int x = 0; x < sync->getPixelsWide() && !found; ++x)
        for (int y = 0; y < sync->getPixelsHigh() && !found; ++y) {
            const TexelColor c = sync->getPixel(x, y);
            found = c.r == 255 && c.g == 255 && c.b == 255 && c.a > 200;
        }
    EXPECT_TRUE(found);
    sync->release();
    async->release();
}

}  // namespace
}  // namespace engine::testing
