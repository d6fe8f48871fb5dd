#pragma once
// This program's claim on a branch's fiscal XML mailing. The suite's programs mark a run with
// FILIAIS.ENVXML_EMPROCESSAMENTO = "S"; a run of this program also records that it set the
// mark (workstation, process, start time) and holds a row lock that dies with its process. So
// the mark of a run of ours that died is told from a live run, and from another program's mark.
#include "db/RowHold.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class ExecucaoEnvioXML {
public:
    enum class Estado {
        Livre,          // no mark: a run may start
        Interrompida,   // the mark with our record and nobody holding the branch: that run died
        OutroPrograma,  // the mark without our record: set by another program of the suite
        EmAndamento,    // a live run of this program holds the branch
        SemFilial,      // no such branch
    };

    // Takes the branch's hold on an attachment of its own, waiting up to `espera` for a run
    // that is ending (while `parar` says no), then reads the mark and the record. Throws when
    // the record's table cannot be read or made.
    ExecucaoEnvioXML(db::Connection& conexao, std::string codEmpresa,
                     std::chrono::milliseconds espera = std::chrono::seconds(3),
                     const std::function<bool()>& parar = {});
    ~ExecucaoEnvioXML();
    ExecucaoEnvioXML(const ExecucaoEnvioXML&) = delete;
    ExecucaoEnvioXML& operator=(const ExecucaoEnvioXML&) = delete;

    Estado GetEstado() const { return estado_; }
    // The record of the run that holds the branch or died: "HOST (processo PID)" and
    // "dd/mm/yyyy hh:nn:ss"; empty when there is none.
    const std::string& Estacao() const { return estacao_; }
    const std::string& Inicio() const { return inicio_; }

    // Sets the mark (kept when Interrompida) and records this run, in one transaction. False,
    // the state then OutroPrograma, when another program set the mark meanwhile.
    bool Marcar();
    // The mark back to "N" and the record cleared, in one transaction. Only with the hold
    // (every state but EmAndamento and SemFilial).
    void Desmarcar();

    // Why a run does not start, for the log and the command line (OutroPrograma, EmAndamento,
    // SemFilial); what was found, for Interrompida.
    std::string Mensagem() const;

    static constexpr const char* kTabela = "INTEGENVXMLEXEC";

private:
    void LerRegistro();

    db::Connection& conexao_;
    std::string codEmpresa_;
    std::unique_ptr<db::RowHold> hold_;
    Estado estado_ = Estado::Livre;
    std::string estacao_, inicio_;
};
