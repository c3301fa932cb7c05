#pragma once
// Reference-counted UTF-8 text addressed by displayed character: an emoji stays one character
// with its joiners and modifiers (see UTF8StringSplit.h). The character list is built on
// demand and kept until the text changes.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class UTF8String : public Ref {
public:
    // separateCodePoints splits every code point apart instead of joining.
    explicit UTF8String(std::string_view text, bool separateCodePoints = false);
    ~UTF8String() override;

    const std::string& getString() const { return text_; }
    // An unchanged text keeps its list; another one is split at once.
    void setString(std::string_view text);

    int length();
    // The character at index, or the last one past the end; empty when there is none.
    std::string getCharAt(unsigned index);
    const std::vector<std::string>& characters();
    // Characters [start, end) with the rules of a script slice (negative values count from the end).
    std::string getSubString(int start, int end);
    // Inserts before the character at min(position, length()); the text is rebuilt from the list.
    void insertString(std::string_view text, unsigned position);
    void appendString(std::string_view text);
    void deleteCharactersInRange(unsigned start, unsigned count);

    std::string toGBK() const;
    bool hasChineseChar() const;
    // Moves a cursor position in UTF-16 units off the middle of a character: the sum of the
    // characters' units from the start while it stays below position; 0 for malformed text.
    int snapUnitOffset(int position) const;
    // The UTF-16 units of the first count code points (all of them past the end); 0 for
    // malformed text.
    int getUTF16Pos(unsigned count) const;

private:
    std::vector<std::string>& list();
    void rebuildText();

    std::string text_;
    std::vector<std::string> characters_;
    bool separateCodePoints_;
};

}  // namespace engine
