/*
 * Resolves the program folder in a fixed order: a path set by SetProgramFolder, then a non-empty
 * environment variable, then the executable's folder. The override is shared state guarded by
 * gMutex, while the other two are read again on each call. The lookup helpers find names
 * regardless of case, trying the exact spelling before scanning the folder.
 */
#include "platform/ProgramFolder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace platform {
namespace {

std::mutex gMutex;
std::optional<std::filesystem::path> gOverride;

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    // Linux's link to the running executable; when it cannot be read, the current directory is
    // used.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

std::filesystem::path ProgramFolder() {
    {
        std::lock_guard lock(gMutex);
        if (gOverride) return *gOverride;
    }
    if (const char* dir = std::getenv("QUORVEL_DIR"); dir && *dir)
        return std::filesystem::absolute(dir);
    return ExecutableFolder();
}

void SetProgramFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(gMutex);
    // Stored as an absolute path, so a later change of working directory does not move it.
    gOverride = std::filesystem::absolute(folder);
}

namespace {
// The first entry of that name in any spelling that `accept` takes.
template <class Accept>
std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& folder, const std::string& name,
                                                Accept accept) {
    std::error_code ec;
    const auto exact = folder / name;
    // The exact spelling costs one lookup and usually spares the directory scan.
    if (accept(std::filesystem::directory_entry(exact, ec), ec)) return exact;
    const std::string wanted = Lower(name);
    // A directory read error ends the scan with no match; among several spellings, the first one
    // met in iteration order wins.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (Lower(it->path().filename().string()) == wanted && accept(*it, ec)) return it->path();
    }
    return std::nullopt;
}
}  // namespace

std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    const std::string& name) {
    return FindNoCase(folder, name, [](const std::filesystem::directory_entry& e, std::error_code& ec) {
        return e.is_regular_file(ec);
    });
}

std::optional<std::filesystem::path> FindEntryNoCase(const std::filesystem::path& folder,
                                                     const std::string& name) {
    return FindNoCase(folder, name, [](const std::filesystem::directory_entry& e, std::error_code& ec) {
        return e.exists(ec);
    });
}

std::filesystem::path FileInFolder(const std::filesystem::path& folder, const std::string& name) {
    if (auto found = FindFileNoCase(folder, name)) return *found;
    // With no existing file, the caller's spelling is used, for example for a file about to be
    // created.
    return folder / name;
}

}  // namespace platform
