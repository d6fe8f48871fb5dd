/*
 * Gives each test its own copy of a shop database. TempFolder makes a unique folder under the
 * system temp directory and removes it, with its contents, on destruction. TemplateDatabase builds
 * the template once and returns its path. TestDatabase copies the template into its own TempFolder
 * and can make that folder the program folder. Settings points a SYSDBA connection at that copy.
 */
#include "tests/support/TestDatabase.h"

#include "platform/ProgramFolder.h"
#include "schema/SchemaBuilder.h"

#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace testsupport {

TempFolder::TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so tmpl then names the created folder.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TemplateDatabase() {
    // The mutex orders threads of one process; the flock below orders separate processes.
    static std::mutex m;
    std::lock_guard lock(m);
    std::filesystem::path path;
    if (const char* env = std::getenv("QUORVEL_TEMPLATE_DB"); env && *env)
        path = env;
    else
        path = std::filesystem::temp_directory_path() / "quorvel-template-manual.fdb";
    // The template only gets this name through the rename below, so a file found here is complete.
    if (std::filesystem::exists(path)) return path;
    // Several test binaries may race to build it: one builds, the others wait on the lock.
    const auto lockPath = path.string() + ".lock";
    const int fd = ::open(lockPath.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    ::flock(fd, LOCK_EX);
    // Checked again under the lock, because a process that held it may have just finished the
    // build.
    if (!std::filesystem::exists(path)) {
        const auto partial = path.string() + ".building";
        // Clears what an interrupted earlier build left behind.
        std::filesystem::remove(partial);
        db::ConnectionSettings s;
        s.database = partial;
        s.user = "SYSDBA";
        schema::BuildShopDatabase(s);
        std::filesystem::rename(partial, path);
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return path;
}

TestDatabase::TestDatabase(bool setProgramFolder) {
    // folder_ is declared before file_, so the folder already exists here.
    file_ = folder_.Path() / "shop.fdb";
    std::filesystem::copy_file(TemplateDatabase(), file_);
    if (setProgramFolder) {
        ::setenv("QUORVEL_DIR", folder_.Path().c_str(), 1);
        platform::SetProgramFolder(folder_.Path());
    }
}

db::ConnectionSettings TestDatabase::Settings() const {
    db::ConnectionSettings s;
    s.database = file_.string();
    s.user = "SYSDBA";
    return s;
}

}  // namespace testsupport
