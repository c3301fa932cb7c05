/*
 * Holds the scripts' texts in a map and mirrors the map to one escaped text file. Both save and
 * load pull the file in first, so a save rewrites the entries already on disk together with the
 * new one. The shared store is made on demand and replaced when the writable path changes.
 */
#include "script/sys/UserDataStore.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "platform/ReplaceFile.h"

namespace engine::Python::sys {
namespace {

// One "key\tvalue" line per entry; '\\', '\t', '\n' and '\r' are escaped.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescaped(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has no code after it and is kept as it stands.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char code = text[++i];
        // A code other than t, n or r stands for itself, which is also how a doubled backslash
        // becomes one.
        out += code == 't' ? '\t' : code == 'n' ? '\n' : code == 'r' ? '\r' : code;
    }
    return out;
}

}  // namespace

void UserDataStore::readOnce()
{
    if (m_read)
        return;
    // Set before the file is opened, so a missing file is not tried again and the store simply
    // starts empty.
    m_read = true;
    std::ifstream in(m_path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // escaped leaves no raw tab in a key, so the first tab is the separator. A line without
        // one is skipped.
        size_t tab = line.find('\t');
        if (tab != std::string::npos)
            m_values[unescaped(line.substr(0, tab))] = unescaped(line.substr(tab + 1));
    }
}

bool UserDataStore::writeFile() const
{
    std::ostringstream text;
    for (const auto& [key, value] : m_values)
        text << escaped(key) << '\t' << escaped(value) << '\n';
    const std::string bytes = text.str();
    return engine::platform::writeReplacement(m_path, bytes.data(), bytes.size());
}

bool UserDataStore::save(const std::string& key, const std::string& value)
{
    readOnce();
    m_values[key] = value;
    if (writeFile())
        return true;
    engine::logError("ERROR: user data could not be written to %s", m_path.c_str());
    return false;
}

std::string UserDataStore::load(const std::string& key)
{
    readOnce();
    auto found = m_values.find(key);
    return found == m_values.end() ? std::string() : found->second;
}

UserDataStore& userDataStore()
{
    static std::unique_ptr<UserDataStore> store;
    std::string path = FileUtils::getInstance()->getWritablePath() + "UserData.txt";
    // Replacing the store ends references handed out earlier, so callers fetch it anew rather than
    // keep it.
    if (!store || store->path() != path)
        store = std::make_unique<UserDataStore>(path);
    return *store;
}

}  // namespace engine::Python::sys
