/*
 * Holds email-domain tests, access to files embedded as Qt resources under :/recursos/TYPE/NAME,
 * file writes and tax-number masking. Both writers first fill a hidden temporary file beside the
 * target and sync it. ExtrairRecurso then hard-links it to the target, which never replaces an
 * existing file, while GravarSubstituindo renames it over the target. Failures become
 * std::runtime_error with the path and the system's error text.
 */
#include "util/TFuncoes.h"

#include "data/funcoes.h"
#include "platform/ProgramFolder.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

bool TFuncoes::IsHotmailUser(const std::string& user) {
    const auto at = user.find('@');
    const std::string domain = LowerText(at == std::string::npos ? user : user.substr(at));
    if (domain.empty()) return false;  // an empty text occurs nowhere
    return kHotmailDomains.find(domain) != std::string_view::npos;
}

bool TFuncoes::IsHotmailHost(const std::string& host) {
    return host.find("hotmail") != std::string::npos || host.find("outlook") != std::string::npos;
}

bool TFuncoes::IsValidEmail(const std::string& address) {
    const auto at = address.find('@');
    if (at == std::string::npos || at == 0) return false;
    const std::string local = address.substr(0, at), domain = address.substr(at + 1);
    if (domain.size() < 5) return false;
    const auto dot = domain.find('.');
    // Only the first dot is tested: in "ab.cd" (size 5) the dot at 2 gives 3 > 3, false, so it is
    // accepted; in "abcd.e" the dot at 4 gives 5 > 4, so it is rejected.
    if (dot == std::string::npos || dot + 1 > domain.size() - 2) return false;
    auto allowed = [](const std::string& part) {
        return std::all_of(part.begin(), part.end(), [](char ch) {
            const auto c = static_cast<unsigned char>(ch);
            // The cast keeps isalnum defined for high bytes, and any byte at or above 0x80 fails,
            // so non-ASCII characters are refused.
            return (c < 0x80 && std::isalnum(c)) || ch == '+' || ch == '-' || ch == '.' || ch == '_';
        });
    };
    return allowed(local) && allowed(domain);
}

// ---- Embedded resources ----------------------------------------------------------------


namespace {

const char* TipoNome(int tipo) {
    switch (tipo) {
    case TFuncoes::kText: return "TEXT";
    case TFuncoes::kExeFile: return "EXEFILE";
    case TFuncoes::kDllFile: return "DLLFILE";
    case TFuncoes::kRcData: return "RCDATA";
    // An unknown kind throws before any file is read or written.
    default: throw std::invalid_argument("tipo de recurso desconhecido");
    }
}

std::runtime_error FalhaGravacao(const std::filesystem::path& destino, int erro) {
    return std::runtime_error("Não foi possível gravar o arquivo " + destino.string() + ": " + std::strerror(erro));
}

// A complete temporary file beside `destino` holding `conteudo`; the caller moves it.
std::filesystem::path GravarTemporario(const std::filesystem::path& destino, const std::string& conteudo) {
    // The template sits in the target's directory, so link and rename stay on one filesystem;
    // mkstemp replaces the six X's with a unique suffix.
    std::string modelo = (destino.parent_path() / ("." + destino.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(modelo.data());
    if (fd < 0) throw FalhaGravacao(destino, errno);
    std::size_t feito = 0;
    while (feito < conteudo.size()) {
        const ssize_t n = ::write(fd, conteudo.data() + feito, conteudo.size() - feito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so it is reported as lack of space.
            const int erro = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(modelo.c_str());
            throw FalhaGravacao(destino, erro);
        }
        feito += static_cast<std::size_t>(n);
    }
    // mkstemp creates the file readable only by its owner, hence fchmod; fsync puts the data on
    // disk before the file gets its final name.
    if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0 || ::close(fd) != 0) {
        const int erro = errno;
        ::unlink(modelo.c_str());
        throw FalhaGravacao(destino, erro);
    }
    return modelo;
}

}  // namespace

bool TFuncoes::RecursoExiste(const std::string& tipo, const std::string& nome) {
    return QFile::exists(QString::fromStdString(":/recursos/" + tipo + "/" + nome));
}

std::string TFuncoes::LerRecurso(const std::string& tipo, const std::string& nome) {
    QFile f(QString::fromStdString(":/recursos/" + tipo + "/" + nome));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Recurso " + nome + " não encontrado.");
    const QByteArray data = f.readAll();
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

bool TFuncoes::ExtrairRecurso(const std::string& nome, const std::string& arquivo, const std::string& diretorio,
                              int tipo) {
    const std::filesystem::path pasta = diretorio.empty() ? platform::ProgramFolder() : std::filesystem::path(diretorio);
    const std::filesystem::path destino = pasta / arquivo;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling symlink also counts as existing; on a
    // status error exists is false and the write goes ahead.
    if (std::filesystem::exists(std::filesystem::symlink_status(destino, ec))) return false;
    const std::string conteudo = LerRecurso(TipoNome(tipo), nome);
    const auto temporario = GravarTemporario(destino, conteudo);
    // link() never replaces: a file that appeared meanwhile is left alone.
    const int r = ::link(temporario.c_str(), destino.c_str());
    // errno is saved before unlink can change it; the temporary name is removed in every case, and
    // on success the linked target keeps the data.
    const int erro = errno;
    ::unlink(temporario.c_str());
    if (r != 0) {
        if (erro == EEXIST) return false;
        throw FalhaGravacao(destino, erro);
    }
    return true;
}

void TFuncoes::GravarSubstituindo(const std::filesystem::path& destino, const std::string& conteudo) {
    const auto temporario = GravarTemporario(destino, conteudo);
    if (::rename(temporario.c_str(), destino.c_str()) != 0) {
        const int erro = errno;
        ::unlink(temporario.c_str());
        throw FalhaGravacao(destino, erro);
    }
}

std::string TFuncoes::MascaraCnpjCpf(const std::string& texto) {
    const std::string d = DigitsOnly(texto);
    if (d.empty()) return {};
    // The mask fills from the left; missing digits leave their places empty.
    const std::string mascara = d.size() < 12 ? "000.000.000-00" : "00.000.000/0000-00";
    std::string out;
    std::size_t i = 0;
    for (char m : mascara) {
        if (m == '0') {
            if (i < d.size()) out += d[i++];
        } else if (i < d.size()) {
            out += m;
        }
    }
    return out;
}
