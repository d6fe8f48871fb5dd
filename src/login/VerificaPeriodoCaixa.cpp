#include "login/VerificaPeriodoCaixa.h"

#include "data/funcoes.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "login/UPericxa.h"
#include "login/UPeriodoLancCxaBO.h"

#include <chrono>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

int Days(const db::Field& f) { return f.IsNull() ? 0 : static_cast<int>(f.AsInteger()); }

db::DateTime DateOnly(const db::DateTime& d) { return db::DateTime::Date(d.year, d.month, d.day); }

// A write another login's write got in the way of: a row it updated first, a key it has just
// inserted.
bool EscritaConcorrente(const std::exception& e) { return db::IsLockConflict(e) || db::IsDuplicateKey(e); }

constexpr int kTentativas = 10;

// Spread out, so the logins that collided do not meet again at the same instant.
std::chrono::milliseconds Espera(int tentativa) {
    static thread_local std::minstd_rand gerador{std::random_device{}()};
    return std::chrono::milliseconds(20 * tentativa + static_cast<int>(gerador() % 50));
}

// Steps that read and write PERICXA; a collision with another login raises.
void EscrevePeriodos(db::Connection& main, const std::string& codFilial, const std::string& dataMovimento,
                     const db::DateTime& data, int antes, int depois) {
    std::string operacao;
    {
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
    }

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
        // A row that already holds the window is left alone: rewriting it would wait for, and
        // then collide with, every other login of the same day.
        altera.SetSql("Update PeriCxa                    Set    DataIni = :PDataIni,              "
                      "DataFim = :PDataFim        Where  CodEmpresa = :PCodEmpresa  "
                      "And (DataIni Is Distinct From :PDataIni Or DataFim Is Distinct From :PDataFim)");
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
}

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

    try {
        db::Query saldo(main);
        saldo.SetSql("Select DataSaldo From SaldosT Where CodEmpresa = :PCodEmpresa And SaldoInicial = 'S'");
        saldo.ParamByName("PCodEmpresa").SetString(codFilial);
        saldo.Open();
        // Only a reminder: the period is still written.
        if (saldo.Eof()) outcome.Add({DialogKind::Warning, kPeriodoSemSaldo, {}, DialogIcon::Warning}, false);
    } catch (const std::exception& e) {
        outcome.Warning(std::string(kPeriodoFalhou) + e.what());
        return;
    }

    // Several workstations log in together at opening time and write the same rows: a write
    // that collides with another login's (a key another login has just inserted, a row it
    // updated and has not committed yet) is read again and written again, now finding the
    // other's result in place.
    for (int tentativa = 1;; ++tentativa) {
        try {
            EscrevePeriodos(main, codFilial, dataMovimento, data, antes, depois);
            return;
        } catch (const std::exception& e) {
            if (tentativa < kTentativas && EscritaConcorrente(e)) {
                std::this_thread::sleep_for(Espera(tentativa));
                continue;
            }
            // The scope has rolled back the branches' writes; the shared connection's write of
            // the logged branch stays.
            outcome.Warning(std::string(kPeriodoFalhou) + e.what());
            return;
        }
    }
}
