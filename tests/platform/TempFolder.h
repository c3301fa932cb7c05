#pragma once
// A temporary folder removed with its files when the test ends.
#include <filesystem>
#include <string>

namespace engine::platform::test {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zqplatform-XXXXXX").string();
        m_path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace engine::platform::test
