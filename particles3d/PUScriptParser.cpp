/*
 * Turns script text into a tree in two passes. tokenize cuts the text into words, braces and line
 * ends, each with its line number, and TreeBuilder consumes them in order. A line of words cannot
 * be classed when it ends, because a "{" may still follow, so the builder holds the words as
 * pending until the next token decides between object and property. After the last token finish
 * must run, to store a trailing property and catch objects left open. The first error from either
 * pass drops the whole tree.
 */
#include "particles3d/PUScriptParser.h"

#include <vector>

namespace engine {
namespace {

enum class TokenKind { Word, Open, Close, LineEnd };

struct Token {
    TokenKind kind;
    std::string text;
    int line;
};

// Takes in the carriage return, so files with CRLF line ends read the same; the newline is left
// out because it becomes a token.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

bool tokenize(std::string_view text, std::vector<Token>& tokens, PUScriptError& error) {
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            tokens.push_back({TokenKind::LineEnd, {}, line++});
            ++i;
        } else if (isBlank(c)) {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) {
                error = {line, "comment not closed"};
                return false;
            }
            // Line ends inside the comment still become tokens, which keeps later line numbers
            // right and lets a comment spanning lines end a property.
            for (std::size_t k = i; k < end; ++k) {
                if (text[k] == '\n') tokens.push_back({TokenKind::LineEnd, {}, line++});
            }
            i = end + 2;
        } else if (c == '{' || c == '}') {
            tokens.push_back({c == '{' ? TokenKind::Open : TokenKind::Close, {}, line});
            ++i;
        } else if (c == '"') {
            // Stops at whichever comes first, a quote or a line end, so an open quote is reported
            // on its own line. An empty pair of quotes gives an empty word.
            const std::size_t end = text.find_first_of("\"\n", i + 1);
            if (end == std::string_view::npos || text[end] != '"') {
                error = {line, "quote not closed"};
                return false;
            }
            tokens.push_back({TokenKind::Word, std::string(text.substr(i + 1, end - i - 1)), line});
            i = end + 1;
        } else {
            // The branches above have ruled out every stopping character at i, so the word has at
            // least one character and the loop moves on.
            std::size_t end = i;
            while (end < text.size() && !isBlank(text[end]) && text[end] != '\n' && text[end] != '{' &&
                   text[end] != '}' && text[end] != '"' && text.compare(end, 2, "//") != 0 &&
                   text.compare(end, 2, "/*") != 0) {
                ++end;
            }
            tokens.push_back({TokenKind::Word, std::string(text.substr(i, end - i)), line});
            i = end;
        }
    }
    return true;
}

class TreeBuilder {
public:
    explicit TreeBuilder(PUScriptTree& tree) : tree_(tree) {}

    bool feed(const Token& token, PUScriptError& error) {
        switch (token.kind) {
            case TokenKind::Word:
                // A word after a line end shows that the pending line was a property. In "a 1",
                // "b", "{" on three lines, b flushes "a 1" and then becomes the header of the
                // object.
                if (!pending_.empty() && headerEnded_) flushProperty();
                if (pending_.empty()) pendingLine_ = token.line;
                pending_.push_back(token.text);
                return true;
            case TokenKind::LineEnd:
                if (!pending_.empty()) headerEnded_ = true;
                return true;
            case TokenKind::Open:
                if (pending_.empty()) {
                    error = {token.line, "'{' without a header"};
                    return false;
                }
                // With kMaxDepth at 32, the 33rd nested object is refused. This also bounds
                // recursion over the tree, such as the destruction of its nodes.
                if (static_cast<int>(open_.size()) >= PUScriptParser::kMaxDepth) {
                    error = {token.line, "objects nested too deeply"};
                    return false;
                }
                open_.push_back(add(PUScriptNode::Kind::Object));
                return true;
            case TokenKind::Close:
                // Flushed before the pop, so that the last property in "{ a 1 }" lands in the
                // object being closed.
                flushProperty();
                if (open_.empty()) {
                    error = {token.line, "'}' without an open object"};
                    return false;
                }
                open_.pop_back();
                return true;
        }
        return true;
    }

    bool finish(PUScriptError& error) {
        flushProperty();
        if (open_.empty()) return true;
        // Names the innermost open object, by the line of its header's first word.
        error = {open_.back()->line, "object not closed"};
        return false;
    }

private:
    void flushProperty() {
        if (!pending_.empty()) add(PUScriptNode::Kind::Property);
    }

    // Needs at least one pending word: the first becomes the name and the rest the values. Clears
    // the pending state for the next line.
    PUScriptNode* add(PUScriptNode::Kind kind) {
        auto node = std::make_unique<PUScriptNode>();
        node->kind = kind;
        node->name = std::move(pending_.front());
        node->values.assign(std::make_move_iterator(pending_.begin() + 1), std::make_move_iterator(pending_.end()));
        node->line = pendingLine_;
        pending_.clear();
        headerEnded_ = false;
        // The raw pointer stays good after the move, since ownership changes but the node's
        // address does not; open_ relies on this too.
        PUScriptNode* raw = node.get();
        if (open_.empty()) {
            tree_.nodes.push_back(std::move(node));
        } else {
            raw->parent = open_.back();
            open_.back()->children.push_back(std::move(node));
        }
        return raw;
    }

    PUScriptTree& tree_;
    std::vector<PUScriptNode*> open_;
    std::vector<std::string> pending_;
    int pendingLine_ = 0;
    bool headerEnded_ = false;  // a line end came after the pending words
};

}  // namespace

std::optional<PUScriptTree> PUScriptParser::parse(std::string_view text, const std::string& file,
                                                  PUScriptError* error) {
    PUScriptError local;
    // Gives both passes somewhere to write, so they need no null test.
    PUScriptError& failure = error ? *error : local;
    std::vector<Token> tokens;
    if (!tokenize(text, tokens, failure)) return std::nullopt;
    PUScriptTree tree;
    tree.file = file;
    TreeBuilder builder(tree);
    for (const Token& token : tokens) {
        if (!builder.feed(token, failure)) return std::nullopt;
    }
    if (!builder.finish(failure)) return std::nullopt;
    return tree;
}

}  // namespace engine
