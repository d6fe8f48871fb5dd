#include "login/VerificaPeriodoCaixa.h"

#include "data/funcoes.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "login/UPericxa.h"
#include "login/UPeriodoLancCxaBO.h"

#include <optional>
#include <stdexcept>
#include <vector>

namespace {

int Days(const db::Field& f) { return f.IsNull() ? 0 : static_cast<int>(f.AsInteger()); }

db::DateTime DateOnly(const db::DateTime& d) { return db::DateTime::Date(d.year, d.month, d.day); }

}  // namespace

void PVerificaPeriodoCaixa(db::Connection& main, const std::string& codFilial, const std::string& dataMovimento,
                           Outcome& outcome) {
    int antes = 0, depois = 0;
    try {
        db::Query q(main);
        q.SetSql("Select PerLancAut, DiasAnteriores, DiasPosteriores  From   ParaCxa                                      ");
        q.Open();
        if (q.Eof() || q.FieldByName("PerLancAut").AsString() != "S") return;
        antes = Days(q.FieldByName("DiasAnteriores"));
        depois = Days(q.FieldByName("DiasPosteriores"));
    } catch (const std::exception&) {
        outcome.Warning(kPeriodoAtualizarBase);
        return;
    }

    SimpleDate movimento{};
    if (!ParseDate(TrimText(dataMovimento), movimento)) {
        outcome.Warning(std::string(kPeriodoFalhou) + "Data de movimento inválida: " + dataMovimento);
        return;
    }
    const db::DateTime data = db::DateTime::Date(movimento.year, movimento.month, movimento.day);

    std::string operacao;
    try {
        db::Query saldo(main);
        saldo.SetSql("Select DataSaldo From SaldosT Where CodEmpresa = :PCodEmpresa And SaldoInicial = 'S'");
        saldo.ParamByName("PCodEmpresa").SetString(codFilial);
        saldo.Open();
        // Only a reminder: the period is still written.
        if (saldo.Eof()) outcome.Add({DialogKind::Warning, kPeriodoSemSaldo, {}, DialogIcon::Warning}, false);
        saldo.Close();

        db::Query atual(main);
        atual.SetSql("Select DataIni                    From   PeriCxa                    Where  CodEmpresa = :PCodEmpresa  ");
        atual.ParamByName("PCodEmpresa").SetString(codFilial);
        atual.Open();
        if (!atual.Eof()) {
            // The period never moves backwards.
            const std::optional<db::DateTime> inicio = atual.FieldByName("DataIni").AsDateTime();
            if (inicio && data < DateOnly(*inicio)) return;
            operacao = "A";
        } else {
            operacao = "I";
        }
    } catch (const std::exception& e) {
        outcome.Warning(std::string(kPeriodoFalhou) + e.what());
        return;
    }

    try {
        // Read committed: the loop sees the row the shared connection has just written for the
        // logged branch and updates it instead of inserting a second one.
        db::Transaction tx(main);
        TPeriodoLanCxaBO::getInstancia().AtualizarPeriodo(codFilial, dataMovimento, depois, antes, operacao);
        if (FieldExists(main, "PARACAD", "TIPODOCTOSF")) {
            std::vector<std::string> filiais;
            db::Query ativas(main);
            ativas.SetSql("Select CodEmpresa From Filiais Where FilialAtiva = 'S' Order By CodEmpresa");
            for (ativas.Open(); !ativas.Eof(); ativas.Next()) filiais.push_back(ativas.FieldByName("CodEmpresa").AsString());
            ativas.Close();

            const db::DateTime inicio = AddDays(data, -antes), fim = AddDays(data, depois);
            db::Query conta(main), altera(main), insere(main);
            conta.SetSql("Select Count(*) As Total          From   PeriCxa                    Where  CodEmpresa = :PCodEmpresa  ");
            altera.SetSql("Update PeriCxa                    Set    DataIni = :PDataIni,              "
                          "DataFim = :PDataFim        Where  CodEmpresa = :PCodEmpresa  ");
            insere.SetSql("Insert into PeriCxa                         (CodEmpresa, DataIni, DataFim)      "
                          "Values                                      (:PCodEmpresa,:PDataIni,:PDataFim)  ");
            for (const std::string& filial : filiais) {
                conta.ParamByName("PCodEmpresa").SetString(filial);
                conta.Open();
                const bool existe = conta.FieldByName("Total").AsInteger() != 0;
                conta.Close();
                db::Query& escreve = existe ? altera : insere;
                escreve.ParamByName("PCodEmpresa").SetString(filial);
                escreve.ParamByName("PDataIni").SetDateTime(inicio);
                escreve.ParamByName("PDataFim").SetDateTime(fim);
                escreve.ExecSql();
            }
        }
        tx.Commit();
    } catch (const std::exception& e) {
        // The scope has rolled back the branches' writes; the shared connection's write of the
        // logged branch stays.
        outcome.Warning(std::string(kPeriodoFalhou) + e.what());
    }
}
