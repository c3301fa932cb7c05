#pragma once
// The scripts' user data: a small key/value store of texts kept in one file. Every change is
// written at once (to a temporary file, then renamed), so the values survive a restart and
// a failed write leaves the previous file whole.
#include <map>
#include <string>

namespace engine::Python::sys {

class UserDataStore {
public:
    // The file is read on first use.
    explicit UserDataStore(std::string path) : m_path(std::move(path)) {}

    // False when the file could not be written (the value is kept in memory all the same).
    bool save(const std::string& key, const std::string& value);
    // The stored text; the empty text for a key never saved.
    std::string load(const std::string& key);
    const std::string& path() const { return m_path; }

private:
    void readOnce();
    bool writeFile() const;

    std::string m_path;
    bool m_read = false;
    std::map<std::string, std::string> m_values;
};

// The store of the writable path's "UserData.txt" (game thread).
UserDataStore& userDataStore();

}  // namespace engine::Python::sys
