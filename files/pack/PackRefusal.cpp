/*
 * Turns the reason a pack did not open into one log line. The refusal's kind picks the wording,
 * the file size and header fields kept with it supply the numbers, and the text goes to
 * logFileMistake with the list path and line number.
 */
#include "files/pack/PackRefusal.h"

#include "files/FileMistake.h"

namespace engine {
namespace {

std::string bytesText(uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

std::string foundText(std::string_view name, const PackRefusal& refusal) {
    using Kind = PackRefusal::Kind;
    const std::string file = quotedWord(shownName(name));
    const PackHeader& h = refusal.header;
    switch (refusal.kind) {
    case Kind::Missing: return "no file " + file;
    case Kind::Unreadable: return file + ", which could not be read as a file";
    case Kind::Short:
        return file + " of " + bytesText(refusal.fileSize) + ", no larger than a pack's " +
               std::to_string(kPackHeaderSize) + "-byte header";
    case Kind::Magic: {
        // The magic is held as a number, so it is laid out as bytes again to be quoted as text.
        // The array has no closing zero, hence the explicit length.
        uint8_t magic[4];
        storeU32(magic, h.magic);
        return file + " starting with " +
               quotedWord(shownName(std::string_view(reinterpret_cast<const char*>(magic), sizeof magic))) +
               " instead of 'PACK'";
    }
    case Kind::NoEntries: return file + " with no entries";
    case Kind::IndexOutside:
        return file + " whose index of " + std::to_string(h.count) + " entries at " + std::to_string(h.indexOffset) +
               " lies outside its " + bytesText(refusal.fileSize);
    case Kind::DataOutside:
        return file + " whose entry data start " + std::to_string(h.dataStart) + " lies outside its " +
               bytesText(refusal.fileSize);
    case Kind::None: break;
    }
    // Reached for Kind::None, which has nothing to explain, so the name stands alone.
    return file;
}

}  // namespace

void logPackListMistake(std::string_view listPath, int lineNumber, std::string_view name, const PackRefusal& refusal) {
    logFileMistake(listPath, "line " + std::to_string(lineNumber), foundText(name, refusal), "a PACK file");
}

}  // namespace engine
