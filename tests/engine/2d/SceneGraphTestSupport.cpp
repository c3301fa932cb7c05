/*
 * Lets scene-graph tests check drawing at two levels: the nodes that were drawn, through a log the
 * nodes append to, and the command records written, through a walk over the director's buffer. The
 * walk starts at an offset saved in set-up or by a later clear, and steps from header to header by
 * a size looked up from the id. Both record readers share that start, so a clear moves the view of
 * both.
 */
#include "SceneGraphTestSupport.h"

#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/Director.h"
#include "tests/support/SceneRecordSizes.h"

namespace engine::testing {

std::vector<std::string> DrawLog::names() const {
    std::vector<std::string> result;
    for (const Entry& e : entries) result.push_back(e.name);
    return result;
}

// The log is held as a bare pointer, so it must outlive the node's draws.
RecordingNode* RecordingNode::create(DrawLog* log, const std::string& name) {
    auto* node = new RecordingNode();
    node->log_ = log;
    node->setName(name);
    node->setContentSize({10, 10});
    node->autorelease();
    return node;
}

void RecordingNode::draw(const Mat4& transform, std::uint32_t flags) {
    log_->entries.push_back({getName(), flags, transform});
}

void SceneGraphTest::SetUp() {
    Director* director = Director::getInstance();
    director->setWinSize({640, 480});
    clearRecords();
}

// Erases nothing: the start mark just moves to the buffer's current end.
void SceneGraphTest::clearRecords() { recordStart_ = Director::getInstance()->getCommandBuffer()->getUsedSize(); }

std::vector<std::uint16_t> SceneGraphTest::recordIds() const {
    std::vector<std::uint16_t> ids;
    const ZQCommandBuffer* buffer = Director::getInstance()->getCommandBuffer();
    for (std::uint32_t offset = recordStart_; offset < buffer->getUsedSize();) {
        const std::uint8_t* header = buffer->dataAt(offset, 4);
        if (!header) break;
        const std::uint16_t id = readCommandField<std::uint16_t>(header, 0);
        ids.push_back(id);
        const std::uint32_t size = sceneRecordSize(id);
        // A size of 0 would leave the offset in place and loop forever, so the walk stops here
        // with the id already listed.
        if (size == 0) break;
        offset += size;
    }
    return ids;
}

const std::uint8_t* SceneGraphTest::recordAt(std::size_t index) const {
    const ZQCommandBuffer* buffer = Director::getInstance()->getCommandBuffer();
    std::uint32_t offset = recordStart_;
    for (std::size_t i = 0; offset < buffer->getUsedSize(); ++i) {
        const std::uint8_t* header = buffer->dataAt(offset, 4);
        if (!header) return nullptr;
        const std::uint16_t id = readCommandField<std::uint16_t>(header, 0);
        if (i == index) return buffer->dataAt(offset, sceneRecordSize(id));
        if (sceneRecordSize(id) == 0) return nullptr;
        offset += sceneRecordSize(id);
    }
    return nullptr;
}

}  // namespace engine::testing
