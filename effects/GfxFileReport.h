#pragma once
// Where the gfx reader guesses, it logs the line every hand-written file gets
// (files/FileMistake.h): the file, the line, the key and what was found against what was
// expected. What loads is unchanged. Keys are known by their hash, so a mistyped key or a
// list count larger than its entries read as an unknown key; once a list met one, the rest of
// its emitter record is misread and reported no further.
#include <string>
#include <string_view>

#include "files/FileMistake.h"

namespace engine {
class CTextTokenReader;
}

namespace Eff3D {

class GfxFileReport {
public:
    // The reader's text is borrowed for the report's life.
    GfxFileReport(const std::string& file, const engine::CTextTokenReader& reader);

    // A new emitter record starts: its mistakes are reported again.
    void startRecord() { misread_ = false; }
    // An operand token of key (the key's token, borrowed from the text): an int read as value,
    // or a real.
    void checkInt(std::string_view key, std::string_view token, int value);
    void checkReal(std::string_view key, std::string_view token);
    // The key token is none of its list's, as entry index (from 0) of count.
    void unknownKey(std::string_view key, const char* list, int index, int count);
    // The text ended at entry index (from 0) of a list or of the emitters, of count.
    void endedEarly(const char* what, int index, int count);

private:
    void checkNumber(std::string_view key, std::string_view token, bool integer, int value);
    void report(std::string_view token, std::string_view where, const std::string& found, std::string_view expected);

    const std::string& file_;
    const engine::CTextTokenReader& reader_;
    engine::TextLineCounter lines_;
    bool misread_ = false;
};

}  // namespace Eff3D
