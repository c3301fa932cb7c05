#include "files/pack/PackNameList.h"

#include <cstdio>
#include <ctime>
#include <fstream>

#include "utils/LocalTime.h"

namespace engine {
namespace {

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

// A stamp the list cannot represent is stored as 0.
uint32_t listTime(int year, int month, int day, int hour, int minute, int second) {
    const std::time_t stamp = localTimeToStamp(year, month, day, hour, minute, second);
    return stamp == static_cast<std::time_t>(-1) ? 0 : static_cast<uint32_t>(stamp);
}

bool parseRecord(const std::string& line, uint32_t expectedPosition, PackNameRecord& record) {
    int position, year, month, day, hour, minute, second;
    unsigned id;
    if (std::sscanf(line.c_str(), "%d\t%x\t%d-%d-%d %d:%d:%d", &position, &id, &year, &month, &day, &hour, &minute,
                    &second) != 8 ||
        position < 0 || static_cast<uint32_t>(position) != expectedPosition)
        return false;
    std::vector<std::string> fields = splitTabs(line);
    if (fields.size() < 8) return false;
    const std::string& nameField = fields[3];
    size_t backslash = nameField.find('\\');
    record.name = backslash == std::string::npos ? std::string() : nameField.substr(backslash, 255);
    unsigned originalSize, storedSize, type, extra;
    std::string tail = fields[4] + "\t" + fields[5] + "\t" + fields[6] + "\t" + fields[7];
    if (std::sscanf(tail.c_str(), "%u\t%u\t%x\t%x", &originalSize, &storedSize, &type, &extra) != 4) return false;
    record.position = static_cast<uint32_t>(position);
    record.id = id;
    record.originalSize = originalSize;
    record.storedSizeAndType = storedSize | (type << 27);
    record.time = listTime(year, month, day, hour, minute, second);
    record.extra = extra;
    return true;
}

}  // namespace

bool CPackNameList::Load(const std::string& path) {
    Clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    if (!std::getline(in, line)) return false;
    int total, year, month, day, hour, minute, second;
    unsigned timeSave, crc;
    if (std::sscanf(line.c_str(), "TotalFile:%d\tPakTime:%d-%d-%d %d:%d:%d\tPakTimeSave:%x\tCRC:%x", &total, &year,
                    &month, &day, &hour, &minute, &second, &timeSave, &crc) != 9)
        return false;
    m_pakTimeSave = timeSave;
    m_crc = crc;
    m_loaded = true;
    std::getline(in, line);  // the column titles
    while (m_records.size() < kMaxPackEntries && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        PackNameRecord record;
        if (!parseRecord(line, static_cast<uint32_t>(m_records.size()), record)) break;
        m_records.push_back(std::move(record));
    }
    m_byIdValid = false;
    return true;
}

void CPackNameList::Clear() {
    m_loaded = false;
    m_byIdValid = false;
    m_records.clear();
    m_pakTimeSave = m_crc = 0;
}

const PackNameRecord* CPackNameList::findById(uint32_t id) const {
    if (!m_byIdValid) {
        m_byId.clear();
        for (size_t i = 0; i < m_records.size(); ++i) m_byId.emplace(m_records[i].id, i);
        m_byIdValid = true;
    }
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : &m_records[it->second];
}

void CPackNameList::Insert(const PackNameRecord& record) {
    if (!m_loaded || record.position > m_records.size()) return;
    m_byIdValid = false;
    if (record.position < m_records.size() && m_records[record.position].id == record.id) {
        m_records[record.position] = record;
        return;
    }
    if (m_records.size() >= kMaxPackEntries) return;
    if (record.position < m_records.size() && m_records[record.position].id < record.id) return;
    m_records.insert(m_records.begin() + record.position, record);
    for (size_t i = record.position + 1; i < m_records.size(); ++i) m_records[i].position = static_cast<uint32_t>(i);
}

}  // namespace engine
