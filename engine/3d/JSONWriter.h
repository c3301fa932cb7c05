#pragma once
// Streaming JSON writer of the text model files. No document tree: records call it in document
// order and every token goes straight to the output. The layout is part of the .c3t format as
// we write it: CR LF line ends, one tab per level, ", " closing every line a block continues on,
// numbers as "% 8f" and "% 3i", and arrays no longer than their line limit kept on one line.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace engine::json {

class BaseJSONWriter;

class ConstSerializable {
public:
    virtual ~ConstSerializable() = default;
    virtual void serialize(BaseJSONWriter& writer) const = 0;
};

// Nesting state and the generic operations; the output primitives are left to the text form.
class BaseJSONWriter {
public:
    enum Kind : int32_t { kTopLevel = 0, kObject = 1, kArray = 2 };
    // A collection write given this line limit takes the default one.
    static constexpr uint32_t kDefaultLineLimitRequest = 0xffff;
    static constexpr uint32_t kDefaultLineLimit = 32;

    struct Block {
        int32_t kind = kTopLevel;
        int64_t count = -1;  // announced items; negative when unknown
        uint64_t written = 0;
        uint32_t lineLimit = 0;  // items per line; 0 puts each on its own line
        uint32_t linePos = 0;
        bool keyFlag = false;  // objects: a key is written and its value is due
    };

    virtual ~BaseJSONWriter() = default;

    // Inside an object items alternate key, value: a string written where a key is due is the key.
    void beginBlock(int32_t kind, int64_t count, uint32_t lineLimit);
    void endBlock();

    void write(const char* value);
    void write(const std::string& value) { write(value.c_str()); }
    void write(int value);
    void write(uint16_t value) { write(static_cast<int>(value)); }
    // Printed through the signed 32-bit form, as the files always had it.
    void write(uint32_t value) { write(static_cast<int>(value)); }
    void write(float value);
    void write(bool value);

    void writeArray(const std::vector<float>& values, uint32_t lineLimit);
    void writeArray(const std::vector<uint16_t>& values, uint32_t lineLimit);
    void writeArray(const std::vector<uint32_t>& values, uint32_t lineLimit);
    void writeArray(const float* values, size_t count, uint32_t lineLimit = kDefaultLineLimitRequest);

    // One array item per record (raw or owning pointers), each on its own line.
    template <typename Records>
    void writeList(const Records& records) {
        beginBlock(kArray, static_cast<int64_t>(records.size()), 0);
        for (const auto& record : records) static_cast<const ConstSerializable&>(*record).serialize(*this);
        endBlock();
    }

protected:
    BaseJSONWriter() = default;

    virtual void openObject(bool unknownCount, int64_t count, bool small) = 0;
    virtual void closeObject(bool unknownCount, uint64_t written, bool small) = 0;
    virtual void openArray(bool unknownCount, int64_t count, bool small) = 0;
    virtual void closeArray(bool unknownCount, uint64_t written, bool small) = 0;
    virtual void nextValue(bool first, bool lineBreak) = 0;
    virtual void writeValue(int32_t value, bool key) = 0;
    virtual void writeValue(float value, bool key) = 0;
    virtual void writeValue(bool value, bool key) = 0;
    virtual void writeValue(const char* value, bool key) = 0;

private:
    // Separator and line accounting before every key, array item and block.
    void advance();
    bool keyDue() const { return m_current.kind == kObject && m_current.keyFlag; }
    template <typename T>
    void writeNumbers(const T* values, size_t count, uint32_t lineLimit);

    std::deque<Block> m_stack;
    Block m_current;
};

// The text form, appended to a byte string the caller owns.
class JSONWriter : public BaseJSONWriter {
public:
    explicit JSONWriter(std::string& out) : m_out(out) {}

protected:
    void openObject(bool unknownCount, int64_t count, bool small) override;
    void closeObject(bool unknownCount, uint64_t written, bool small) override;
    void openArray(bool unknownCount, int64_t count, bool small) override;
    void closeArray(bool unknownCount, uint64_t written, bool small) override;
    void nextValue(bool first, bool lineBreak) override;
    void writeValue(int32_t value, bool key) override;
    void writeValue(float value, bool key) override;
    void writeValue(bool value, bool key) override;
    void writeValue(const char* value, bool key) override;

private:
    void newLine();
    void open(char brace, bool small);
    void close(char brace, bool small);
    void keySeparator(bool key) {
        if (key) m_out.append(": ", 2);
    }

    std::string& m_out;
    int m_depth = 0;
};

// "% 8f" and "% 3i" as the files have them, appended to out.
void appendFixed6(std::string& out, double value);
void appendPaddedInt(std::string& out, int32_t value);

}  // namespace engine::json
