// version register / version show: the version registry a login writes, for this workstation.
#include "cli/Cli.h"
#include "data/UConexao.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "web/InfoMaquina.h"
#include "web/VersaoSistemaController.h"

#include <ostream>

namespace cli {
namespace {

// Without --version, the program's own version is registered, while an explicit empty --version is
// a usage error. The version is registered under "INT", and the command prints S or N from
// RegistrarVersao's result, returning kOk in both cases.
int Register(Context& c) {
    const Options o(c.args, {"version"});
    const std::string versao = o.Has("version") ? o.Value("version") : ProgramVersion();
    if (versao.empty()) throw UsageError("versão vazia");
    c.out << (TVersaoSistemaModelController::getInstancia().RegistrarVersao(versao, "INT") ? "S" : "N") << "\n";
    return kOk;
}

int Show(Context& c) {
    const Options o(c.args, {});
    // This query runs on TConexao's connection rather than opening a MainDatabase.
    db::Query q(TConexao::getInstancia().GetConnection());
    q.SetSql("SELECT SERIEHD, MAQUINA, SISTEMA, VERSAO, DATA FROM VERSAO_SISTEMA "
             "WHERE MAQUINA = :PMAQUINA AND SERIEHD = :PSERIEHD ORDER BY SISTEMA");
    // The filter on this machine's name and disk serial keeps only this workstation's rows,
    // ordered by SISTEMA.
    q.ParamByName("PMAQUINA").SetString(LocalComputerName());
    q.ParamByName("PSERIEHD").SetString(TInfoMaquina::get().SerialDisco());
    q.Open();
    for (; !q.Eof(); q.Next()) {
        std::string data;
        // A null DATA prints an empty column. Otherwise only year, month and day are kept, and the
        // time of day is dropped.
        if (const auto d = q.FieldByName("DATA").AsDateTime()) data = db::DateTime::Date(d->year, d->month, d->day).ToString();
        c.out << q.FieldByName("SERIEHD").AsString() << '\t' << q.FieldByName("MAQUINA").AsString() << '\t'
              << q.FieldByName("SISTEMA").AsString() << '\t' << q.FieldByName("VERSAO").AsString() << '\t' << data
              << '\n';
    }
    return kOk;
}

}  // namespace

// Both entries share the first word "version", and the second word picks the handler.
void RegisterVersionCommands(std::vector<Command>& into) {
    into.push_back({{"version", "register"}, "version register [--version V]",
                    "registra a versão do programa nesta estação (como após um login); imprime S quando houve "
                    "gravação, N quando não",
                    Register});
    into.push_back({{"version", "show"}, "version show",
                    "as versões registradas desta estação: SERIEHD<TAB>MAQUINA<TAB>SISTEMA<TAB>VERSAO<TAB>DATA",
                    Show});
}

}  // namespace cli
