// The token reader's loops against the token rules written plainly, one byte at a time, over
// many generated texts: separators, line ends, NULs inside borrowed bytes, tokens longer than
// the number and text buffers, and bytes after a borrowed text's size that must stay unread.
#include "utils/TextTokenReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace engine {
namespace {

class PlainTokens {
public:
    PlainTokens(const std::string& bytes, size_t size) : bytes_(bytes), size_(size) {}

    // The reader's answer for NextToken; found is false where it leaves the buffer untouched.
    char next(bool restart, bool stopAtLineEnd, std::string& token, bool& found) {
        if (restart) cursor = 0;
        found = false;
        token.clear();
        for (char c; (c = at(cursor)) != '\0'; ++cursor) {
            if (separator(c)) continue;
            if (lineEnd(c)) {
                if (stopAtLineEnd) return c;
                continue;
            }
            break;
        }
        if (at(cursor) == '\0') return '\0';
        found = true;
        for (char c; (c = at(cursor)) != '\0' && !separator(c) && !lineEnd(c); ++cursor) token += c;
        return at(cursor);
    }

    bool atEnd() const {
        size_t p = cursor;
        while (at(p) != '\0' && (separator(at(p)) || lineEnd(at(p)))) ++p;
        return at(p) == '\0';
    }

    size_t cursor = 0;

private:
    static bool separator(char c) { return c == ' ' || c == '\t' || c == ','; }
    static bool lineEnd(char c) { return c == '\r' || c == '\n'; }
    char at(size_t i) const { return i < size_ ? bytes_[i] : '\0'; }

    const std::string& bytes_;
    size_t size_;
};

std::string generatedText(std::mt19937& random) {
    static const char kBytes[] = "ab.-+xXbBeE0123456789   \t\t,\r\n\n\xB0\xD6";
    std::string text;
    const int pieces = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < pieces; ++i) {
        const int kind = std::uniform_int_distribution<int>(0, 19)(random);
        if (kind == 0) {
            text.append(std::uniform_int_distribution<size_t>(14, 18)(random), '7');  // around a number token's cut
        } else if (kind == 1) {
            text.append(std::uniform_int_distribution<size_t>(509, 514)(random), 'n');  // around a text token's cut
        } else if (kind == 2) {
            text += '\0';
        } else {
            text += kBytes[std::uniform_int_distribution<size_t>(0, sizeof kBytes - 2)(random)];
        }
    }
    return text;
}

void expectSameFloat(float read, const std::string& token, const std::string& where) {
    const float expected = float(std::strtod(token.c_str(), nullptr));
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(read)) << where;
    } else {
        EXPECT_EQ(read, expected) << where;
    }
}

TEST(TextTokenReaderAgreement, EveryReadMatchesThePlainTokenRules) {
    std::mt19937 random(20261229);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = generatedText(random);
        // Borrowed bytes may stop anywhere; the bytes after them must not be read.
        const size_t size = std::uniform_int_distribution<size_t>(0, text.size())(random);
        const bool copy = round % 3 == 0;
        CTextTokenReader reader;
        ASSERT_TRUE(reader.SetData(text.data(), int32_t(size), copy));
        PlainTokens plain(text, size);
        for (int step = 0; step < 40; ++step) {
            const bool restart = std::uniform_int_distribution<int>(0, 15)(random) == 0;
            const bool stopAtLineEnd = std::uniform_int_distribution<int>(0, 2)(random) == 0;
            const std::string where = "round " + std::to_string(round) + " step " + std::to_string(step);
            std::string token;
            bool found = false;
            const char ended = plain.next(restart, stopAtLineEnd, token, found);
            switch (std::uniform_int_distribution<int>(0, 5)(random)) {
                case 0: {
                    static const size_t kSizes[] = {1, 2, 5, 16, 512};
                    const size_t bufferSize = kSizes[std::uniform_int_distribution<size_t>(0, 4)(random)];
                    char buffer[512];
                    std::strcpy(buffer, "kept");
                    EXPECT_EQ(reader.NextToken(buffer, bufferSize, restart, stopAtLineEnd), ended) << where;
                    const std::string expected = found ? token.substr(0, bufferSize - 1) : std::string("kept");
                    EXPECT_EQ(std::string(buffer), expected) << where;
                    break;
                }
                case 1:
                    EXPECT_EQ(reader.NextTokenView(restart, stopAtLineEnd), token.substr(0, CTextTokenReader::kTextTokenMax))
                        << where;
                    break;
                case 2:
                    EXPECT_EQ(reader.ReadString(restart, stopAtLineEnd), token.substr(0, CTextTokenReader::kTextTokenMax))
                        << where;
                    break;
                case 3: {
                    const int32_t value = reader.ReadInt(restart, stopAtLineEnd);
                    const std::string cut = token.substr(0, CTextTokenReader::kNumberTokenMax);
                    EXPECT_EQ(value, found ? CTextTokenReader(cut).ReadInt() : CTextTokenReader::kMissingInt) << where;
                    break;
                }
                case 4: {
                    const float value = reader.ReadFloat(restart, stopAtLineEnd);
                    if (found) {
                        expectSameFloat(value, token.substr(0, CTextTokenReader::kNumberTokenMax), where);
                    } else {
                        EXPECT_EQ(value, CTextTokenReader::kMissingFloat) << where;
                    }
                    break;
                }
                default: {
                    // AtEnd looks from the cursor without moving it; the token is read after it.
                    PlainTokens before(text, size);
                    before.cursor = size_t(reader.cursor() - reader.text());
                    EXPECT_EQ(reader.AtEnd(), before.atEnd()) << where;
                    char buffer[512];
                    reader.NextToken(buffer, sizeof buffer, restart, stopAtLineEnd);
                    break;
                }
            }
            ASSERT_EQ(size_t(reader.cursor() - reader.text()), plain.cursor) << where;
        }
    }
}

}  // namespace
}  // namespace engine
