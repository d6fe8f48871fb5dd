#pragma once
// After a login: refreshes the branch's NF-e and NFC-e schema files, overwriting what is
// there, once per branch (flags in PARANFE and PARANFCE). The signing programs are Windows
// programs: never written here, and an existing one is left alone; only their version row is
// checked. Without embedded schema files nothing is written and the flags stay as they are.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace db {
class Connection;
}

class TAtualizarNFe {
public:
    // Progress of the files of one refresh: files written so far, total.
    using Progresso = std::function<void(int feitos, int total)>;

    TAtualizarNFe(db::Connection& connection, std::string codFilial, Progresso progresso = {});
    // `soSeNaoFeito`: skip when the branch's flag says the refresh was done. Failures raise
    // with their message ("Efetue a atualização da base de dados." for the version table).
    void AtualizarNFe(bool soSeNaoFeito);
    void AtualizarNFCe(bool soSeNaoFeito);
    // The files written so far, in order.
    const std::vector<std::filesystem::path>& Gravados() const { return gravados_; }

    // Whether the build carries the fiscal schema files.
    static bool ArquivosFiscaisEmbutidos();

private:
    struct Modelo;
    void Atualizar(const Modelo& m, bool soSeNaoFeito);

    db::Connection& connection_;
    std::string codFilial_;
    Progresso progresso_;
    std::vector<std::filesystem::path> gravados_;
};
