#pragma once
// What the 2D and 3D draw nodes' draw records share: the twin, order, blend, transform, visit
// flags, colour and line width at the same offsets, and the twin kept alive while a render
// texture records.
#include <cstdint>

#include "engine/2d/Node.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/ThreadTaskManager.h"

namespace engine {

// The twin's commands outlive the frame in a render texture pass, so it holds itself until
// they are drawn.
template <class Twin>
void retainTwinForRenderTarget(Twin* twin) {
    ThreadTaskManager::getInstance()->postRenderTask([twin] { twin->retainForTemporaryCommands(); });
}

// Reserves the record and writes the shared head; null when the buffer could not grow.
template <class Record, class DrawNodeT>
std::uint8_t* writeDrawNodeRecordHead(const DrawNodeT& node, const Mat4& transform, std::uint32_t flags) {
    std::uint8_t* record = beginCommandRecord(*node.getCommandBuffer(), Record::kSize, Record::kId, 0);
    if (!record) return nullptr;
    writeCommandField(record, Record::kProxy, node.getProxy());
    writeCommandField(record, Record::kGlobalZ, node.getGlobalZOrder());
    writeCommandField(record, Record::kOrderKey, node.getDrawOrderKey());
    writeCommandField(record, Record::kBlendSrc, node.getBlendFunc().src);
    writeCommandField(record, Record::kBlendDst, node.getBlendFunc().dst);
    writeCommandField(record, Record::kTransform, transform.m);
    writeCommandField(record, Record::kFlags, flags);
    const Color3B& c = node.getDisplayedColor();
    const std::uint8_t colour[4] = {c.r, c.g, c.b, node.getDisplayedOpacity()};
    writeCommandField(record, Record::kColor, colour);
    writeCommandField(record, Record::kLineWidth, node.getLineWidth());
    return record;
}

}  // namespace engine
