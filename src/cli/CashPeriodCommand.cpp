// cash-period: the login's cash-period check, through the same class as the login.
#include "cli/Cli.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "login/VerificaPeriodoCaixa.h"

#include <fmt/format.h>

#include <ostream>

namespace cli {
namespace {

// A null date gives an empty column; otherwise day and month take two digits and the year four,
// zero padded.
std::string DateText(const db::Field& f) {
    const auto d = f.AsDateTime();
    return d ? fmt::format("{:02}/{:02}/{:04}", d->day, d->month, d->year) : std::string();
}

int CashPeriod(Context& c) {
    const Options o(c.args, {"branch", "date"});
    if (!o.Has("branch") || TrimText(o.Value("branch")).empty()) throw UsageError("falta --branch");
    if (!o.Has("date")) throw UsageError("falta --date");
    SimpleDate date{};
    // Usage problems are found before the branch is checked and before the database is opened.
    if (!ParseDate(o.Value("date"), date)) throw UsageError("data inválida: " + o.Value("date") + " (DD/MM/AAAA)");
    if (!FitsColumn(TrimText(o.Value("branch")), kFilialColumnWidth)) {
        c.outcome.Error("Código de filial inválido.");
        return kFailed;
    }
    // The code is padded to two digits: "1" becomes "01".
    const std::string branch = PadZeros(TrimText(o.Value("branch")), 2);

    MainDatabase database;
    try {
        db::Query active(database.Get());
        // Only an active branch is accepted; an unknown or an inactive code gets the same message.
        active.SetSql("Select CodEmpresa From Filiais Where CodEmpresa = :PCodEmpresa And FilialAtiva = 'S'");
        active.ParamByName("PCodEmpresa").SetString(branch);
        active.Open();
        if (active.Eof()) {
            c.outcome.Error("Código de filial inválido.");
            return kFailed;
        }
    } catch (const std::exception& e) {
        c.outcome.Error(e.what());
        return kFailed;
    }

    // The check reports through c.outcome, and the listing below runs whatever it found.
    PVerificaPeriodoCaixa(database.Get(), branch, fmt::format("{:02}/{:02}/{:04}", date.day, date.month, date.year),
                          c.outcome);
    try {
        db::Query rows(database.Get());
        rows.SetSql("Select CodEmpresa, DataIni, DataFim From PeriCxa Order By CodEmpresa, DataIni");
        // Every PERICXA row is listed, for all branches, ordered by branch and start date.
        for (rows.Open(); !rows.Eof(); rows.Next())
            c.out << TrimText(rows.FieldByName("CodEmpresa").AsString()) << '\t' << DateText(rows.FieldByName("DataIni"))
                  << '\t' << DateText(rows.FieldByName("DataFim")) << '\n';
    } catch (const std::exception& e) {
        // No PERICXA to list: the check has already said why.
        if (!c.outcome.Failed()) c.outcome.Error(e.what());
    }
    // Failure when either the check or the listing recorded an error.
    return c.Finish();
}

}  // namespace

void RegisterCashPeriodCommand(std::vector<Command>& into) {
    into.push_back({{"cash-period"}, "cash-period --branch NN --date DD/MM/AAAA",
                    "a verificação do período de lançamento do caixa de um login nessa filial e data de movimento; "
                    "lista cada linha de PERICXA: CODEMPRESA<TAB>DATAINI<TAB>DATAFIM",
                    CashPeriod});
}

}  // namespace cli
