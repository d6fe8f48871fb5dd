#pragma once
// One fiscal XML mailing run for a branch: decides whether it is due and for which period,
// downloads the documents from the reception service, packs them and mails the archive.
#include "mail/ConfgEnvioEmail.h"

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

class TEnvioEmailController {
public:
    // Sends one message; true when it went out. Given the run's connection.
    using Envio = std::function<bool(db::Connection& conexao, const std::string& destinatario,
                                     const std::string& assunto, bool contaPadrao,
                                     const std::vector<std::string>& anexos, const std::string& corpo)>;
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

    // "Today" of the run; the clock of platform/Today.h unless set.
    void SetHoje(std::chrono::sys_days hoje) { hoje_ = hoje; }
    void SetOuvinte(Ouvinte ouvinte) { ouvinte_ = std::move(ouvinte); }
    // Replaces the sender (tests, and the sender of the suite's program).
    void SetEnvio(Envio envio) { envio_ = std::move(envio); }
    const TConfgEnvioEmail& Config() const { return config_; }
    // The sender a new controller uses.
    static Envio EnvioPadrao();

    // Whether a run is active in this process.
    static bool EmProcessamento() { return ocupado_.load() > 0; }
    // The message body of a kind's mail.
    static std::string Corpo(const std::string& razaoSocial, const std::string& cnpjFormatado,
                             const std::string& inicio, const std::string& fim);

private:
    void PreencherConfig();
    bool MarcarEmProcessamento();
    void DesmarcarEmProcessamento();
    bool Validar();
    bool EnviarTipo(const std::string& tipo);
    bool BaixarXMLs(const std::string& tipo, bool& semNotas);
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
    static std::atomic<int> ocupado_;
};
