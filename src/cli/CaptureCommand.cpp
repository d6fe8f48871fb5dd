// capture: applies the table selection as the configuration window's OK does, or checks the
// capture triggers.
#include "cli/AttachmentsNotice.h"
#include "cli/Cli.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "integration/CaptureHealth.h"
#include "integration/ConfigurationRun.h"
#include "integration/RotinasComunsConfiguracao.h"
#include "integration/TableSelection.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <sstream>

namespace cli {
namespace {

// Example: " a, b,,C " gives {"A","B","C"}: names are trimmed and upper-cased, and empty entries
// are skipped.
std::vector<std::string> SplitNames(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string name; std::getline(in, name, ',');) {
        name = UpperText(TrimText(name));
        if (!name.empty()) out.push_back(name);
    }
    return out;
}

// One line per table (or procedure, or switch) that is not healthy; the count on stderr.
int Check(Context& c) {
    MainDatabase database;
    // Problem lines go to standard output and the counts to standard error, so the output holds
    // nothing but problems.
    const auto report = CaptureHealth::Check(database.Get());
    for (const auto& p : report.problems)
        c.out << p.name << '\t' << CaptureHealth::StateName(p.state) << '\t' << p.detail << '\n';
    std::size_t captured = 0;
    for (const auto& [name, entry] : report.tables)
        if (entry.state == CaptureHealth::State::Captured) ++captured;
    c.err << "Tabelas oferecidas: " << report.tables.size() << "; capturadas corretamente: " << captured
          << "; problemas: " << report.problems.size() << ".\n";
    return report.Healthy() ? kOk : kFailed;
}

int Capture(Context& c) {
    const Options o(c.args, {"tables"}, {"all", "none", "script", "check", "exclusive"});
    // Exactly one of the four modes is required; --script and --exclusive only modify it, so
    // "--all --none" is a usage error.
    const int modes = int(o.Has("tables")) + int(o.Has("all")) + int(o.Has("none")) + int(o.Has("check"));
    if (modes != 1) throw UsageError("informe exatamente um de --tables, --all, --none e --check");
    if (o.Has("check")) {
        if (o.Has("script")) throw UsageError("--check não aceita --script");
        return Check(c);
    }

    MainDatabase database;
    db::Connection& conn = database.Get();
    TRotinasComunsConfiguracao toolkit;
    if (o.Has("script"))
        toolkit.SetScriptSink([&](const std::string& statement) { c.out << statement << "\n^\n"; });

    // Names are checked before anything is written.
    std::vector<std::string> wanted;
    if (o.Has("tables")) {
        wanted = SplitNames(o.Value("tables"));
        if (wanted.empty()) throw UsageError("--tables precisa de ao menos uma tabela");
        const auto offered = TableSelection::LoadTables(conn);
        for (const auto& name : wanted) {
            // The first name that is not offered stops the run before the claim, the catalogue
            // update or any change.
            if (std::none_of(offered.begin(), offered.end(), [&](const TableItem& t) { return t.name == name; })) {
                // A specific reason from TableSelection is preferred; the generic text is only the
                // fallback.
                const std::string reason = TableSelection::NotOfferedReason(conn, name);
                if (!reason.empty()) c.err << reason << "\n";
                else c.err << "A tabela " << name << " não está entre as tabelas oferecidas para sincronização.\n";
                return kFailed;
            }
        }
    }
    // The whole run, catalogue included, is one claim: runs on one database follow each other.
    std::optional<ConfigurationRun> claim;
    if (!o.Has("script")) {
        // The claim is held until the function returns; with --script no claim is taken and other
        // attachments are not reported.
        claim.emplace(conn);
        if (!ReportOtherAttachments(c, conn, o.Has("exclusive"))) return kFailed;
    }
    db::Query command(conn);
    // The configuration window has the catalogue in place before it lists anything.
    toolkit.UpdateFeatureCatalogue(conn, command);

    auto tables = TableSelection::LoadTables(conn);
    // --all ticks every table; with --none or --tables everything starts unticked.
    for (auto& t : tables) t.ticked = o.Has("all");
    for (const auto& name : wanted) {
        auto it = std::find_if(tables.begin(), tables.end(), [&](const TableItem& t) { return t.name == name; });
        // A name validated earlier but no longer listed after the catalogue update is skipped.
        if (it == tables.end()) continue;
        it->ticked = true;
        // The table's pair follows its tick, as in the window.
        TableSelection::FollowPair(tables, name, true);
    }
    // Features are loaded only when their table exists; otherwise the selection is applied with
    // none.
    const auto features = TableExists(conn, "FUNCIONALIDADEOFFLINE")
                              ? TableSelection::LoadFeatures(conn)
                              : std::vector<FeatureItem>{};
    // Failures go into c.outcome, so Finish decides the exit status.
    TableSelection::ApplyTableSelection(toolkit, conn, command, tables, features, c.outcome);
    return c.Finish();
}

}  // namespace

void RegisterCaptureCommand(std::vector<Command>& into) {
    into.push_back({{"capture"}, "capture (--tables T1,T2,... | --all | --none) [--script] [--exclusive] | capture --check",
                    "aplica a seleção de tabelas como o OK da configuração, alterando só o que difere; "
                    "--script mostra os comandos, cada um seguido de uma linha com ^, sem alterar nada; "
                    "--exclusive recusa quando há outras conexões com o banco de dados (sem ele, elas são "
                    "listadas e a aplicação continua); --check lista NOME<TAB>ESTADO<TAB>detalhe de cada tabela com captura incorreta "
                    "(partial, stale, not-captured, orphan, never, missing, off) e sai com 1 se houver alguma",
                    Capture});
}

}  // namespace cli
