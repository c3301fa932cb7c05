/*
 * Edits UTF-16 text through a caret and an anchor. Positions set from outside pass through
 * clampToBoundary, so both ends stay inside the text and off the middle of a pair. Insertions
 * replace the selection with what fitting lets through, and changes to the text leave the
 * selection collapsed.
 */
#include "text/EditBuffer.h"

#include <algorithm>

namespace engine {

// The limit isn't applied here, so the held text may be longer than it; fitting then finds no
// room.
void EditBuffer::setText(std::u16string text) {
    text_ = std::move(text);
    caret_ = anchor_ = 0;
}

std::u16string EditBuffer::selectedText() const {
    return text_.substr(static_cast<std::size_t>(selectionStart()),
                        static_cast<std::size_t>(selectionEnd() - selectionStart()));
}

int EditBuffer::clampToBoundary(int position) const {
    position = std::clamp(position, 0, length());
    if (position > 0 && position < length() && isLowSurrogate(text_[static_cast<std::size_t>(position)]) &&
        isHighSurrogate(text_[static_cast<std::size_t>(position - 1)]))
        --position;
    return position;
}

void EditBuffer::select(int anchor, int caret) {
    anchor_ = clampToBoundary(anchor);
    caret_ = clampToBoundary(caret);
}

void EditBuffer::moveCaret(int position, bool extend) {
    caret_ = clampToBoundary(position);
    if (!extend) anchor_ = caret_;
}

std::u16string_view EditBuffer::fitting(std::u16string_view inserted) const {
    if (limit_ <= 0) return inserted;
    // The selection's units count as free because they will be replaced: limit 10, length 8 and 3
    // selected leave 10 - (8 - 3) = 5.
    const int room = limit_ - (length() - (selectionEnd() - selectionStart()));
    std::size_t fits = static_cast<std::size_t>(std::clamp(room, 0, static_cast<int>(inserted.size())));
    // A cut right after a high surrogate would keep half a pair, so the whole pair is left out.
    if (fits > 0 && fits < inserted.size() && isHighSurrogate(inserted[fits - 1])) --fits;
    return inserted.substr(0, fits);
}

int EditBuffer::replaceSelection(std::u16string_view inserted) {
    const int start = selectionStart(), end = selectionEnd();
    const std::size_t fits = fitting(inserted).size();
    // With a selection and nothing fitting, the call still goes on and deletes the selection.
    if (fits == 0 && start == end) return 0;
    text_.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), inserted.substr(0, fits));
    caret_ = anchor_ = start + static_cast<int>(fits);
    return static_cast<int>(fits);
}

void EditBuffer::erase(int start, int count) {
    // A range ending inside a pair takes the whole pair.
    const int from = clampToBoundary(start);
    int to = std::clamp(start + std::max(count, 0), from, length());
    if (clampToBoundary(to) != to) ++to;
    text_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    caret_ = anchor_ = from;
}

// Stepping back onto a low surrogate moves one unit further, to the start of its pair; -1 clamps
// to 0.
int EditBuffer::previousBoundary(int position) const { return clampToBoundary(position - 1); }

int EditBuffer::nextBoundary(int position) const {
    position = std::clamp(position, 0, length());
    if (position == length()) return position;
    const bool pair = isHighSurrogate(text_[static_cast<std::size_t>(position)]) && position + 1 < length() &&
                      isLowSurrogate(text_[static_cast<std::size_t>(position + 1)]);
    return position + (pair ? 2 : 1);
}

int EditBuffer::lineStart(int position) const {
    const std::size_t at = static_cast<std::size_t>(std::clamp(position, 0, length()));
    // The search starts one unit back, so a position on a line feed belongs to the line that feed
    // ends. At 0 the subtraction would wrap round and search the whole text.
    const std::size_t feed = at == 0 ? std::u16string::npos : text_.rfind(u'\n', at - 1);
    return feed == std::u16string::npos ? 0 : static_cast<int>(feed + 1);
}

int EditBuffer::lineEnd(int position) const {
    const std::size_t feed = text_.find(u'\n', static_cast<std::size_t>(std::clamp(position, 0, length())));
    return feed == std::u16string::npos ? length() : static_cast<int>(feed);
}

}  // namespace engine
