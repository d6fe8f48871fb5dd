#pragma once
// The program folder: where the suite keeps its ini files, logs and extracted files.
// QUORVEL_DIR overrides the executable's own folder (packaged installs, tests).
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

std::filesystem::path ProgramFolder();
// Overrides the folder for the rest of the process (the command line's --dir).
void SetProgramFolder(const std::filesystem::path& folder);

// The suite's file names are case-insensitive: finds `name` in `folder` in any spelling.
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    const std::string& name);
// Any entry of that name in any spelling: a file, a folder, ...
std::optional<std::filesystem::path> FindEntryNoCase(const std::filesystem::path& folder,
                                                     const std::string& name);
// The existing file of that name in any spelling, else the path with the given spelling.
std::filesystem::path FileInFolder(const std::filesystem::path& folder, const std::string& name);

}  // namespace platform
