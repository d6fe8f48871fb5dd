/*
 * Backs IniFile with SimpleIni and converts at the edges. The constructor reads the raw bytes,
 * converts them from Windows-1252 and parses them. ReadString, WriteString and SectionExists work
 * on the parsed UTF-8 data in memory. Save renders that data, restores CR LF line ends, converts
 * it back and replaces the file, so nothing reaches disk before Save.
 */
#include "platform/IniFile.h"

#include "platform/TextCodec.h"

#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace platform {

struct IniFile::Impl {
    // The first flag tells SimpleIni the data is UTF-8; repeated keys and multi-line values are
    // off.
    CSimpleIniA ini{true, false, false};  // sections and keys case-insensitive
};

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)), impl_(new Impl) {
    // Entries are written as "key=value", with no spaces around the equals sign.
    impl_->ini.SetSpaces(false);
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    std::ostringstream raw;
    raw << in.rdbuf();
    const std::string utf8 = Win1252ToUtf8(raw.str());
    if (impl_->ini.LoadData(utf8) < 0)
        throw std::runtime_error("Arquivo " + path_.filename().string() + " ilegível.");
}

IniFile::~IniFile() = default;

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    const char* v = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return v ? std::string(v) : fallback;
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    // Checked before touching the file so a bad character never half-writes it; a line break
    // would add lines of its own to the file.
    for (const std::string* text : {&section, &key, &value})
        if (ControlCharacterPosition(*text) != 0)
            throw std::runtime_error("O valor de " + key + " não pode conter quebras de linha nem outros "
                                     "caracteres de controle.");
    (void)Utf8ToWin1252(value);
    // The conversion just above throws CharsetError for a value Windows-1252 cannot hold, before
    // the in-memory data changes.
    if (impl_->ini.SetValue(section.c_str(), key.c_str(), value.c_str()) < 0)
        throw std::runtime_error("Não foi possível gravar a chave " + key + ".");
}

bool IniFile::SectionExists(const std::string& section) const {
    // SimpleIni gives -1 for a missing section, so an existing but empty section counts as
    // present.
    return impl_->ini.GetSectionSize(section.c_str()) >= 0;
}

void IniFile::Save() const {
    std::string text;
    if (impl_->ini.Save(text) < 0)
        throw std::runtime_error("Não foi possível montar o arquivo " +
                                 path_.filename().string() + ".");
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a bare LF gets a CR, so "a\nb" becomes "a\r\nb" and an existing CR LF pair stays
        // single.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) crlf += '\r';
        crlf += text[i];
    }
    const std::string bytes = Utf8ToWin1252(crlf);

    // Written beside the target and renamed over it, so a crash never leaves half a file.
    const auto tmp = path_.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    auto fail = [&](const char* what) {
        // errno is read first because close and unlink can change it; the partial temporary file
        // is removed before throwing.
        const std::string reason = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        throw std::runtime_error(std::string(what) + " " + path_.string() + ": " + reason);
    };
    if (fd < 0) fail("Não foi possível criar o arquivo");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Não foi possível gravar o arquivo");
        }
        done += static_cast<std::size_t>(n);
    }
    // fsync runs before the rename so that the contents, not just the new name, are on disk.
    if (::fsync(fd) != 0) fail("Não foi possível gravar o arquivo");
    ::close(fd);
    // rename replaces the target in one step; on failure the temporary file is removed and the
    // original stays as it was.
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(tmp.c_str());
        throw std::runtime_error("Não foi possível gravar o arquivo " + path_.string() + ": " +
                                 reason);
    }
}

}  // namespace platform
