/*
 * Reads and writes rows of VERSAO_SISTEMA, where a row is identified by machine, disk serial and
 * system. The table gives `Properties` as name and member-pointer pairs for the model. Each DAO
 * method does the same steps. It first rejects blank keys, and `Atualizar` and `Inserir` also
 * reject a zero date. It then builds its own parameterized query on the shared connection. A
 * `std::exception` is caught, logged and turned into an empty or false result. Dates are cut to
 * their day before they are stored.
 */
#include "web/VersaoSistemaDao.h"

#include "log/LogArquivo.h"

// The property name is the member name as written, so renaming a member also renames its entry.
#define QUORVEL_P(M, name) model::Property<M> { #name, &M::name }

std::span<const model::Property<TVersaoSistemaModel>> TVersaoSistemaModel::Properties() {
    using M = TVersaoSistemaModel;
    // The array is built once, on the first call, and the returned span points into it, so the
    // span stays valid for the rest of the program.
    static const model::Property<M> p[] = {QUORVEL_P(M, Id),     QUORVEL_P(M, SerieHD), QUORVEL_P(M, Maquina),
                                           QUORVEL_P(M, Sistema), QUORVEL_P(M, Versao), QUORVEL_P(M, Data)};
    return p;
}

namespace {

// Only the space character counts as blank. "" and "   " give true, but "\t" gives false.
bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Drops the time of day, so a value at 14:30 becomes midnight of the same day.
db::DateTime DatePart(const db::DateTime& d) { return db::DateTime::Date(d.year, d.month, d.day); }

// Logged under the DAO's name as "operation: what()", for example "Inserir: <driver message>".
void LogFailure(const char* operation, const std::exception& e) {
    TLogArquivo::getInstancia().LogError("TVersaoSistemaDao",
                                         std::string(operation) + ": " + e.what());
}

// This is the three-column row key shared by the UPDATE and both SELECTs, so each of them must
// bind PMAQUINA, PSERIEHD and PSISTEMA.
constexpr const char* kWhere =
    " WHERE VERSAO_SISTEMA.MAQUINA = :PMAQUINA\r"
    "   AND VERSAO_SISTEMA.SERIEHD = :PSERIEHD\r"
    "   AND VERSAO_SISTEMA.SISTEMA = :PSISTEMA";

}  // namespace

TVersaoSistemaDao::TVersaoSistemaDao(db::Connection& connection) : TGenericDAO(connection, "VERSAO_SISTEMA") {}

void TVersaoSistemaDao::Atualizar(const std::string& serial, const std::string& maquina, const std::string& versao,
                                  const std::string& sistema, const db::DateTime& data) {
    // Here `sistema` may be blank. A zero date is refused, and so is any blank key. The method
    // then returns without a query and without a log line.
    if (Blank(maquina) || Blank(versao) || Blank(serial) || data == db::DateTime{}) return;
    try {
        db::Query q(connection_);
        // An UPDATE that matches no row changes nothing and raises nothing, so the caller cannot
        // learn from this method whether a row existed.
        q.SetSql("UPDATE VERSAO_SISTEMA\r"
                 "   SET VERSAO_SISTEMA.VERSAO = :PVERSAO,\r"
                 "       VERSAO_SISTEMA.DATA = :PDATA\r" +
                 std::string(kWhere));
        q.ParamByName("PVERSAO").SetString(versao);
        q.ParamByName("PDATA").SetDateTime(DatePart(data));
        q.ParamByName("PMAQUINA").SetString(maquina);
        q.ParamByName("PSERIEHD").SetString(serial);
        q.ParamByName("PSISTEMA").SetString(sistema);
        q.ExecSql();
    } catch (const std::exception& e) {
        LogFailure("Atualizar", e);
    }
}

bool TVersaoSistemaDao::Inserir(const std::string& serial, const std::string& versao, const db::DateTime& data,
                                const std::string& sistema, const std::string& maquina) {
    // A blank key or a zero date returns false with no log line, so false alone does not tell a
    // refused input from a database error.
    if (Blank(serial) || Blank(maquina) || Blank(versao) || data == db::DateTime{}) return false;
    try {
        db::Query q(connection_);
        q.SetSql("INSERT INTO VERSAO_SISTEMA\r"
                 "(SERIEHD,MAQUINA,SISTEMA,VERSAO,DATA)\r"
                 "VALUES (:pSERIEHD,:PMAQUINA,:pSISTEMA,:PVERSAO,:PDATA)");
        q.ParamByName("PSERIEHD").SetString(serial);
        q.ParamByName("PMAQUINA").SetString(maquina);
        q.ParamByName("PSISTEMA").SetString(sistema);
        q.ParamByName("PVERSAO").SetString(versao);
        q.ParamByName("PDATA").SetDateTime(DatePart(data));
        q.ExecSql();
        // True means only that `ExecSql` did not throw.
        return true;
    } catch (const std::exception& e) {
        LogFailure("Inserir", e);
        return false;
    }
}

std::string TVersaoSistemaDao::BuscarVersao(const std::string& maquina, const std::string& serial,
                                            const std::string& sistema) {
    // Unlike `BuscarData`, a blank `sistema` is still queried here.
    if (Blank(maquina) || Blank(serial)) return {};
    try {
        db::Query q(connection_);
        q.SetSql("SELECT VERSAO_SISTEMA.VERSAO\r  FROM VERSAO_SISTEMA\r" + std::string(kWhere));
        q.ParamByName("PMAQUINA").SetString(maquina);
        q.ParamByName("PSERIEHD").SetString(serial);
        q.ParamByName("PSISTEMA").SetString(sistema);
        q.Open();
        std::string versao;
        // Only the first row is read. A missing row and a null VERSAO both give "", so the caller
        // cannot tell them apart.
        if (!q.Eof() && !q.FieldByName("VERSAO").IsNull()) versao = q.FieldByName("VERSAO").AsString();
        q.Close();
        return versao;
    } catch (const std::exception& e) {
        LogFailure("BuscarVersao", e);
        return {};
    }
}

db::DateTime TVersaoSistemaDao::BuscarData(const std::string& maquina, const std::string& serial,
                                           const std::string& sistema) {
    // All three keys are checked here.
    if (Blank(maquina) || Blank(serial) || Blank(sistema)) return {};
    try {
        db::Query q(connection_);
        q.SetSql("SELECT VERSAO_SISTEMA.DATA\r  FROM VERSAO_SISTEMA\r" + std::string(kWhere));
        q.ParamByName("PMAQUINA").SetString(maquina);
        q.ParamByName("PSERIEHD").SetString(serial);
        q.ParamByName("PSISTEMA").SetString(sistema);
        q.Open();
        db::DateTime data;
        if (!q.Eof()) {
            // A null DATA leaves `data` at the zero date, the same result as no row.
            if (const auto d = q.FieldByName("DATA").AsDateTime()) data = *d;
        }
        q.Close();
        return data;
    } catch (const std::exception& e) {
        LogFailure("BuscarData", e);
        return {};
    }
}
