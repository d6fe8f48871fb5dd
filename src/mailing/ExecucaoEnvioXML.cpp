#include "mailing/ExecucaoEnvioXML.h"

#include "data/funcoes.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono;

// Line 1 of a branch is the hold (locked, never changed); line 2 the record of the run that
// set the mark, committed at once for the others to read.
constexpr int kTrava = 1;
constexpr int kRegistro = 2;

// Creates the table if it is missing, then makes sure both lines exist for the branch. A failed
// create or insert is ignored here, so a real failure shows up later in Travar or a read, which
// the constructor retries.
void GarantirTabela(db::Connection& c, const std::string& codEmpresa) {
    if (!TableExists(c, ExecucaoEnvioXML::kTabela)) {
        try {
            c.ExecuteUnparsed(std::string("CREATE TABLE ") + ExecucaoEnvioXML::kTabela +
                              " (CODEMPRESA CHAR(2) NOT NULL, LINHA INTEGER NOT NULL, ESTACAO VARCHAR(80), "
                              "INICIO DATE, PRIMARY KEY (CODEMPRESA, LINHA))");
        } catch (const std::exception&) {
            // Another workstation created it at the same moment; the reading below tells.
        }
    }
    db::Query q(c);
    // Each line is counted before it is inserted, so a repeated call adds no duplicate keys.
    for (const int linha : {kTrava, kRegistro}) {
        q.SetSql(std::string("SELECT COUNT(*) FROM ") + ExecucaoEnvioXML::kTabela +
                 " WHERE CODEMPRESA = :CODEMPRESA AND LINHA = :LINHA");
        q.ParamByName("CODEMPRESA").SetString(codEmpresa);
        q.ParamByName("LINHA").SetInteger(linha);
        q.Open();
        const bool existe = q.FieldAt(0).AsInteger() > 0;
        q.Close();
        if (existe) continue;
        q.SetSql(std::string("INSERT INTO ") + ExecucaoEnvioXML::kTabela +
                 " (CODEMPRESA, LINHA) VALUES (:CODEMPRESA, :LINHA)");
        q.ParamByName("CODEMPRESA").SetString(codEmpresa);
        q.ParamByName("LINHA").SetInteger(linha);
        try {
            q.ExecSql();
        } catch (const std::exception&) {
            // Inserted by another workstation meanwhile: the lock below needs it committed.
        }
    }
}

void Travar(db::Connection& c, const std::string& codEmpresa) {
    db::Query q(c);
    q.SetSql(std::string("UPDATE ") + ExecucaoEnvioXML::kTabela +
             " SET INICIO = INICIO WHERE CODEMPRESA = :CODEMPRESA AND LINHA = :LINHA");
    q.ParamByName("CODEMPRESA").SetString(codEmpresa);
    q.ParamByName("LINHA").SetInteger(kTrava);
    q.ExecSql();
    // Another workstation's insert not committed yet: no row, no hold.
    if (q.RowsAffected() != 1) throw std::runtime_error("a linha de controle do envio ainda não está gravada");
}

}  // namespace

ExecucaoEnvioXML::ExecucaoEnvioXML(db::Connection& conexao, std::string codEmpresa, milliseconds espera,
                                   const std::function<bool()>& parar)
    : conexao_(conexao), codEmpresa_(std::move(codEmpresa)) {
    // Branch codes are two characters: a longer text is no branch (and would not fit a parameter).
    if (codEmpresa_.empty() || codEmpresa_.size() > 2) {
        estado_ = Estado::SemFilial;
        return;
    }
    {
        db::Query q(conexao_);
        q.SetSql("SELECT COUNT(*) FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA");
        q.ParamByName("CODEMPRESA").SetString(codEmpresa_);
        q.Open();
        if (q.FieldAt(0).AsInteger() == 0) {
            estado_ = Estado::SemFilial;
            return;
        }
    }
    // The hold gets its own connection built from the caller's settings, so its lock does not
    // depend on transactions on conexao_.
    auto hold = std::make_unique<db::RowHold>(conexao_.Settings());
    const auto limite = steady_clock::now() + espera;
    // Sleeps 100 ms and answers true until the deadline passes or parar says stop. For example, an
    // espera of 2000 ms allows about 20 retries.
    const auto esperar = [&] {
        if (steady_clock::now() >= limite || (parar && parar())) return false;
        std::this_thread::sleep_for(milliseconds(100));
        return true;
    };
    for (;;) {
        bool tomado = false;
        try {
            GarantirTabela(hold->GetConnection(), codEmpresa_);
            tomado = hold->TryTake([&](db::Connection& c) { Travar(c, codEmpresa_); });
        } catch (const std::exception&) {
            // Two first runs create the table and the rows at once: try again for a while.
            if (!esperar()) throw;
            continue;
        }
        if (tomado) break;
        if (!esperar()) {
            // The state is set before LerRegistro, so its read may fail quietly while the holder
            // is still creating the table. With hold_ still null, the read uses the caller's
            // connection.
            estado_ = Estado::EmAndamento;
            LerRegistro();
            return;
        }
    }
    // hold_ is set only once the lock is taken. Marcar and Desmarcar check it, and it is kept
    // until destruction.
    hold_ = std::move(hold);
    LerRegistro();
    db::Query q(conexao_);
    q.SetSql("SELECT ENVXML_EMPROCESSAMENTO FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").SetString(codEmpresa_);
    q.Open();
    if (TrimText(q.FieldAt(0).AsString()) != "S")
        estado_ = Estado::Livre;
    else
        estado_ = estacao_.empty() ? Estado::OutroPrograma : Estado::Interrompida;
}

ExecucaoEnvioXML::~ExecucaoEnvioXML() = default;

void ExecucaoEnvioXML::LerRegistro() {
    // The hold's attachment: the caller's connection may be inside a transaction of its own.
    db::Connection& c = hold_ ? hold_->GetConnection() : conexao_;
    db::Query q(c);
    q.SetSql(std::string("SELECT ESTACAO, INICIO FROM ") + kTabela +
             " WHERE CODEMPRESA = :CODEMPRESA AND LINHA = :LINHA");
    q.ParamByName("CODEMPRESA").SetString(codEmpresa_);
    q.ParamByName("LINHA").SetInteger(kRegistro);
    // Cleared first, so an early return leaves no data from an earlier read.
    estacao_.clear();
    inicio_.clear();
    try {
        q.Open();
    } catch (const std::exception&) {
        if (estado_ == Estado::EmAndamento) return;  // the holder is still making the table
        throw;
    }
    // A missing row or a null station leaves both fields empty, and Mensagem then shows "?" for
    // the start.
    if (q.Eof() || q.FieldAt(0).IsNull()) return;
    estacao_ = TrimText(q.FieldAt(0).AsString());
    if (const auto inicio = q.FieldAt(1).AsDateTime()) inicio_ = inicio->ToString();
}

bool ExecucaoEnvioXML::Marcar() {
    if (!hold_) throw std::logic_error("envio dos XMLs sem a posse da filial");
    db::Transaction tx(conexao_);
    db::Query q(conexao_);
    // In the Interrompida case the leftover "S" is written again unconditionally. Otherwise the
    // update only hits a row not already marked, so one affected row proves this run took the
    // branch.
    q.SetSql(estado_ == Estado::Interrompida
                 ? "UPDATE FILIAIS SET ENVXML_EMPROCESSAMENTO = :EMPROCESSAMENTO WHERE CODEMPRESA = :CODEMPRESA"
                 : "UPDATE FILIAIS SET ENVXML_EMPROCESSAMENTO = :EMPROCESSAMENTO WHERE CODEMPRESA = :CODEMPRESA "
                   "AND (ENVXML_EMPROCESSAMENTO IS NULL OR ENVXML_EMPROCESSAMENTO <> 'S')");
    q.ParamByName("EMPROCESSAMENTO").SetString("S");
    q.ParamByName("CODEMPRESA").SetString(codEmpresa_);
    q.ExecSql();
    if (q.RowsAffected() != 1) {
        // Checked and set in one statement: another program took the branch just now.
        estado_ = Estado::OutroPrograma;
        estacao_.clear();
        inicio_.clear();
        return false;
    }
    // The station and start time are written in the same transaction as the mark, so the commit
    // makes them visible together.
    q.SetSql(std::string("UPDATE ") + kTabela +
             " SET ESTACAO = :ESTACAO, INICIO = CURRENT_TIMESTAMP WHERE CODEMPRESA = :CODEMPRESA AND LINHA = :LINHA");
    q.ParamByName("ESTACAO").SetString(db::RowHold::Holder());
    q.ParamByName("CODEMPRESA").SetString(codEmpresa_);
    q.ParamByName("LINHA").SetInteger(kRegistro);
    q.ExecSql();
    tx.Commit();
    return true;
}

void ExecucaoEnvioXML::Desmarcar() {
    if (!hold_) throw std::logic_error("envio dos XMLs sem a posse da filial");
    db::Transaction tx(conexao_);
    db::Query q(conexao_);
    q.SetSql("UPDATE FILIAIS SET ENVXML_EMPROCESSAMENTO = :EMPROCESSAMENTO WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("EMPROCESSAMENTO").SetString("N");
    q.ParamByName("CODEMPRESA").SetString(codEmpresa_);
    q.ExecSql();
    q.SetSql(std::string("UPDATE ") + kTabela +
             " SET ESTACAO = NULL, INICIO = NULL WHERE CODEMPRESA = :CODEMPRESA AND LINHA = :LINHA");
    q.ParamByName("CODEMPRESA").SetString(codEmpresa_);
    q.ParamByName("LINHA").SetInteger(kRegistro);
    q.ExecSql();
    tx.Commit();
}

// Livre yields an empty text. Every other state names the branch, and the station and start when
// known.
std::string ExecucaoEnvioXML::Mensagem() const {
    const std::string filial = "filial " + codEmpresa_;
    const std::string quem = "estação " + estacao_ + ", iniciado em " + (inicio_.empty() ? "?" : inicio_);
    switch (estado_) {
        case Estado::Livre: return {};
        case Estado::Interrompida:
            return "Encontrado um envio interrompido dos XMLs fiscais da " + filial + " (" + quem + ").";
        case Estado::OutroPrograma:
            return "A " + filial +
                   " está marcada com um envio dos XMLs fiscais em andamento (FILIAIS.ENVXML_EMPROCESSAMENTO = "
                   "\"S\") por outro programa do sistema: um envio está em andamento ou foi interrompido em outra "
                   "estação. Depois de verificar que nenhum envio está em andamento, libere a filial com o comando "
                   "quorvel-integ-cli xml-mail --branch " + codEmpresa_ + " --liberar.";
        case Estado::EmAndamento:
            if (estacao_.empty())
                return "Um envio dos XMLs fiscais da " + filial + " já está em andamento. Aguarde o término dele.";
            return "Um envio dos XMLs fiscais da " + filial + " já está em andamento: " + quem +
                   ". Aguarde o término dele.";
        case Estado::SemFilial: return "A " + filial + " não foi encontrada na tabela FILIAIS.";
    }
    // Reached only for a value outside the listed states.
    return {};
}
