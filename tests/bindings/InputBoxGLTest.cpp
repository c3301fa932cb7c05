// CInputBox's button from a render texture: the render thread reads the texture, then the
// game thread lets go of the box and the texture.
#include "ResourceGLHost.h"
#include "script/RefObject.h"

namespace engine::testing {
namespace {

using InputBoxGL = ResourceBindingGLTest;

TEST_F(InputBoxGL, ButtonFromRenderTextureHoldsBothUntilTheReadIsDone) {
    upload("rt = CRenderTexture(4, 4)\nb = CInputBox()");
    Ref* texture = Python::liveRef(eval("rt").get());
    Ref* box = Python::liveRef(eval("b").get());
    ASSERT_TRUE(texture && box);
    const int textureCount = texture->getReferenceCount(), boxCount = box->getReferenceCount();
    run("b.AddBtnWithRenderTexture(1, 40.0, rt)");
    EXPECT_EQ(texture->getReferenceCount(), textureCount + 1);
    EXPECT_EQ(box->getReferenceCount(), boxCount + 1);
    frames(3);
    EXPECT_EQ(texture->getReferenceCount(), textureCount);
    EXPECT_EQ(box->getReferenceCount(), boxCount);
    // A dead wrapper lends nothing.
    run("dead = CRenderTexture()\nb.AddBtnWithRenderTexture(1, 40.0, dead)");
    EXPECT_EQ(box->getReferenceCount(), boxCount);
}

}  // namespace
}  // namespace engine::testing
