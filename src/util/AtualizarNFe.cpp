/*
 * Refreshes a branch's NF-e or NFC-e schema files from resources built into the program, then
 * marks the branch as done. AtualizarNFe and AtualizarNFCe each pass a static Modelo that names
 * the table, its queries and its flag test to Atualizar. Atualizar reads the folder and the flag,
 * checks the database and the embedded files, and picks by date which variant of each file
 * applies. It then writes the files with progress reports and sets the flag last. The connection
 * is held by reference, and gravados_ collects the paths written by every call on the same object.
 */
#include "util/AtualizarNFe.h"

#include "data/ParametrosBO.h"
#include "data/funcoes.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "log/LogArquivo.h"
#include "platform/ProgramFolder.h"
#include "util/TFuncoes.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace {

// Which dated variant an entry belongs to; SEMPRE entries apply on any date.
enum Condicao { SEMPRE, NT2018, NT2018_110, NT2020 };

struct Arquivo {
    Condicao condicao;
    const char* nome;
    const char* recurso;
    const char* tipo;
};

// The entries keep the order of the .def file, and that order matters: when several applicable
// entries share a name, the later one wins in Atualizar.
constexpr Arquivo kArquivos[] = {
#define QUORVEL_ARQUIVO(condicao, nome, recurso, tipo) {condicao, nome, recurso, tipo},
#include "util/ArquivosFiscais.def"
#undef QUORVEL_ARQUIVO
};

// Compares calendar dates only, so the day of `data` already counts, whatever time it holds.
bool NoDiaOuDepois(const SimpleDate& hoje, const db::DateTime& data) {
    return std::tie(hoje.year, hoje.month, hoje.day) >= std::tie(data.year, data.month, data.day);
}

}  // namespace

// What differs between the NF-e and NFC-e refreshes: the table, its flag column and queries, the
// query parameter's name, and how the flag reads as done (`feito`).
struct TAtualizarNFe::Modelo {
    const char* tabela;
    const char* coluna;
    std::string consulta;
    std::string atualizacao;
    const char* parametro;
    const char* tipoExe;          // "NFe" or "NFCe"
    const char* dataNT2020;       // PARADIVEMP date of the 2020 variant
    bool (*feito)(const db::Field&);
};

// The connection is referenced, not owned, so it must outlive this object.
TAtualizarNFe::TAtualizarNFe(db::Connection& connection, std::string codFilial, Progresso progresso)
    : connection_(connection), codFilial_(std::move(codFilial)), progresso_(std::move(progresso)) {}

// True only when every entry's resource exists; a single missing one makes the whole set count as
// absent.
bool TAtualizarNFe::ArquivosFiscaisEmbutidos() {
    for (const auto& a : kArquivos)
        if (!TFuncoes::RecursoExiste(a.tipo, a.recurso)) return false;
    return true;
}

void TAtualizarNFe::AtualizarNFe(bool soSeNaoFeito) {
    static const Modelo m{"PARANFE",
                          "ATUALIZOUXSD",
                          "Select DiretorioXSD,AtualizouXSD From ParaNFe  Where CodEmpresa = :PCodEmpresa ",
                          "UPDATE ParaNFE Set AtualizouXSD = 'S'   Where CodEmpresa = :PCodEmpresa       ",
                          "PCodEmpresa",
                          "NFe",
                          "DATA_NT_2020.006_1.0",
                          [](const db::Field& f) { return !f.IsNull() && f.AsString() == "S"; }};
    // NF-e's flag is the text 'S'; NFC-e's (below) is the integer 1, hence a separate `feito` for
    // each.
    Atualizar(m, soSeNaoFeito);
}

void TAtualizarNFe::AtualizarNFCe(bool soSeNaoFeito) {
    static const Modelo m{"PARANFCE",
                          "ATUALIZOUXSD",
                          " SELECT DIRETORIOXSD,                    ATUALIZOUXSD                FROM PARANFCE "
                          "                  WHERE CODEMPRESA = :CODEMPRESA ",
                          " UPDATE PARANFCE SET ATUALIZOUXSD = 1   WHERE CODEMPRESA = :CODEMPRESA      ",
                          "CODEMPRESA",
                          "NFCe",
                          "DATA_NT_2020.006_1.0_NFCE",
                          [](const db::Field& f) { return !f.IsNull() && f.AsInteger() == 1; }};
    Atualizar(m, soSeNaoFeito);
}

// A failure at any step ends the refresh before the flag is set, so the next call with
// soSeNaoFeito tries again.
void TAtualizarNFe::Atualizar(const Modelo& m, bool soSeNaoFeito) {
    try {
        // A database without the flag column gets no refresh and no error.
        if (!FieldExists(connection_, m.tabela, m.coluna)) return;
        std::string diretorio;
        {
            // The block closes the query before any file is touched.
            db::Query q(connection_);
            q.SetSql(m.consulta);
            q.ParamByName(m.parametro).SetString(codFilial_);
            q.Open();
            // A branch with no row in the table is left alone.
            if (q.Eof()) return;
            if (soSeNaoFeito && m.feito(q.FieldByName("ATUALIZOUXSD"))) return;
            const auto& d = q.FieldByName("DIRETORIOXSD");
            // A null directory reads as empty, which the next check turns into a silent return.
            diretorio = d.IsNull() ? std::string() : d.AsString();
        }
        if (diretorio.empty()) return;
        std::filesystem::path pasta(diretorio);
        // A relative path is taken from the program folder, not from the working directory.
        if (pasta.is_relative()) pasta = platform::ProgramFolder() / pasta;
        std::error_code ec;
        // The error_code form reports a missing or unreadable folder as false instead of throwing,
        // so that case also returns quietly with the flag unset.
        if (!std::filesystem::is_directory(pasta, ec)) return;

        // The signing program's version column: its absence means an outdated database.
        if (!FieldExists(connection_, "VersaoExeZEL", std::string("VersaoExe") + m.tipoExe))
            throw std::runtime_error("Efetue a atualização da base de dados.");

        if (!ArquivosFiscaisEmbutidos()) {
            TLogArquivo::getInstancia().LogInfo(
                "TAtualizarNFe", std::string("Arquivos fiscais não incluídos neste programa: os esquemas de ") +
                                     m.tipoExe + " não foram atualizados.");
            return;
        }

        // A missing date row reads as the zero date, so its variant applies.
        auto parametros = TParametrosBO::NovaInstancia(&connection_);
        const SimpleDate hoje = Today();
        const bool nt2018a = NoDiaOuDepois(hoje, parametros->GetParameter("DATA_NT_2018.005_1.0").CampoDate);
        const bool nt2018b = NoDiaOuDepois(hoje, parametros->GetParameter("NOTATECNICA_2018.005_1.10").CampoDate);
        const auto emp = parametros->GetBranchParameter(codFilial_, m.dataNT2020);
        const bool nt2020 = NoDiaOuDepois(hoje, emp ? emp->CampoDate : db::DateTime{});
        // NT2018 entries apply once either 2018 date is reached, while NT2018_110 entries need the
        // 1.10 date. For example, with only the 1.10 date reached, both kinds apply.
        const auto aplica = [&](Condicao c) {
            switch (c) {
            case SEMPRE: return true;
            case NT2018: return nt2018a || nt2018b;
            case NT2018_110: return nt2018b;
            case NT2020: return nt2020;
            }
            return false;
        };
        // Later writes of a name replace earlier ones: write only the last that applies.
        std::vector<const Arquivo*> lista;
        // Example: entry A "x.xsd" (SEMPRE) and a later entry B "x.xsd" (NT2018) both apply. B
        // replaces A in A's slot, so writing order follows a name's first appearance while the
        // content comes from its last.
        for (const auto& a : kArquivos) {
            if (!aplica(a.condicao)) continue;
            const auto anterior = std::find_if(lista.begin(), lista.end(),
                                               [&](const Arquivo* b) { return std::string_view(b->nome) == a.nome; });
            if (anterior != lista.end()) *anterior = &a;
            else lista.push_back(&a);
        }
        const int total = static_cast<int>(lista.size());
        int feitos = 0;
        // Progress starts at (0, total) before any write, even when total is 0.
        if (progresso_) progresso_(0, total);
        for (const auto* a : lista) {
            const auto destino = pasta / a->nome;
            TFuncoes::GravarSubstituindo(destino, TFuncoes::LerRecurso(a->tipo, a->recurso));
            // Paths pile up across calls on the same object, for instance NF-e then NFC-e.
            gravados_.push_back(destino);
            if (progresso_) progresso_(++feitos, total);
        }

        // The flag is set only after every file has been written.
        db::Query u(connection_);
        u.SetSql(m.atualizacao);
        u.ParamByName(m.parametro).SetString(codFilial_);
        u.ExecSql();
    } catch (const std::exception& e) {
        // Any std::exception comes out as a runtime_error carrying only its message. Other
        // exception types pass through untouched.
        throw std::runtime_error(e.what());
    }
}
