#pragma once
// A private copy of the shop template database in a fresh temporary folder, which is also
// the program folder (QUORVEL_DIR) of the test.
#include "db/Connection.h"

#include <filesystem>
#include <string>

namespace testsupport {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The template is built once per test run (CTest fixture) at QUORVEL_TEMPLATE_DB; a test
// binary started by hand builds it on first use.
std::filesystem::path TemplateDatabase();

class TestDatabase {
public:
    explicit TestDatabase(bool setProgramFolder = true);
    const std::filesystem::path& Folder() const { return folder_.Path(); }
    const std::filesystem::path& File() const { return file_; }
    db::ConnectionSettings Settings() const;

private:
    TempFolder folder_;
    std::filesystem::path file_;
};

}  // namespace testsupport
