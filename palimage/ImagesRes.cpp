/*
 * Reads an image file into frames whose lines are coded pixel runs, ready for decoding. ReadTagged
 * takes the header, readFrames the frame table, line sizes, palette and pixels, and buildLines
 * cuts the pixels into lines. A redirect record instead names another file, which is either left
 * to the image set that is loading or read here and attached through CopyFrom; the palette, and
 * the frames unless shifted, then come from that target. Lines and palette point into block_, so
 * the resource owning the block must live as long as its frames are used.
 */
#include "palimage/ImagesRes.h"

#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/image/Image.h"
#include "engine/image/LoadRecord.h"
#include "files/FileUtils.h"
#include "utils/GbkConvert.h"
#include "utils/TextTokenReader.h"

#include <cstdlib>
#include <functional>
#include <cstring>

namespace engine {

// Little-endian reads over the file; a short read answers false and moves nothing.
struct ByteCursor {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    size_t remaining() const { return size - pos; }
    bool take(size_t count, const uint8_t*& out) {
        // Comparing with what is left, rather than adding count to pos, cannot overflow for a huge
        // count.
        if (count > remaining()) {
            logDebug("warning: bundle reader out of range");
            return false;
        }
        out = data + pos;
        pos += count;
        return true;
    }
};

namespace {

constexpr const char* kSource = "palimage/ImagesRes";

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

constexpr size_t kPaletteBytes = 1024;

struct TagInfo {
    int entryWidth;
    bool hasPalette;
    bool sixteenBit;
    bool sharedLines;
};

// Bit 0 of the digit gives two-byte line sizes, bit 1 shared lines for 'I', and bit 2 the lack of
// a palette. I3 has two-byte sizes, a 16-bit palette and shared lines; T4 has one-byte sizes, no
// palette and no sharing.
bool tagInfo(uint8_t letter, uint8_t digitByte, TagInfo& info) {
    if ((letter != 'I' && letter != 'T') || digitByte < '0' || digitByte > '7') return false;
    const int digit = digitByte - '0';
    info.entryWidth = (digit & 1) ? 2 : 1;
    info.hasPalette = !(digit & 4);
    info.sixteenBit = letter == 'I';
    info.sharedLines = letter == 'I' && (digit & 2);
    return true;
}

int32_t orZero(int32_t value) { return value == CTextTokenReader::kMissingInt ? 0 : value; }

}  // namespace

CImagesRes::~CImagesRes() {
    if (target_) target_->release();
}

// Parses the record as text: tag word, package, file and two shifts, in that order. The names are
// converted from GBK to UTF-8, and a missing shift becomes 0.
CImagesRes::Redirect CImagesRes::ReadRedirect(const uint8_t* bytes, size_t size) {
    CTextTokenReader reader;
    reader.SetData(reinterpret_cast<const char*>(bytes), int32_t(std::min<size_t>(size, INT32_MAX)), false);
    Redirect redirect;
    reader.ReadString();  // the tag word
    redirect.package = ConvertGBKToUTF8(reader.ReadString());
    redirect.file = ConvertGBKToUTF8(reader.ReadString());
    redirect.shiftX = orZero(reader.ReadInt());
    redirect.shiftY = orZero(reader.ReadInt());
    return redirect;
}

bool CImagesRes::Load(const uint8_t* bytes, size_t size, const std::string& name, const std::string& package,
                      const ImagesLoadContext* context) {
    SetName(name);
    return loadAt(bytes, size, package, context, context ? context->depth : 0);
}

bool CImagesRes::loadAt(const uint8_t* bytes, size_t size, const std::string& package,
                        const ImagesLoadContext* context, int depth) {
    if (!bytes || size < kHeaderSize) {
        logError("Error: Failed to read Igs header!");
        return false;
    }
    if (!IsRedirect(bytes, size)) return ReadTagged(bytes, size);

    // Redirects may name each other in a ring; a chain this deep is one.
    if (depth >= kMaxRedirectDepth) {
        logResError(kSource, __func__, "ERROR_RES", GetName().c_str(), 0, "redirects nested deeper than %d",
                    kMaxRedirectDepth);
        return false;
    }
    const Redirect redirect = ReadRedirect(bytes, size);
    // The set loads the target itself and this resource stays empty; CImages then leaves the
    // record unbound.
    if (context && context->images) return context->images->loadRedirect(redirect.file, redirect.package, depth + 1);

    const std::string path = redirect.package + "/" + redirect.file;
    Data data;
    {
        LoadRecord record("CImagesRes::Load:" + path + "\n");
        FileUtils* files = FileUtils::getInstance();
        data = files->getData(files->fullPathForFilename(path), false, true);
    }
    if (data.isNull()) {
        logError("ERROR: CImagesRes::Load file not found:%s", path.c_str());
        return false;
    }
    auto* next = new CImagesRes(redirect.file);
    if (!next->loadAt(data.getBytes(), data.getSize(), redirect.package, nullptr, depth + 1)) {
        next->release();
        return false;
    }
    // Hands over the reference that came with new, so next must not be released here.
    CopyFrom(next, redirect.shiftX, redirect.shiftY, true);
    return true;
}

// Serves as the resource manager's read callback, on the load worker when async is set. In that
// case whatever touches the set or the load state is posted to the game thread. Where a handler is
// given, each asynchronous way out posts one releaseHandler, matching the retain in
// CImages::LoadAsync; a new return path must do the same.
bool CImagesRes::ReadIgs(CImagesRes* res, const uint8_t* bytes, size_t size, const std::string&,
                         const std::string&, bool async, const ImagesLoadContext& context) {
    ImagesRedirectHandler* images = context.images;
    auto post = [](std::function<void()> function) { getGameScheduler()->performFunctionInGameThread(std::move(function)); };
    if (bytes && size >= kHeaderSize && !IsRedirect(bytes, size)) {
        if (res->ReadTagged(bytes, size)) {
            if (!async) {
                res->SetLoadState(kLoaded);
                return true;
            }
            // Counts belong to the game thread: the cache's job holds the resource until its
            // completion, which is queued behind this function on the same game-thread queue.
            post([res, images] {
                res->SetLoadState(kLoaded);
                if (images) {
                    images->resourceLoaded(res);
                    images->releaseHandler();
                }
            });
            return true;
        }
    } else if (bytes && size >= kHeaderSize && context.followRedirect && images) {
        const Redirect redirect = ReadRedirect(bytes, size);
        if (!async) {
            images->loadRedirectFromCache(redirect.file, redirect.package, false, context.followRedirect);
            return true;
        }
        // The redirect is copied into the closure, which can run after this function and its
        // locals are gone.
        post([images, redirect, follow = context.followRedirect] {
            images->loadRedirectFromCache(redirect.file, redirect.package, true, follow);
            images->releaseHandler();
        });
        return true;
    } else if (bytes && size < kHeaderSize) {
        logError("Error: Failed to read Igs header!");
    }
    if (async && images) post([images] { images->releaseHandler(); });
    return false;
}

bool CImagesRes::ReadTagged(const uint8_t* bytes, size_t size) {
    ByteCursor cursor{bytes, size};
    const uint8_t* header = nullptr;
    if (!cursor.take(kHeaderSize, header)) {
        logError("Error: Failed to read Igs header!");
        return false;
    }
    TagInfo info;
    // Rejects unknown tags before any member changes, and lets readFrames use the same tag without
    // testing it again.
    if (!tagInfo(header[0], header[1], info)) return false;
    directions_ = u16(header + 2);
    framesPerDirection_ = u16(header + 4);
    valueA_ = u16(header + 6);
    valueB_ = u16(header + 8);
    keyX_ = int16_t(u16(header + 10));
    keyY_ = int16_t(u16(header + 12));
    sharedLines_ = info.sharedLines;
    trueColour_ = header[0] == 'T';
    return readFrames(char(header[0]), header[1] - '0', cursor);
}

bool CImagesRes::readFrames(char letter, int digit, ByteCursor& cursor) {
    TagInfo info;
    tagInfo(uint8_t(letter), uint8_t('0' + digit), info);

    // The table is sized only once the file is known to hold every header.
    const uint64_t count = uint64_t(directions_) * uint64_t(framesPerDirection_);
    const uint8_t* headers = nullptr;
    if (!cursor.take(size_t(count * 8), headers)) return false;
    frames_.assign(size_t(count), CImageFrame{});
    ownsFrames_ = true;
    for (size_t i = 0; i < frames_.size(); ++i) {
        const uint8_t* h = headers + i * 8;
        frames_[i].x = int16_t(u16(h));
        frames_[i].y = int16_t(u16(h + 2));
        frames_[i].width = u16(h + 4);
        frames_[i].height = u16(h + 6);
    }

    const uint8_t* countBytes = nullptr;
    if (!cursor.take(4, countBytes)) return false;
    const uint32_t lineCount = u32(countBytes);
    const size_t remaining = cursor.remaining();
    if (block_) logError("data has malloc, why?");
    else if (GetName().empty()) logError("CImagesRes::DataManager::Malloc must not empty!");
    const uint64_t tableBytes = uint64_t(lineCount) * uint64_t(info.entryWidth);
    const uint8_t* table = nullptr;
    if (!cursor.take(size_t(std::min<uint64_t>(tableBytes, SIZE_MAX)), table)) return false;

    // The block holds the rest of the file with the palette grown to 1024 bytes. The largest
    // growth is 1024 - 512 = 512 for a 16-bit palette, against 256 for a 768-byte one, so 516
    // extra bytes are enough.
    const size_t blockSize = remaining + 516;
    block_ = std::make_unique<uint8_t[]>(blockSize);
    std::memcpy(block_.get(), table, size_t(tableBytes));
    uint8_t* paletteSlot = block_.get() + tableBytes;
    palette_ = info.hasPalette ? paletteSlot : nullptr;
    const size_t paletteFileBytes = info.hasPalette ? (info.sixteenBit ? 512 : 768) : 0;

    // A table opening with two zero bytes marks a file that holds its palette only.
    const bool paletteOnly = tableBytes >= 2 && lineCount != 1 && table[0] == 0 && table[1] == 0;
    const uint8_t* palette = nullptr;
    if (info.hasPalette) {
        if (!cursor.take(paletteFileBytes, palette)) return false;
        ExpandPalette(paletteSlot, palette, info.sixteenBit);
    }
    // Pixel data stays pending and the frames keep empty lines, so ConvertToImage answers false
    // for them.
    if (paletteOnly) return true;
    pixelDataPending_ = false;

    const size_t pixelBytes = cursor.remaining();
    uint8_t* pixels = paletteSlot + (info.hasPalette ? kPaletteBytes : 0);
    const uint8_t* source = nullptr;
    cursor.take(pixelBytes, source);
    std::memcpy(pixels, source, pixelBytes);
    memSize_ += int(blockSize);
    return buildLines(pixels, pixelBytes, block_.get(), lineCount, info.entryWidth);
}

bool CImagesRes::buildLines(const uint8_t* pixels, size_t pixelBytes, const uint8_t* sizes, uint32_t count,
                            int width) {
    uint64_t lines = 0;
    for (const CImageFrame& frame : frames_) lines += uint64_t(frame.height);
    // With this checked once, nextSize cannot run past the table; sizes beyond the sum of the
    // heights are ignored.
    if (lines > count) {
        logResError(kSource, __func__, "ERROR_RES", GetName().c_str(), 1, "%u line sizes for %llu lines", count,
                    static_cast<unsigned long long>(lines));
        return false;
    }
    size_t p = 0;
    uint32_t entry = 0;
    auto nextSize = [&]() -> uint32_t {
        const uint32_t s = width == 2 ? u16(sizes + 2 * entry) : sizes[entry];
        ++entry;
        return s;
    };
    std::vector<ImageLine> chunks;
    for (CImageFrame& frame : frames_) {
        chunks.clear();
        for (int j = 0; j < frame.height; ++j) {
            const uint32_t s = nextSize();
            if (s > pixelBytes - p) {
                logResError(kSource, __func__, "ERROR_RES", GetName().c_str(), 1,
                            "line sizes run past the pixel data");
                return false;
            }
            chunks.push_back({pixels + p, s});
            p += s;
        }
        if (!sharedLines_) {
            frame.lines = chunks;
            continue;
        }
        // Line j shows chunk j - 1, or chunk j - 2 when chunk j - 1 opens with a zero byte; the
        // last chunk is consumed but not shown.
        frame.lines.resize(chunks.size());
        // With chunks A, B, C, D the lines are A, A, B, C. If B opens with a zero byte, the third
        // line shows A instead, giving A, A, A, C.
        for (size_t j = 0; j < chunks.size(); ++j) {
            if (j == 0) {
                frame.lines[j] = chunks[0];
                continue;
            }
            const ImageLine& before = chunks[j - 1];
            // The size is tested first because an empty chunk has no byte to read.
            const bool zero = before.size == 0 || before.bytes[0] == 0;
            frame.lines[j] = zero ? chunks[j >= 2 ? j - 2 : 0] : before;
        }
    }
    return true;
}

void CImagesRes::ExpandPalette(uint8_t* out, const uint8_t* palette, bool sixteenBit) {
    for (int i = 0; i < 256; ++i, out += 4) {
        if (sixteenBit) {
            // Red is the top five bits and blue the low five: 0xF81F gives F8, 00, F8, with the
            // low bits of each result left at zero.
            const uint16_t c = u16(palette + 2 * i);
            out[0] = uint8_t((c >> 8) & 0xF8);
            out[1] = uint8_t((c >> 3) & 0xFC);
            out[2] = uint8_t((c << 3) & 0xFF);
        } else {
            const uint8_t* bgr = palette + 3 * i;
            out[0] = bgr[2];
            out[1] = bgr[1];
            out[2] = bgr[0];
        }
        out[3] = 255;
    }
}

// Makes this resource a view of target. Without a shift it keeps no frames and reads the target's;
// with one it copies the table and moves it, while the copied lines still point into the target's
// block, which the reference in target_ keeps alive.
void CImagesRes::CopyFrom(CImagesRes* target, int32_t shiftX, int32_t shiftY, bool takesReference) {
    memSize_ = target->memSize_;
    directions_ = target->directions_;
    framesPerDirection_ = target->framesPerDirection_;
    valueA_ = target->valueA_;
    valueB_ = target->valueB_;
    keyX_ = target->keyX_;
    keyY_ = target->keyY_;
    trueColour_ = target->trueColour_;
    sharedLines_ = target->sharedLines_;
    palette_ = nullptr;
    block_.reset();
    if (!takesReference) target->retain();
    if (target_) target_->release();
    target_ = target;
    frames_.clear();
    ownsFrames_ = shiftX != 0 || shiftY != 0;
    if (ownsFrames_) {
        // A shift of (5, -3) moves a frame at (10, 20) to (15, 17), and the key by the same
        // amount.
        keyX_ += shiftX;
        keyY_ += shiftY;
        frames_ = target->frames();
        for (CImageFrame& frame : frames_) {
            frame.x += shiftX;
            frame.y += shiftY;
        }
    }
    // Makes CImages::IsLoading ask the target for its state rather than rely on this resource's
    // own flag.
    pixelDataPending_ = true;
}

const std::vector<CImageFrame>& CImagesRes::frames() const {
    // The target may be a copy itself, so the call can pass down a chain until a resource with its
    // own table answers.
    return ownsFrames_ || !target_ ? frames_ : target_->frames();
}

const CImageFrame* CImagesRes::frameAt(int direction, int frame) const {
    if (direction < 0 || frame < 0 || direction >= directions_ || frame >= framesPerDirection_) return nullptr;
    const auto& table = frames();
    // Frames are stored direction by direction: with 8 per direction, direction 2, frame 3 is
    // entry 2 x 8 + 3 = 19. A table not yet filled gives null.
    const size_t index = size_t(direction) * size_t(framesPerDirection_) + size_t(frame);
    return index < table.size() ? &table[index] : nullptr;
}

const uint8_t* CImagesRes::GetPalette() const { return target_ ? target_->GetPalette() : palette_; }

bool CImagesRes::IsPixelDataPending() const { return target_ ? target_->IsPixelDataPending() : pixelDataPending_; }

// Tests by address, not by content. An unshifted copy shares its target's table, so both claim the
// same frame, while a shifted copy owns different addresses.
bool CImagesRes::ContainsFrame(const CImageFrame* frame) const {
    const auto& table = frames();
    return frame && !table.empty() && frame >= table.data() && frame < table.data() + table.size();
}

}  // namespace engine
