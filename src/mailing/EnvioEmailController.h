#pragma once
// One fiscal XML mailing run for a branch: decides whether it is due and for which period,
// downloads the documents from the reception service, packs them and mails the archive.
#include "mailing/ConfgEnvioEmail.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {
class Connection;
}

class ExecucaoEnvioXML;

class TEnvioEmailController {
public:
    // Sends one message; true when it went out, otherwise the reason in `motivo` (the SMTP
    // server's answer, for one). Given the run's connection.
    using Envio = std::function<bool(db::Connection& conexao, const std::string& destinatario,
                                     const std::string& assunto, bool contaPadrao,
                                     const std::vector<std::string>& anexos, const std::string& corpo,
                                     std::string& motivo)>;
    // Asked between the steps of a run: true stops it (a stop signal on the command line).
    using Parada = std::function<bool()>;
    // Sees every log line of the run (the command line prints them).
    using Ouvinte = std::function<void(std::string_view nivel, std::string_view texto)>;

    TEnvioEmailController(db::Connection& conexao, std::string usuario, std::string codEmpresa);
    // The process-wide instance, created on the first call with these arguments.
    static TEnvioEmailController& get(db::Connection& conexao, const std::string& usuario,
                                      const std::string& codEmpresa);

    // One run: true when every enabled kind was mailed and the run was recorded.
    bool Executar();
    // One message through a new sender: the default account sends plain text, the
    // ConfigMail.ini account HTML.
    bool EnviarEmail(const std::string& destinatario, const std::string& assunto, bool contaPadrao,
                     const std::vector<std::string>& anexos, const std::string& corpo);
    // The same, with the reason of a failure.
    bool EnviarEmail(const std::string& destinatario, const std::string& assunto, bool contaPadrao,
                     const std::vector<std::string>& anexos, const std::string& corpo, std::string& motivo);

    // "Today" of the run; the clock of platform/Today.h unless set.
    void SetHoje(std::chrono::sys_days hoje) { hoje_ = hoje; }
    void SetOuvinte(Ouvinte ouvinte) { ouvinte_ = std::move(ouvinte); }
    // Replaces the sender (tests, and the sender of the suite's program).
    void SetEnvio(Envio envio) { envio_ = std::move(envio); }
    // A run asked to stop ends at its next step: the mark back to "N", the temporary folder
    // removed, nothing recorded; Executar answers false.
    void SetParada(Parada parada) { parada_ = std::move(parada); }
    const TConfgEnvioEmail& Config() const { return config_; }
    // The sender a new controller uses.
    static Envio EnvioPadrao();

    // Whether a run is active in this process.
    static bool EmProcessamento() { return ocupado_.load() > 0; }
    // The message body of a kind's mail.
    static std::string Corpo(const std::string& razaoSocial, const std::string& cnpjFormatado,
                             const std::string& inicio, const std::string& fim);

private:
    struct Interrupcao {};  // a stop asked for; not a std::exception, so no step swallows it

    void PreencherConfig();
    bool DesmarcarEmProcessamento(ExecucaoEnvioXML& execucao);
    bool Validar();
    bool Executar(ExecucaoEnvioXML& execucao);
    bool EnviarTipo(const std::string& tipo);
    bool BaixarXMLs(const std::string& tipo, bool& semNotas);
    void RemoverRestos();
    bool Parado() const { return parada_ && parada_(); }
    bool RegistrarEnvio();
    void Log(std::string_view nivel, const std::string& texto);
    std::chrono::sys_days Hoje() const;

    db::Connection& conexao_;
    TConfgEnvioEmail config_;
    std::string ambiente_, cnpj_, razaoSocial_;
    std::filesystem::path pasta_;
    std::optional<std::chrono::sys_days> hoje_;
    Ouvinte ouvinte_;
    Envio envio_;
    Parada parada_;
    static std::atomic<int> ocupado_;
};
