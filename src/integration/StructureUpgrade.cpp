/*
 * Runs the offline integration's ordered upgrade list against one connection through the structure
 * toolkit, then leaves PARATLM with its capture-switch row. Each step is a variant: a column,
 * primary key or generator step goes to the matching toolkit routine, and a Special step runs one
 * of this class's routines for purging applied captures, rewriting serial-check triggers, order
 * numbers, the feature catalogue or sent dates. CatalogueRun lets the probes share one catalogue
 * read while the steps run. CreateGenerators is a separate entry that seeds G_TRANSFEST and
 * G_NUMORD from the branch code once, marking the database with the DTCRIACAOGENERATOR column when
 * it is done.
 */
#include "integration/StructureUpgrade.h"

#include "data/funcoes.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "integration/ConfigurationRun.h"

#include <cmath>
#include <fmt/format.h>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

// Used as the default value of PARAWEB.EMAILERRO in the step list.
const char* const StructureUpgrade::kSupportMailbox = "suporte.offline@zelinformatica.com.br";

namespace {

// One column step, passed field by field to fbAtualizaEstruturaCampo. Empty strings are passed
// through exactly as written.
struct Column {
    const char* table;
    const char* column;
    const char* domain;
    const char* nullability;
    const char* defaultValue;
};
// A primary-key step. `columns` is the comma-separated key list handed to
// fbAtualizaEstruturaConstraint with the kind "PK".
struct Key {
    const char* table;
    const char* name;
    const char* columns;
};
// A generator step. It is created or updated with the value 0.
struct Generator {
    const char* name;
};
// Steps that are not plain structure. Each one is dispatched by the switch in UpdateStructures.
enum class Special { Purge, SerialCheck, OrderNumbers, Catalogue, SentDates };
using UpgradeStep = std::variant<Column, Key, Generator, Special>;

// The list, in order. Steps 53, 54 and 73 do not advance the progress.
const std::vector<UpgradeStep>& Steps() {
    // Built once on the first call. Positions are significant: UpdateStructures tests the 1-based
    // numbers 1, 5, 53, 54 and 73. Inserting or removing an entry shifts those numbers and must be
    // matched there. Later entries also rely on earlier ones. For example, DATAENVIO (71) comes
    // before SentDates (73), which writes it.
    static const std::vector<UpgradeStep> steps = {
        Column{"PARAWEB", "INTERVALOTMPSINC", "VARCHAR5", "", ""},
        Column{"PARAWEB", "CODEMPRESALOCAL", "VARCHAR2", "", ""},
        Column{"PARAWEB", "NROREGSINC", "INTEIRO", "", ""},
        Column{"PARAWEB", "NRODIASPERMANINF", "INTEIRO", "", ""},
        Column{"MVINTEGGERAL", "DATASINC", "DATA", "", ""},
        Column{"TRANSFESTOQUE", "DATASINC", "DATA", "", ""},
        Column{"PEDIDOC", "DATASINC", "DATA", "", ""},
        Column{"PRECOOPERADORAOFFLINE", "REFERENCIA", "CHAR20", "NOT NULL", ""},
        Column{"PRECOOPERADORAOFFLINE", "CODTVENDA", "CHAR4", "NOT NULL", ""},
        Column{"PRECOOPERADORAOFFLINE", "NUMEROPARCELAS", "INTEIRO", "NOT NULL", "0"},
        Column{"PRECOOPERADORAOFFLINE", "INICIOVIGENCIA", "DATA", "NOT NULL", ""},
        Column{"PRECOOPERADORAOFFLINE", "TABELA", "CHAR5", "NOT NULL", ""},
        Column{"PRECOOPERADORAOFFLINE", "PRECO", "NUMERICO", "", ""},
        Column{"PRECOOPERADORAOFFLINE", "CODPROD", "VARCHAR6", "", ""},
        Column{"PRECOOPERADORAOFFLINE", "CODPROMO", "INTEIRO", "NOT NULL", "0"},
        Column{"PRECOOPERADORAOFFLINE", "CODSERV", "CHAR6", "NOT NULL", "000000"},
        Key{"PRECOOPERADORAOFFLINE", "PK_PRECOOPERADORAOFFLINE",
            "REFERENCIA, CODTVENDA, NUMEROPARCELAS, INICIOVIGENCIA, TABELA, CODPROMO, CODSERV"},
        Column{"PARAOFFLINE", "WSDLSERV", "VARCHAR500", "", ""},
        Column{"PARAOFFLINE", "SERVICOSERV", "VARCHAR50", "", ""},
        Column{"PARAOFFLINE", "PORTASERV", "VARCHAR50", "", ""},
        Column{"PARAOFFLINE", "IPPROXY", "VARCHAR20", "", ""},
        Column{"PARAOFFLINE", "USUARIOPROXY", "VARCHAR30", "", ""},
        Column{"PARAOFFLINE", "SENHAPROXY", "VARCHAR30", "", ""},
        Column{"PARAWEB", "CLIENTESERVIDOR", "VARCHAR8", "", ""},
        Column{"PARAWEB", "INTEGRECEBER", "VARCHAR1", "", ""},
        Column{"PARAWEB", "INTEGPAGAR", "VARCHAR1", "", ""},
        Column{"PARAWEB", "INTEGBANCO", "VARCHAR1", "", ""},
        Column{"PARAWEB", "DATAHORAENVIOEMAILERRO", "DATA", "", ""},
        Column{"PARAWEB", "EMAILERRO", "VARCHAR100", "", StructureUpgrade::kSupportMailbox},
        Generator{"G_INTEGERRO"},
        Column{"INTEGERRO", "CODEMPRESA", "CHAR2", "NOT NULL", ""},
        Column{"INTEGERRO", "IDINTEGERRO", "INTEIRO", "NOT NULL", ""},
        Column{"INTEGERRO", "DATAERRO", "DATA", "", ""},
        Column{"INTEGERRO", "MSGERRO", "BLOB50", "", ""},
        Column{"INTEGERRO", "CONFERIDO", "VARCHAR1", "", "N"},
        Column{"IGFMAQUINA", "INTERVALO", "VARCHAR5", "", ""},
        Column{"IGFMAQUINA", "ULTRECEB", "DATA", "", ""},
        Column{"IGFMAQUINA", "ULTENVIO", "DATA", "", ""},
        Column{"IGFMAQUINA", "QTDREGRECEB", "INTEIRO", "", ""},
        Column{"INTEGRECEB", "CODEMPRESA", "CHAR2", "NOT NULL", ""},
        Column{"INTEGRECEB", "ORDEM", "INTEIRO", "NOT NULL", ""},
        Column{"INTEGRECEB", "TABELA", "VARCHAR50", "", ""},
        Column{"INTEGRECEB", "CHAVE", "VARCHAR250", "", ""},
        Column{"IGFMAQUINA", "ULTIMOID", "INTEIRO", "", ""},
        Column{"IGFMAQUINA", "ULTIDSERVER", "INTEIRO", "", ""},
        Special::Purge,
        Column{"PARAWEB", "UTILIZAINTEGWEBSERVICE", "VARCHAR1", "", "N"},
        Column{"PARAWEB", "MAQUINAECF", "VARCHAR4", "", "0000"},
        Column{"IGFMAQUINA", "MAQUINAECF", "VARCHAR4", "NOT NULL", "0000"},
        Column{"INTEGMAQUINA", "MAQUINAECF", "VARCHAR4", "NOT NULL", "0000"},
        Column{"INTEGRECEB", "MAQUINAECF", "VARCHAR4", "NOT NULL", "0000"},
        Column{"MVGERAL", "INTEGOFFLINE", "VARCHAR1", "", ""},
        Special::SerialCheck,
        Key{"IGFMAQUINA", "PK_IGFMAQUINA", "MAQUINA, MAQUINAECF"},
        Key{"INTEGMAQUINA", "PK_INTEGMAQUINA", "ORDEM, MAQUINA, MAQUINAECF"},
        Key{"INTEGRECEB", "PK_INTEGRECEB", "CODEMPRESA, ORDEM,MAQUINAECF"},
        Column{"INTEGERRO", "MAQUINAECF", "VARCHAR4", "NOT NULL", "0000"},
        Key{"INTEGERRO", "PK_INTEGERRO", "CODEMPRESA,IDINTEGERRO, MAQUINAECF"},
        Column{"PARAOFFLINE", "INTEGESTOQUEFILIALLOCAL", "VARCHAR1", "", ""},
        Column{"PARAWEB", "EMAILERROCLIENTE", "BLOB50", "", ""},
        Column{"PARAWEB", "ENVIAEMAILSUPORTE", "INTEIRO", "", "0"},
        Column{"PARAWEB", "UsuarioEmail", "VARCHAR100", "", ""},
        Column{"PARAWEB", "SenhaEmail", "VARCHAR100", "", ""},
        Column{"PARAWEB", "HostEmail", "VARCHAR100", "", ""},
        Column{"PARAWEB", "Remetente", "VARCHAR100", "", ""},
        Column{"PARAWEB", "UsaSSL", "INTEIRO", "", "0"},
        Column{"PARAWEB", "PortaEmail", "INTEIRO", "", "587"},
        Column{"PARAWEB", "ATUALIZA_REGISTRO_POR_REGISTRO", "INTEIRO", "", "0"},
        Special::OrderNumbers,
        Special::Catalogue,
        Column{"MVINTEGGERAL", "DATAENVIO", "DATA", "", ""},
        Column{"MVINTEGGERAL", "CHAVE1", "VARCHAR50", "", ""},
        Special::SentDates,
    };
    return steps;
}

}  // namespace

// Keeps references to the toolkit, connection, command query and outcome, so all four must outlive
// this object.
StructureUpgrade::StructureUpgrade(TRotinasComunsConfiguracao& toolkit, db::Connection& connection,
                                   db::Query& command, Outcome& outcome, StepProgress progress)
    : toolkit_(toolkit), c_(connection), q_(command), outcome_(outcome), progress_(std::move(progress)) {}

// Progress is optional; without a callback, steps advance nothing.
void StructureUpgrade::Step(int maximum, bool close) {
    if (progress_) progress_(maximum, close);
}

// Exceptions from the step loop come back wrapped with a Portuguese reason. A failure in the
// capture-switch row is only recorded in the outcome.
void StructureUpgrade::UpdateStructures() {
    // The ConfigurationRun is taken on the connection only when statements are really executed,
    // not when writing a script. It is held until the upgrade returns.
    std::optional<ConfigurationRun> claim;
    if (!toolkit_.ScriptOnly()) claim.emplace(c_);
    // Opened before the first probe so that every step can answer from the shared catalogue read.
    TRotinasComunsConfiguracao::CatalogueRun run(toolkit_);
    const auto& steps = Steps();
    try {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const std::size_t number = i + 1;
            // Step 1 sets the maximum to 60. Every later step advances by one, except 53
            // (SerialCheck), 54 (PK_IGFMAQUINA) and 73 (SentDates).
            if (number == 1) Step(60);
            else if (number != 53 && number != 54 && number != 73) Step();

            // Step 5 is the first step that touches MVINTEGGERAL (its DATASINC column), so the
            // full log is ensured just before it.
            if (number == 5) {
                // A new database gets the change log's whole layout, not a one-column table
                // that later steps could not use.
                toolkit_.EnsureChangeLogTable(c_, q_);
            }
            // Dispatches on the step's alternative at compile time. A step that throws stops the
            // loop, and no later step runs.
            std::visit(
                [&](const auto& s) {
                    using T = std::decay_t<decltype(s)>;
                    if constexpr (std::is_same_v<T, Column>) {
                        toolkit_.fbAtualizaEstruturaCampo(c_, q_, s.table, s.column, s.domain, s.nullability,
                                                          s.defaultValue);
                    } else if constexpr (std::is_same_v<T, Key>) {
                        // A primary key has no referenced table or columns, so both are passed
                        // empty.
                        toolkit_.fbAtualizaEstruturaConstraint(c_, q_, s.table, s.columns, s.name, "PK", "", "");
                    } else if constexpr (std::is_same_v<T, Generator>) {
                        // The start value 0 is passed for every generator step.
                        toolkit_.fbAtualizaGenerator(c_, q_, s.name, 0);
                    } else {
                        switch (s) {
                            case Special::Purge: PurgeAppliedCaptures(); break;
                            case Special::SerialCheck: toolkit_.RewriteSerialCheckTriggers(c_, q_); break;
                            case Special::OrderNumbers: UpdateOrderNumbers(false); break;
                            case Special::Catalogue:
                                toolkit_.UpdateFeatureCatalogue(c_, q_);
                                // Closes the progress after step 70. Steps 71 to 73 still run
                                // afterwards, with no progress shown.
                                Step(0, true);
                                break;
                            case Special::SentDates: FillSentDates(); break;
                        }
                    }
                },
                steps[i]);
        }
    } catch (const std::exception& e) {
        // Prefixes the original message while passing the caught exception along to ThrowWrapped.
        db::ThrowWrapped(e, fmt::format("Erro ao atualizar campos. Motivo: {}", e.what()));
    }
    // The capture procedure reads its switch from PARATLM's one row.
    if (toolkit_.ObjectExists(c_, "PARATLM", TRotinasComunsConfiguracao::kTable, "")) {
        // Runs only when PARATLM exists. A failure here is reported but does not undo the
        // structure steps already done.
        try {
            toolkit_.EnsureCaptureSwitchRow(c_, q_);
        } catch (const std::exception& e) {
            outcome_.Error(e.what());
        }
    }
}

// Deletes the log rows whose marks in INTEGMAQUINA are 'S', together with those marks. Any failure
// is rethrown wrapped with a message naming both tables.
void StructureUpgrade::PurgeAppliedCaptures() {
    try {
        // Nothing marked as applied: nothing to delete, and no transaction to pay for.
        db::Query probe(c_);
        // The probe runs even in script mode. A script therefore lists the purge only if the
        // database being read has marked rows at that moment.
        probe.SetSql("SELECT FIRST 1 1 FROM INTEGMAQUINA WHERE ATUALIZOU = 'S'");
        probe.Open();
        const bool any = !probe.Eof();
        probe.Close();
        if (!any) return;
        // Both in one transaction; a script only lists them (the toolkit's unparsed path does).
        db::Transaction tx(c_);
        // Runs inside its own transaction, so the two deletes of each mark commit together.
        toolkit_.ExecuteUnparsed(c_, PurgeStatement());
        db::Transaction::CommitActive(c_);
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, fmt::format("Erro ao limpar tabelas MVINTEGGERAL E INTEGMAQUINA. Motivo : {}", e.what()));
    }
}

// The lines are joined with carriage returns. The cursor's WHERE CURRENT OF deletes exactly the
// mark row that was read, not every row with the same ORDEM.
std::string StructureUpgrade::PurgeStatement() {
    // Driven from the marks through the log's key: a large log costs nothing when few rows are
    // marked ("ORDEM in (select ...)" reads the whole log). Each mark goes with its own log row,
    // so a mark another workstation makes meanwhile stays for the next run.
    return "EXECUTE BLOCK AS\r"
           "DECLARE VARIABLE APLICADA INTEGER;\r"
           "BEGIN\r"
           "  FOR SELECT ORDEM FROM INTEGMAQUINA WHERE ATUALIZOU = 'S' INTO :APLICADA AS CURSOR MARCA DO\r"
           "  BEGIN\r"
           "    DELETE FROM MVINTEGGERAL WHERE ORDEM = :APLICADA;\r"
           "    DELETE FROM INTEGMAQUINA WHERE CURRENT OF MARCA;\r"
           "  END\r"
           "END";
}

// The name probed before the index is created. It must match the name used in
// UnsentIndexStatement.
const char* const StructureUpgrade::kUnsentIndex = "IX_MVINTEGGERAL_SEMENVIO";

// An expression index built over kUnsentExpression. SentDatesStatement and the probe use the same
// expression, so the index can serve them.
std::string StructureUpgrade::UnsentIndexStatement() {
    return std::string("CREATE INDEX ") + kUnsentIndex + " ON MVINTEGGERAL COMPUTED BY " + kUnsentExpression;
}

// Copies DATASINC into DATAENVIO for rows where the expression equals 1. It relies on step 71
// having added DATAENVIO.
std::string StructureUpgrade::SentDatesStatement() {
    return std::string("UPDATE MVINTEGGERAL SET DATAENVIO = DATASINC WHERE ") + kUnsentExpression + " = 1";
}

// The index is ensured in script mode too, so that the script creates it before the update.
void StructureUpgrade::FillSentDates() {
    // The rows synchronised without a sending date, found through an index of their own: the
    // fill reads what it changes, not the whole log.
    if (!toolkit_.ObjectExists(c_, kUnsentIndex, TRotinasComunsConfiguracao::kIndex, "MVINTEGGERAL"))
        toolkit_.ExecuteCommand(c_, q_, UnsentIndexStatement());
    // A script cannot know which rows will need filling when it runs, so in script mode the update
    // is always emitted.
    if (!toolkit_.ScriptOnly()) {
        // Nothing to fill: no transaction to pay for.
        db::Query probe(c_);
        probe.SetSql(std::string("SELECT FIRST 1 1 FROM MVINTEGGERAL WHERE ") + kUnsentExpression + " = 1");
        probe.Open();
        const bool any = !probe.Eof();
        probe.Close();
        if (!any) return;
    }
    // Runs the update through the toolkit's script path, which commits the open transaction too.
    toolkit_.ExecuteScript(c_, SentDatesStatement());
}

// Builds one "if" per field length. Fields of length 12, 15 or 20 whose names contain NUMORD get
// their first two characters replaced by 90. The rest of the value is kept, starting at character
// 3. Fields of any other length are left alone.
std::string StructureUpgrade::OrderNumberProcedureStatement() {
    std::string update;
    // For example, the length-12 branch turns a value such as 'AB1234567890' into '90' followed by
    // '1234567890'. Empty values are skipped by the "<> ''" test.
    for (const char* len : {"12", "15", "20"})
        update += fmt::format(
            "      if (TCAMPO = '{0}') then\r"
            "        execute statement 'update ' || :TABELA || ' set '|| NOMECAMPO ||' = \"90\"|| SUBSTRING('||:NOMECAMPO||' "
            "FROM 3 FOR {0}) WHERE '|| NOMECAMPO|| '<> \"\"';\r",
            len);
    // The body runs only when PARATLM.INTEGGERAL is null or 0. It sets the flag to 1 while
    // rewriting and back to 0 at the end.
    return "create or alter procedure PATUALIZANUMORD\r"
           "as\r"
           "declare variable TABELA VARCHAR32;\r"
           "declare variable MINTEGGERAL varchar(1);\r"
           "declare variable TCAMPO VARCHAR32;\r"
           "declare variable NOMECAMPO VARCHAR32;\r"
           "begin\r"
           "  SELECT PARATLM.INTEGGERAL FROM PARATLM INTO :MINTEGGERAL;\r"
           "  if (COALESCE(MINTEGGERAL, 0) = 0) then\r"
           "  begin\r"
           "    execute statement 'Update paratlm set INTEGGERAL = 1';\r"
           "    for select TRIM(RDB$RELATION_FIELDS.rdb$relation_name),\r"
           "               TRIM(RDB$RELATION_FIELDS.rdb$field_name),\r"
           "               TRIM(rdb$fields.rdb$field_length)\r"
           "        from RDB$RELATION_FIELDS\r"
           "        left join rdb$fields on rdb$fields.rdb$field_name = RDB$RELATION_FIELDS.rdb$field_source\r"
           "        join rdb$relations on rdb$relations.rdb$relation_name = RDB$RELATION_FIELDS.rdb$relation_name\r"
           "       where RDB$RELATION_FIELDS.rdb$relation_name not starting with 'RDB$'\r"
           "         and rdb$relations.rdb$view_blr is null\r"
           "         and RDB$RELATION_FIELDS.rdb$field_name like '%NUMORD%'\r"
           "         and RDB$RELATION_FIELDS.rdb$field_name <> 'NUMORDEM'\r"
           "         and RDB$RELATION_FIELDS.rdb$relation_name not in ('PARACAD', 'MVGERAL', 'PARAMSPED')\r"
           "        into :TABELA, :NOMECAMPO, :TCAMPO\r"
           "    do\r"
           "    begin\r" +
           update +
           "    end\r"
           "    execute statement 'Update paratlm set Paratlm.integgeral = 0';\r"
           "  end\r"
           "end";
}

// With `run` false (step 69), this only ensures the procedure exists. With `run` true, it also
// executes the procedure with the affected triggers switched off. Failures are reported as
// warnings and not thrown.
void StructureUpgrade::UpdateOrderNumbers(bool run) {
    std::vector<std::string> switched;
    // Reactivates only the triggers this call actually switched off, then empties the list so a
    // second call does nothing.
    auto reactivate = [&] {
        for (const auto& name : switched) c_.ExecuteUnparsed("ALTER TRIGGER " + name + " ACTIVE");
        switched.clear();
    };
    try {
        db::Query q(MainConnection());
        // The existence check uses the main connection, while the creation below goes through c_.
        if (!ProcedureExists("PATUALIZANUMORD", MainConnection())) {
            // The procedure reads the capture switch; on a database never captured the column
            // does not exist yet and the procedure could not be created.
            if (!toolkit_.ObjectExists(c_, "INTEGGERAL", TRotinasComunsConfiguracao::kColumn, "PARATLM"))
                toolkit_.ExecuteCommand(c_, q_, "ALTER TABLE PARATLM ADD INTEGGERAL INTEIRO");
            // The create-or-alter statement gets its own transaction and is committed at once.
            db::Transaction tx(c_);
            toolkit_.ExecuteUnparsed(c_, OrderNumberProcedureStatement());
            db::Transaction::CommitActive(c_);
        }
        // This filter must stay the same as the procedure's table selection. Otherwise a rewritten
        // table could keep its update triggers, or an unrelated table could lose them.
        if (run && !toolkit_.ScriptOnly()) {
            // The engine does not let a procedure switch triggers: the update triggers of the
            // tables it rewrites are switched off here, committed, and back on afterwards.
            q.SetSql("SELECT DISTINCT TRIM(T.RDB$TRIGGER_NAME) FROM RDB$TRIGGERS T "
                     "JOIN RDB$RELATION_FIELDS F ON F.RDB$RELATION_NAME = T.RDB$RELATION_NAME "
                     "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = F.RDB$RELATION_NAME "
                     "WHERE F.RDB$RELATION_NAME NOT STARTING WITH 'RDB$' AND R.RDB$VIEW_BLR IS NULL "
                     "AND F.RDB$FIELD_NAME LIKE '%NUMORD%' AND F.RDB$FIELD_NAME <> 'NUMORDEM' "
                     "AND F.RDB$RELATION_NAME NOT IN ('PARACAD', 'MVGERAL', 'PARAMSPED') "
                     "AND T.RDB$TRIGGER_TYPE IN (3, 4) AND T.RDB$TRIGGER_INACTIVE = 0");
            std::vector<std::string> names;
            for (q.Open(); !q.Eof(); q.Next()) names.push_back(q.FieldAt(0).AsString());
            q.Close();
            // Commits the catalogue read before any trigger is switched.
            db::Transaction::CommitActive(c_);
            for (const auto& name : names) {
                // Trigger names are spliced into DDL, so any name that is not a plain identifier
                // aborts the run before it is used.
                RequirePlainIdentifier(name, "trigger");
                c_.ExecuteUnparsed("ALTER TRIGGER " + name + " INACTIVE");
                // Each name is recorded right after its switch succeeds. If a later switch fails,
                // only the triggers already switched are turned back on.
                switched.push_back(name);
            }
            {
                db::Transaction tx(c_);
                // Runs in a transaction of its own, committed before the triggers come back.
                c_.ExecuteUnparsed("Execute Procedure PATUALIZANUMORD");
                db::Transaction::CommitActive(c_);
            }
            reactivate();
        }
    } catch (const std::exception& e) {
        outcome_.Warning(std::string("Erro ao criar/executar procedure PAtualizaNumOrd.\rMotivo: ") + e.what());
        try {
            // A failure here is swallowed because the warning above already carries the first
            // error.
            reactivate();
        } catch (const std::exception&) {
            // Already reported above; the next run switches them back on.
        }
    }
}

// Returns an empty string when the inputs are usable, or otherwise the message shown to the user.
// The branch code must still contain digits after DigitsOnly.
std::string StructureUpgrade::CheckGeneratorInputs(const GeneratorInputs& in) {
    const std::string branch = DigitsOnly(in.branchCode);
    if (branch.empty())
        return "Informe o Código da filial da base de dados local: sem ele não é possível criar os generators.";
    return {};
}

void StructureUpgrade::CreateGenerators(const GeneratorInputs& in) {
    // The DTCRIACAOGENERATOR column marks the generators as done. A database that has it is never
    // seeded again. An interruption before that column is added at the end lets the next call
    // start over.
    if (toolkit_.ObjectExists(c_, "DTCRIACAOGENERATOR", TRotinasComunsConfiguracao::kColumn, "PARAWEB")) return;
    if (const std::string refused = CheckGeneratorInputs(in); !refused.empty()) throw std::runtime_error(refused);
    // Generators are 64-bit: large branch codes no longer overflow.
    const std::int64_t b = std::stoll(DigitsOnly(in.branchCode));
    const std::string machine = DigitsOnly(in.ecfMachine);
    // A machine code with no digits counts as 0.
    const std::int64_t m = machine.empty() ? 0 : std::stoll(machine);
    std::string web;
    LookupValue("PARAWEB", "UTILIZAINTEGWEBSERVICE", c_, web, "");
    if (web == "S") {
        UpdateOrderNumbers(true);
        // The value is the branch code, then the machine number padded to two digits when it is
        // below 10, then six zeros. For example, branch 3 and machine 7 give 307000000, and branch
        // 12 with machine 15 gives 1215000000. Both generators get the same start.
        const std::int64_t v = std::stoll(std::to_string(b) + (m < 10 ? "0" : "") + std::to_string(m) + "000000");
        toolkit_.SetGeneratorValue(c_, q_, "G_TRANSFEST", v);
        toolkit_.SetGeneratorValue(c_, q_, "G_NUMORD", v);
    } else {
        // For example, branch 3 gives G_TRANSFEST 300000000.
        toolkit_.fbAtualizaGenerator(c_, q_, "G_TRANSFEST", b * 100000000LL);
        db::Query atualiza(c_);
        atualiza.SetSql("Select Count(CodEmpresa) As Qtde From Filiais");
        atualiza.Open();
        const std::int64_t n = atualiza.FieldByName("Qtde").AsInteger();
        atualiza.Close();
        // With one branch or none there is nothing to share out.
        const std::int64_t divisor = n - 1 >= 1 ? n - 1 : 1;
        toolkit_.fbAtualizaGenerator(c_, q_, "G_NUMORD",
                                     b * static_cast<std::int64_t>(std::trunc(2000000000.0 / static_cast<double>(divisor))));
    }
    // Adding the marker column comes after both generators are set, so a failure above leaves it
    // missing.
    toolkit_.fbAtualizaEstruturaCampo(c_, q_, "PARAWEB", "DTCRIACAOGENERATOR", "DATA", "", "");
    try {
        db::Query atualiza(c_);
        // Stamps the current timestamp in every PARAWEB row. A failure is rethrown wrapped with
        // its reason.
        atualiza.SetSql("Update ParaWeb Set DTCRIACAOGENERATOR = (Select CURRENT_TIMESTAMP from rdb$database)");
        atualiza.ExecSql();
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, std::string("Falha ao atualizar data de criação do generator. Motivo:") + e.what());
    }
}
