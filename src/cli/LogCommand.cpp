// log: the rows the consultation window lists for the same period and filter.
#include "cli/Cli.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "integration/ConsultaQuery.h"

#include <ostream>

namespace cli {
namespace {

using consulta::Filtro;

Filtro ParseFilter(const std::string& text) {
    if (text.empty() || text == "todos") return Filtro::Todos;
    if (text == "exportados") return Filtro::Exportados;
    if (text == "nao-exportados") return Filtro::NaoExportados;
    throw UsageError("filtro desconhecido: " + text + " (use todos, exportados ou nao-exportados)");
}

// A date field of the period over a plain text: blank when the option is absent.
DateField TextField(std::string& text) {
    // The getter and setter capture text by reference, so a check that rewrites the date changes
    // the caller's string; the string must outlive the field, and the field always reports itself
    // valid.
    return DateField{[&text] { return text; }, [&text](const std::string& t) { text = t; },
                     [] { return true; }, {}};
}

int Log(Context& c) {
    const Options o(c.args, {"from", "to", "filter"});
    consulta::Criterios criterios;
    criterios.filtro = ParseFilter(o.Value("filter"));

    // The period is read only for filters it applies to; otherwise --from and --to are ignored and
    // a notice says so.
    if (consulta::PeriodApplies(criterios.filtro)) {
        // A missing or empty option falls back to kBlankDate, as an empty window field would.
        std::string from = o.Has("from") && !o.Value("from").empty() ? o.Value("from") : consulta::kBlankDate;
        std::string to = o.Has("to") && !o.Value("to").empty() ? o.Value("to") : consulta::kBlankDate;
        DateField ini = TextField(from), fim = TextField(to);
        // The window's checks, in its order; their messages reach standard error.
        if (!consulta::CheckStartDate(ini, fim, c.outcome) || !consulta::CheckEndDate(ini, fim, c.outcome))
            return kFailed;
        // Parsed only after both checks passed, from the texts as the checks left them.
        if (!ParseDate(from, criterios.inicio) || !ParseDate(to, criterios.fim)) return kFailed;
    } else if (o.Has("from") || o.Has("to")) {
        c.err << consulta::kPeriodNotApplied << '\n';
    }

    MainDatabase database;
    // Checked before the query is built, so a database without the change log fails with its
    // message rather than a statement error.
    if (!consulta::ChangeLogExists(database.Get())) {
        c.err << consulta::kNoChangeLog << '\n';
        return kFailed;
    }
    const consulta::ConsultaQuery query(criterios);
    db::Query rows(database.Get());
    rows.SetSql(query.RowsSql());
    // Parameters are bound after SetSql and before Open, as the query object needs.
    query.Bind(rows);
    rows.Open();
    bool any = false;
    for (; !rows.Eof(); rows.Next()) {
        any = true;
        const consulta::LogRow r = consulta::ReadLogRow(rows);
        // One tab-separated line per row, in the order the query returns them.
        c.out << r.ordem << '\t' << r.acao << '\t' << r.tabela << '\t' << r.chaves << '\n';
    }
    // Flushed before the "nothing found" notice on standard error, so the rows are out first.
    c.out.flush();
    // Nothing found is an answer, not a failure.
    if (!any) c.err << consulta::kNothingFound << '\n';
    // An empty result still returns kOk.
    return kOk;
}

}  // namespace

void RegisterLogCommand(std::vector<Command>& into) {
    into.push_back({{"log"}, "log [--from DD/MM/AAAA] [--to DD/MM/AAAA] [--filter todos|exportados|nao-exportados]",
                    "as linhas do registro de alterações que a consulta lista para o mesmo período e "
                    "filtro: ORDEM<TAB>ACAO<TAB>TABELA<TAB>CHAVES, em ordem de ORDEM; sem --from o "
                    "período começa em 01/01/1950, sem --to termina em 01/01/2999 (comparado com o "
                    "primeiro instante do dia); nao-exportados lista todas as linhas sem DATASINC, "
                    "sem período",
                    Log});
}

}  // namespace cli
