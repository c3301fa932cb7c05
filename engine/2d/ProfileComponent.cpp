/*
 * Measures time on two threads and brings the results to the script handler. Game-thread sections
 * add up in one total, which publishFrame moves to its published value. Render time is taken by
 * command records: 92 starts a section, 94 closes it, and a function posted back to the game
 * thread stores the total. The render thread works on its own start and total fields, and the
 * finished number crosses over by value. A reference taken when 92 is written keeps the component
 * alive until that posted function has run.
 */
#include "engine/2d/ProfileComponent.h"

#include <time.h>

#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/window/InputRecords.h"

namespace engine {
namespace {

// Records: header, the component pointer at offset 4 (8 bytes), for 94 the publish flag at 12.
constexpr std::uint16_t kRecordRenderBegin = 92;
constexpr std::uint16_t kRecordRenderEnd = 93;
constexpr std::uint16_t kRecordRenderValue = 94;
constexpr std::uint32_t kPointerRecordSize = 12;
constexpr std::uint32_t kValueRecordSize = 16;
// These hold only with 8-byte pointers: 4 header bytes and the pointer make 12, and one flag byte
// more is aligned up to 16.
static_assert(kPointerRecordSize == kCommandHeaderSize + sizeof(void*));
static_assert(kValueRecordSize == alignCommandSize(kPointerRecordSize + 1));

// The 32-bit value wraps after about 71 minutes. Unsigned subtraction still gives the right length
// for shorter sections: from 4294967290 to 10 is 16 microseconds.
std::uint32_t monotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000u);
}

ProfileComponent::Clock g_clock = monotonicMicroseconds;

ProfileComponent* componentOf(const std::uint8_t* record) { return readCommandField<ProfileComponent*>(record, 4); }

void postToGameThread(std::function<void()> function) {
    Director::getInstance()->getScheduler()->performFunctionInGameThread(std::move(function));
}

std::uint32_t renderBeginRecord(const std::uint8_t* record) {
    componentOf(record)->renderBegin();
    return kPointerRecordSize;
}

// Closes the section without delivering it: the time stays in the running total and is part of the
// next record 94. The release is posted so that the reference is dropped on the game thread.
std::uint32_t renderEndRecord(const std::uint8_t* record) {
    ProfileComponent* component = componentOf(record);
    component->renderEnd();
    postToGameThread([component] { component->release(); });
    return kPointerRecordSize;
}

std::uint32_t renderValueRecord(const std::uint8_t* record) {
    ProfileComponent* component = componentOf(record);
    const bool publish = record[12] != 0;
    // Taken here, on the render thread that owns the running total; the posted function carries
    // just the number.
    const std::uint32_t total = component->takeRenderTime();
    postToGameThread([component, total, publish] {
        // Delivery comes before the release, which may drop the last reference.
        component->deliverRenderTime(total, publish);
        component->release();
    });
    return kValueRecordSize;
}

// Writes either record form; the flag and its three padding bytes exist only in the longer one.
// False when there is no buffer or no space.
bool writePointerRecord(std::uint16_t id, std::uint32_t size, ProfileComponent* component, bool flag) {
    ZQCommandBuffer* buffer = Director::getInstance()->getCommandBuffer();
    std::uint8_t* record = buffer ? buffer->alloc(size) : nullptr;
    if (!record) return false;
    writeCommandHeader(record, id, 0);
    writeCommandField(record, 4, component);
    if (size > kPointerRecordSize) {
        record[12] = flag ? 1 : 0;
        record[13] = record[14] = record[15] = 0;
    }
    return true;
}

}  // namespace

void ProfileComponent::setClock(Clock clock) { g_clock = clock ? clock : monotonicMicroseconds; }
std::uint32_t ProfileComponent::now() { return g_clock(); }

ProfileComponent::ProfileComponent() : Component(kProfile) { setName("profile"); }

ProfileComponent* ProfileComponent::create() {
    auto* component = new ProfileComponent;
    component->autorelease();
    return component;
}

void ProfileComponent::beginSample() { sampleStart_ = now(); }

void ProfileComponent::endSample() {
    const std::uint32_t at = now();
    updateTime_ += at - sampleStart_;
    // Moving the start forward keeps a repeated endSample from counting time twice: begin at 100,
    // ends at 130 and 150 add 30 and 20.
    sampleStart_ = at;
}

void ProfileComponent::publishFrame() {
    // The total is published and cleared before update calls the script handler, so the handler
    // reads the value of the finished frame.
    lastUpdateTime_ = updateTime_;
    updateTime_ = 0;
    update(0);
}

void ProfileComponent::renderBegin() { renderStart_ = now(); }

// Adds the section to the total and answers it; the value record then starts a new total.
std::uint32_t ProfileComponent::renderEnd() {
    const std::uint32_t at = now();
    renderTime_ += at - renderStart_;
    renderStart_ = at;
    return renderTime_;
}

std::uint32_t ProfileComponent::takeRenderTime() {
    const std::uint32_t total = renderEnd();
    renderTime_ = 0;
    return total;
}

void ProfileComponent::deliverRenderTime(std::uint32_t renderTime, bool publish) {
    lastRenderTime_ = renderTime;
    if (publish) update(0);
}

void ProfileComponent::writeRenderBegin() {
    // Retained before the record is written, since the render thread may use the pointer
    // afterwards; a failed write gives the reference back at once.
    retain();
    if (!writePointerRecord(kRecordRenderBegin, kPointerRecordSize, this, false)) release();
}

// Takes no reference of its own: the release posted by 94 balances the retain of an earlier
// writeRenderBegin, so the two calls have to come in pairs.
void ProfileComponent::writeRenderValue(bool publish) {
    writePointerRecord(kRecordRenderValue, kValueRecordSize, this, publish);
}

void registerProfileRecords() {
    // Later calls do nothing, so the installer is added once.
    static bool registered = false;
    if (registered) return;
    registered = true;
    addCommandHandlerInstaller([] {
        installCommandHandler(kRecordRenderBegin, renderBeginRecord);
        installCommandHandler(kRecordRenderEnd, renderEndRecord);
        installCommandHandler(kRecordRenderValue, renderValueRecord);
    });
    installHandlerOnRunningRenderThread(kRecordRenderBegin, renderBeginRecord);
    installHandlerOnRunningRenderThread(kRecordRenderEnd, renderEndRecord);
    installHandlerOnRunningRenderThread(kRecordRenderValue, renderValueRecord);
}

}  // namespace engine
