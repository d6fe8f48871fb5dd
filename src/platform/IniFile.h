#pragma once
// Windows ini files as the suite's Windows programs read and write them: Windows-1252 on
// disk, CR LF lines, sections and keys matched case-insensitively. Writing a key keeps the
// file's other sections, keys and comments.
#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class IniFile {
public:
    // Loads the file when it exists; a missing file is an empty ini.
    explicit IniFile(std::filesystem::path path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // A missing section or key reads as `fallback`.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback = {}) const;
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value);
    bool SectionExists(const std::string& section) const;
    // Writes the whole file and flushes it to disk; throws std::runtime_error on failure.
    void Save() const;

    const std::filesystem::path& Path() const { return path_; }

private:
    struct Impl;
    std::filesystem::path path_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
