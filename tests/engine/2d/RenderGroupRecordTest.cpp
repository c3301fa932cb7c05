// The group drawers' handlers answer the sizes of their record layouts (a record naming no twin
// is skipped whole, never misread).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/2d/ClippingNodeProxy.h"
#include "engine/2d/GroupRenderNodeProxy.h"
#include "engine/2d/LayerColorProxy.h"
#include "engine/2d/ScissorNodeProxy.h"
#include "engine/2d/SpriteColor.h"
#include "engine/base/CommandHandlers.h"
#include "engine/renderer/CanvasProxy.h"

namespace engine::testing {
namespace {

TEST(RenderGroupRecords, HandlersAnswerTheirLayoutSizes) {
    // Pairs a handler with the size its layout declares. The same size serves twice for clipping,
    // because the after-stencil and end handlers share ClippingStepRecord.
    struct Case {
        CommandHandler handler;
        std::uint32_t size;
    };
    const Case cases[] = {
        {&RCMD_LayerColorDraw_impl, LayerColorDrawRecord::kSize},
        {&RCMD_ClippingNodeBegin_impl, ClippingBeginRecord::kSize},
        {&RCMD_ClippingNodeAfterStencil_impl, ClippingStepRecord::kSize},
        {&RCMD_ClippingNodeEnd_impl, ClippingStepRecord::kSize},
        {&RCMD_GroupRenderNodeBegin_impl, GroupRenderBeginRecord::kSize},
        {&RCMD_GroupRenderNodeEnd_impl, GroupRenderEndRecord::kSize},
        {&RCMD_ScissorNodeBegin_impl, ScissorBeginRecord::kSize},
        {&RCMD_ScissorNodeEnd_impl, ScissorEndRecord::kSize},
        {&RCMD_SpriteAlphaTestShader_impl, ShaderKindRecord::kSize},
        {&RCMD_CanvasDraw_impl, CanvasDrawRecord::kSize},
    };
    for (const Case& c : cases) {
        // The buffer is exactly as long as the layout, so a handler has no spare bytes to read
        // beyond its own record.
        const std::vector<std::uint8_t> record(c.size, 0);
        // A reader that advances by this answer would land inside a neighbouring record if it were
        // off by even one byte.
        EXPECT_EQ(c.handler(record.data()), c.size);
        // Whole multiples of four keep the next record aligned: a 12-byte record starting at
        // offset 8 ends at 20, again a multiple of four.
        EXPECT_EQ(c.size % 4, 0u);
    }
}

}  // namespace
}  // namespace engine::testing
