#pragma once
// Simplified <-> traditional Chinese conversion with dictionaries that the scripts fill, in
// extended GBK or in UTF-8, and ASCII case and full-width folding. Game thread only.
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace engine {

// Resets the GBK dictionary tables to identity and empties the UTF-8 dictionaries. The first
// entry added puts this into the director's purge (step 22). The GBK code page tables
// themselves never change.
void InitGBKTables();

// Converts in place (the text never grows). isUtf8 selects the UTF-8 dictionary; otherwise the
// text is extended GBK.
void Simpl2TradInPlace(std::string& text, bool isUtf8);

// Option bits of Trad2SimplInPlace.
enum Trad2SimplOption : int {
    kTrad2SimplLower = 1,      // ASCII letters to lower case
    kTrad2SimplUpper = 2,      // ASCII letters to upper case (without kTrad2SimplLower)
    kTrad2SimplHalfWidth = 4,  // full-width forms to half width
    kTrad2SimplDictionary = 8, // the traditional-to-simplified dictionary
};
// Answers -1, or for GBK text with kTrad2SimplDictionary the byte position of the first
// character that has no dictionary entry and lies outside GB2312 (it may be traditional).
// UTF-8 text is cut after the last well-formed character.
int Trad2SimplInPlace(std::string& text, int option, bool isUtf8);

// UTF-8 entries: (traditional, simplified) packed characters; a key already present keeps its
// first value. flush empties both dictionaries first.
void AddTrad2SimplDictEntriesUtf8(std::span<const std::pair<uint32_t, uint32_t>> entries, bool flush);
// GBK entries: traditional code in the high 16 bits, simplified code in the low 16 bits; later
// entries overwrite earlier ones. flush resets both tables to identity first.
void AddTrad2SimplDictEntriesGbk(std::span<const uint32_t> entries, bool flush);

}  // namespace engine
