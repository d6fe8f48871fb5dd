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
    gOverride = std::filesystem::absolute(folder);
}

std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    const std::string& name) {
    std::error_code ec;
    const auto exact = folder / name;
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    const std::string wanted = Lower(name);
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (Lower(it->path().filename().string()) == wanted && it->is_regular_file(ec))
            return it->path();
    }
    return std::nullopt;
}

std::filesystem::path FileInFolder(const std::filesystem::path& folder, const std::string& name) {
    if (auto found = FindFileNoCase(folder, name)) return *found;
    return folder / name;
}

}  // namespace platform
