/*
 * Runs one branch's mailing of fiscal XML files: it claims the branch, reloads the settings, works
 * out the period and checks that a run is allowed, then, for each enabled document kind, downloads
 * the notes page by page into a temporary folder, zips them beside the program and mails the
 * archive to each recipient. Executar() owns the claim through ExecucaoEnvioXML and a guard that
 * removes temporary files and releases the branch however the run ends; Executar(execucao) does
 * the work and records the day only when every kind succeeded. A stop, seen through Parado(),
 * surfaces as Interrupcao from any stage and is handled only in Executar(). Every message goes
 * through Log, which feeds the log file and the optional listener.
 */
#include "mailing/EnvioEmailController.h"
#include "platform/TextCodec.h"

#include "data/ParametrosDao.h"
#include "data/funcoes.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "log/LogArquivo.h"
#include "mailing/CompactarXML.h"
#include "mailing/ExecucaoEnvioXML.h"
#include "mailing/UEmailSender.h"
#include "platform/Today.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "util/TFuncoes.h"
#include "web/RecepcaoNFService.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

using namespace std::chrono;

// Shared by every instance: the number of runs currently inside the sending loop, raised and
// lowered by the Ocupado guard in Executar(execucao).
std::atomic<int> TEnvioEmailController::ocupado_{0};

namespace {

constexpr const char* kClasse = "TEnvioEmailController";
// Pages in flight at once during a download: the calling thread plus up to three workers.
constexpr int kPaginasSimultaneas = 4;

// A run of this program that is ending frees the branch within this time.
constexpr std::chrono::seconds kEsperaPosse{3};

// A value from outside, shown in a message on one line: control characters escaped, bounded.
std::string Visivel(const std::string& s) {
    // Cut first, then escaped; "..." is appended whenever the cut text is shorter in bytes than
    // the original.
    const std::string inicio = Utf8Left(s, 60);
    return platform::EscapeControlCharacters(inicio) + (inicio.size() < s.size() ? "..." : "");
}

// A file of this kind's download already written: the same document twice in the pages.
struct Repetido : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Names the service reports become file names: nothing that could leave the folder.
bool NomeSimples(const std::string& s) {
    // Only letters, digits, "-" and "_", one to 60 characters: a "/" or ".." from the service can
    // never form a path outside the folder.
    if (s.empty() || s.size() > 60) return false;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (!(std::isalnum(c) || c == '-' || c == '_')) return false;
    }
    return true;
}

// The document's exact bytes, written as they arrive, in a file that must not exist yet.
void GravarArquivo(const std::filesystem::path& caminho, const std::string& conteudo) {
    // O_EXCL turns an existing name into Repetido, O_NOFOLLOW refuses a symbolic link at the name,
    // and O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == EEXIST) throw Repetido(caminho.filename().string());
    if (fd < 0) throw std::runtime_error(caminho.filename().string() + ": " + std::strerror(errno));
    std::size_t feito = 0;
    while (feito < conteudo.size()) {
        const ssize_t n = ::write(fd, conteudo.data() + feito, conteudo.size() - feito);
        // A write cut short by a signal is retried; short writes continue from feito until every
        // byte is out.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // errno is saved before close, which could overwrite it.
            const int erro = errno;
            ::close(fd);
            throw std::runtime_error(caminho.filename().string() + ": " + std::strerror(erro));
        }
        feito += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) throw std::runtime_error(caminho.filename().string() + ": " + std::strerror(errno));
}

std::string Assunto(const std::string& tipo) {
    // Any other kind, NFS_E included, gets the service-invoice subject.
    if (tipo == "NF_E") return "Notas Fiscais Eletrônicas";
    if (tipo == "NFC_E") return "Notas Fiscais de Consumidor Eletrônicas";
    return "Notas Fiscais de Serviço Eletrônicas";
}

std::string Remover(std::string texto, char c) {
    std::erase(texto, c);
    return texto;
}

}  // namespace

TEnvioEmailController::TEnvioEmailController(db::Connection& conexao, std::string usuario, std::string codEmpresa)
    : conexao_(conexao), envio_(EnvioPadrao()) {
    config_.Usuario = std::move(usuario);
    config_.CodEmpresa = std::move(codEmpresa);
}

TEnvioEmailController& TEnvioEmailController::get(db::Connection& conexao, const std::string& usuario,
                                                  const std::string& codEmpresa) {
    // Function-local static: the first call builds the only instance, its construction is
    // thread-safe by the language, and later calls' arguments are ignored.
    static TEnvioEmailController instancia(conexao, usuario, codEmpresa);
    return instancia;
}

sys_days TEnvioEmailController::Hoje() const {
    // hoje_, when set, replaces the system date both for the period and for the day RegistrarEnvio
    // records.
    return hoje_ ? *hoje_ : sys_days(platform::Today());
}

void TEnvioEmailController::Log(std::string_view nivel, const std::string& texto) {
    auto& log = TLogArquivo::getInstancia();
    // Level "ERRO" goes to the error log, any other level to the info log; the listener, when set,
    // gets every line as well.
    if (nivel == "ERRO")
        log.LogError(kClasse, texto);
    else
        log.LogInfo(kClasse, texto);
    if (ouvinte_) ouvinte_(nivel, texto);
}

std::string TEnvioEmailController::Corpo(const std::string& razaoSocial, const std::string& cnpjFormatado,
                                         const std::string& inicio, const std::string& fim) {
    const std::string linhas[] = {
        "Sr(a),",
        " ",
        " ",
        "Segue anexo as notas fiscais eletrônicas emitidas pela empresa " + razaoSocial + ", CNPJ " + cnpjFormatado +
            ", no período de " + inicio + " a " + fim + ".",
        " ",
        "Obrigado pela preferência.",
        " ",
        "Observação: Conforme a quantidade de notas fiscais emitidas no período, poderá receber um ou mais e-mails.",
        " ",
        " ",
        "Atenciosamente,",
        " ",
        razaoSocial,
    };
    std::string corpo;
    // Lines are joined by CRLF with none after the last; the single-space entries give
    // blank-looking lines.
    for (const auto& l : linhas) corpo += (corpo.empty() ? "" : "\r\n") + l;
    return corpo;
}

void TEnvioEmailController::PreencherConfig() {
    // Without a PARANF row these fields keep their earlier values, the defaults on the first call.
    const auto paranf = TParanfDao(conexao_).LoadParanf();
    if (paranf) {
        config_.Ativo = paranf->EnvXML_Ativo == 1;
        config_.CodEmpresas = paranf->EnvXML_CodEmpresas;
        config_.IntervaloDias = paranf->EnvXML_IntervaloDias;
        config_.TipoEnvio = paranf->EnvXML_TipoEnvio;
        config_.TpNfe = paranf->EnvXML_TpNfe == 1;
        config_.TpNfce = paranf->EnvXML_TpNfce == 1;
        config_.TpNfse = paranf->EnvXML_TpNfse == 1;
        config_.EmailDestinatarios = paranf->EnvXML_EmailDestinatarios;
    }
    db::Query q(conexao_);
    q.SetSql("Select ENVXML_DATA_ULT_DISPARO From Filiais Where CodEmpresa = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").SetString(config_.CodEmpresa);
    q.Open();
    // Cleared before reading, so a missing branch row or a null date means no earlier run.
    config_.DataUltDisparo.reset();
    if (!q.Eof()) {
        if (const auto d = q.FieldByName("ENVXML_DATA_ULT_DISPARO").AsDateTime()) {
            const sys_days dia = sys_days(year(d->year) / month(static_cast<unsigned>(d->month)) /
                                          day(static_cast<unsigned>(d->day)));
            // The suite's "never" date stands for no run.
            if (dia != sys_days(year(1899) / December / 30)) config_.DataUltDisparo = dia;
        }
    }
}

// Failure is logged and returned, never thrown, because Fim calls this from its destructor, where
// an escaping exception would end the program.
bool TEnvioEmailController::DesmarcarEmProcessamento(ExecucaoEnvioXML& execucao) {
    try {
        execucao.Desmarcar();
        return true;
    } catch (const std::exception& e) {
        Log("ERRO", std::string("Erro ao atualizar registro em processamento. Motivo: ") + e.what());
        return false;
    }
}

void TEnvioEmailController::RemoverRestos() {
    std::error_code ec;
    // Errors are ignored: a folder that is already gone is the expected case.
    std::filesystem::remove_all(pasta_, ec);
    // Without a CNPJ this branch's archive names cannot be told apart, so only the folder is
    // removed.
    if (cnpj_.empty()) return;
    // libzip's partial archives ("<archive>.XXXXXX") of this branch; the finished ones stay.
    const std::string prefixo = "XMLS_", meio = "_" + cnpj_ + "_";
    for (std::filesystem::directory_iterator it(platform::ProgramFolder(), ec), fim; !ec && it != fim;
         it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        const auto zip = nome.find(".zip.");
        // Removes, for instance, "XMLS_NF_E_<cnpj>_<start>_<end>.zip.Ab12Cd" of this CNPJ, while
        // the finished ".zip" and other branches' files stay.
        if (nome.rfind(prefixo, 0) == 0 && zip != std::string::npos && nome.find(meio) < zip &&
            it->is_regular_file(ec))
            std::filesystem::remove(it->path(), ec);
    }
}

bool TEnvioEmailController::Validar() {
    Log("INFO", "Período Calculado:" + config_.DataInicial + " - " + config_.DataFinal);
    // Each refusal says why: the suite's login starts runs that are not due all the time.
    const auto recusar = [this](const std::string& motivo) {
        Log("INFO", "Envio dos XMLs não iniciado: " + motivo);
        return false;
    };
    // The emptiness test is needed because finding an empty string returns 0 and would pass.
    if (config_.CodEmpresas.find(config_.CodEmpresa) == std::string::npos || config_.CodEmpresa.empty())
        return recusar("a filial " + config_.CodEmpresa +
                       " não está na lista de filiais do envio (PARANF.ENVXML_CODEMPRESAS).");
    {
        db::Query q(conexao_);
        q.SetSql("Select DISPARAENVIOXML From CADUSUA Where USUARIO = :USUARIO");
        q.ParamByName("USUARIO").SetString(config_.Usuario);
        q.Open();
        if (q.Eof()) return recusar("o usuário " + config_.Usuario + " não foi encontrado.");
        if (q.FieldByName("DISPARAENVIOXML").AsInteger() != 1)
            return recusar("o usuário " + config_.Usuario +
                           " não dispara o envio dos XMLs (CADUSUA.DISPARAENVIOXML diferente de 1).");
    }
    if (envioxml::Destinatarios(config_.EmailDestinatarios).empty())
        return recusar("nenhum destinatário informado (PARANF.ENVXML_EMAILDESTINATARIOS).");
    // The ini file is searched case-insensitively in the program folder; when it is absent, or
    // OpcaoEnvio is anything but "1", the check passes.
    if (const auto ini = platform::FindFileNoCase(platform::ProgramFolder(), "ConfigMail.ini")) {
        if (platform::IniFile(*ini).ReadString("Email", "OpcaoEnvio", "0") == "1")
            return recusar("o ConfigMail.ini envia pelo programa de e-mail (OpcaoEnvio=1), que não faz envios "
                           "automáticos.");
    }
    // Empty when CalcularPeriodo found nothing due or threw; tested last, so the other refusals
    // are reported before this one.
    if (config_.DataInicial.empty() || config_.DataFinal.empty())
        return recusar("nenhum período a enviar hoje para a filial " + config_.CodEmpresa + " (último envio: " +
                       (config_.DataUltDisparo ? envioxml::FormatarData(*config_.DataUltDisparo) : "nenhum") + ").");
    Log("INFO", "Dados validados, pronto para iniciar.");
    return true;
}

bool TEnvioEmailController::Executar() {
    std::unique_ptr<ExecucaoEnvioXML> execucao;
    try {
        // The constructor works against the database and may throw; Marcar has not run yet, so
        // there is nothing to release.
        execucao = std::make_unique<ExecucaoEnvioXML>(conexao_, config_.CodEmpresa, kEsperaPosse, parada_);
    } catch (const std::exception& e) {
        Log("ERRO", std::string("Erro ao atualizar registro em processamento. Motivo: ") + e.what());
        return false;
    }
    using Estado = ExecucaoEnvioXML::Estado;
    const Estado encontrado = execucao->GetEstado();
    // Only a free branch or one left by an interrupted run may be taken; for any other state its
    // message says why.
    if (encontrado != Estado::Livre && encontrado != Estado::Interrompida) {
        Log("ERRO", execucao->Mensagem());
        return false;
    }
    // Read before Marcar and logged only after the mark succeeds.
    const std::string interrompida = execucao->Mensagem();
    try {
        if (!execucao->Marcar()) {
            Log("ERRO", execucao->Mensagem());
            return false;
        }
    } catch (const std::exception& e) {
        Log("ERRO", std::string("Erro ao atualizar registro em processamento. Motivo: ") + e.what());
        return false;
    }
    if (encontrado == Estado::Interrompida) Log("INFO", interrompida);
    // However the run ends, the mark goes back to "N" and the temporary files go.
    pasta_ = platform::ProgramFolder() / ("tmp_xml_" + config_.CodEmpresa);
    // Runs the cleanup once: the destructor covers every return and any exception except
    // Interrupcao, whose handler calls Encerrar itself to log whether the branch was released. fim
    // is declared after execucao, so it is destroyed first, while the reference is still valid.
    struct Fim {
        TEnvioEmailController* self;
        ExecucaoEnvioXML& execucao;
        bool feito = false;
        bool Encerrar() {
            if (feito) return true;
            feito = true;
            self->RemoverRestos();
            return self->DesmarcarEmProcessamento(execucao);
        }
        ~Fim() { Encerrar(); }
    } fim{this, *execucao};
    try {
        return Executar(*execucao);
    } catch (const Interrupcao&) {
        const bool liberada = fim.Encerrar();
        Log("ERRO", std::string("Envio dos XMLs fiscais interrompido a pedido (sinal de término): o envio não foi "
                                "registrado e os arquivos temporários foram removidos; ") +
                        (liberada ? "a filial foi liberada" : "a filial continua marcada em andamento") +
                        ". A próxima execução envia o período de novo.");
        return false;
    }
}

bool TEnvioEmailController::Executar(ExecucaoEnvioXML& execucao) {
    try {
        // Read once the branch is ours: a run that ended meanwhile has recorded its date.
        PreencherConfig();
        db::Query q(conexao_);
        q.SetSql("Select TIPOAMBIENTE From ParaNFe Where CodEmpresa = :CODEMPRESA");
        q.ParamByName("CODEMPRESA").SetString(config_.CodEmpresa);
        q.Open();
        // TIPOAMBIENTE "2" selects the test environment; any other value, or no row, selects
        // production.
        ambiente_ = !q.Eof() && TrimText(q.FieldByName("TIPOAMBIENTE").AsString()) == "2" ? "HOMOLOGACAO" : "PRODUCAO";
        q.SetSql("Select CGC, RazaoSocial From Filiais Where CodEmpresa = :PCodEmpresa    ");
        q.ParamByName("PCodEmpresa").SetString(config_.CodEmpresa);
        q.Open();
        // Digits only; empty when the branch has no row, which also keeps RemoverRestos from
        // matching archives.
        cnpj_ = q.Eof() ? "" : DigitsOnly(q.FieldByName("CGC").AsString());
        razaoSocial_ = q.Eof() ? "" : TrimText(q.FieldByName("RazaoSocial").AsString());
    } catch (const std::exception& e) {
        Log("ERRO", e.what());
        return false;
    }
    // Whatever an earlier run of this branch left here (it is not running: the branch is ours).
    RemoverRestos();
    if (execucao.GetEstado() == ExecucaoEnvioXML::Estado::Interrompida)
        Log("INFO", "Os arquivos temporários do envio interrompido foram removidos; este envio continua.");

    // A failure here empties both dates, which Validar then refuses as nothing due.
    try {
        envioxml::CalcularPeriodo(config_, Hoje());
    } catch (const std::exception& e) {
        Log("ERRO", std::string("Erro ao gerar datas Inicial/Fim. Motivo: ") + e.what());
        config_.DataInicial.clear();
        config_.DataFinal.clear();
    }
    bool valido = false;
    // An exception from Validar is logged and counts as a refusal.
    try {
        valido = Validar();
    } catch (const std::exception& e) {
        Log("ERRO", e.what());
    }
    if (!valido) return false;

    // Counts this run in ocupado_ from here until the function returns or throws.
    struct Ocupado {
        Ocupado() { ++ocupado_; }
        ~Ocupado() { --ocupado_; }
    } ocupado;
    bool ok = true;
    const struct {
        bool ativo;
        const char* entrada;
        const char* tipo;
    } tipos[] = {{config_.TpNfe, "Entrei em NFE.", "NF_E"},
                 {config_.TpNfce, "Entrei em NFCe.", "NFC_E"},
                 {config_.TpNfse, "Entrei em NFSe.", "NFS_E"}};
    // Kinds in fixed order NF_E, NFC_E, NFS_E; a failed kind does not stop the next ones but keeps
    // the run from being recorded. A stop is checked before each.
    for (const auto& t : tipos) {
        if (!t.ativo) continue;
        if (Parado()) throw Interrupcao{};
        Log("INFO", t.entrada);
        if (!EnviarTipo(t.tipo)) ok = false;
    }
    // Everything mailed: recorded even when a stop came meanwhile, or the next run would mail
    // the period again.
    return ok && RegistrarEnvio();
}

bool TEnvioEmailController::RegistrarEnvio() {
    try {
        // Records Hoje(), and is reached only when every enabled kind succeeded, through the
        // short-circuit above.
        const year_month_day h(Hoje());
        db::Query q(conexao_);
        q.SetSql("UPDATE FILIAIS SET ENVXML_DATA_ULT_DISPARO = :DATA, ENVXML_USUARIO_DISPARO = :USUARIO "
                 "WHERE CODEMPRESA = :CODEMPRESA");
        q.ParamByName("DATA").SetDateTime(db::DateTime::Date(static_cast<int>(h.year()),
                                                             static_cast<int>(static_cast<unsigned>(h.month())),
                                                             static_cast<int>(static_cast<unsigned>(h.day()))));
        q.ParamByName("USUARIO").SetString(config_.Usuario);
        q.ParamByName("CODEMPRESA").SetString(config_.CodEmpresa);
        q.ExecSql();
        return true;
    } catch (const std::exception& e) {
        Log("ERRO", std::string("Erro ao atualizar último Envio. Motivo: ") + e.what());
        return false;
    }
}

bool TEnvioEmailController::BaixarXMLs(const std::string& tipo, bool& semNotas) {
    semNotas = false;
    // The same query for every page, only the page number changes; DataFinal is passed before
    // DataInicial.
    const auto consultar = [&](int pagina) {
        return TRecepcaoNFService::getInstancia().ConsultarNotas(cnpj_, ambiente_, pagina, "99", "01", "99999999",
                                                                "00000001", config_.DataFinal, config_.DataInicial, tipo);
    };
    // Each page's files are written as the page arrives: memory holds a page per worker. A
    // file name met twice means the pages shifted under us; the count is checked at the end.
    std::atomic<int> gravadas{0};
    const auto gravar = [&](const TJSONColNota& col, int pagina) {
        // A page without notes fails the download; the first page reaches here only when it
        // announced notes or carried some.
        if (col.Notas().empty()) throw std::runtime_error("a página " + std::to_string(pagina) + " não trouxe notas.");
        for (const auto& n : col.Notas()) {
            // All three name parts are checked before any file is written, since together they
            // become the file name.
            if (!NomeSimples(n->tipoNFe) || !NomeSimples(n->numNF) || !NomeSimples(n->serie))
                throw std::runtime_error("nome de arquivo inválido na nota \"" + Visivel(n->numNF) + "\".");
            const auto nota = [&n] { return "a nota " + n->numNF + " (série " + n->serie + ")"; };
            // Any non-zero position from InvalidUtf8Position, for the document or its
            // cancellation, fails the page before either file is written.
            if (platform::InvalidUtf8Position(n->xml) != 0 || platform::InvalidUtf8Position(n->xmlCancelamento) != 0)
                throw std::runtime_error(nota() + " veio com um XML que não é texto UTF-8 válido; o documento não "
                                                "foi alterado nem enviado.");
            try {
                // The authorised document goes to "<tipoNFe>_AUT_<numNF>_<serie>.xml" and a
                // cancellation, when present, to "CANC_<tipoNFe>_<numNF>_<serie>.xml".
                GravarArquivo(pasta_ / (n->tipoNFe + "_AUT_" + n->numNF + "_" + n->serie + ".xml"), n->xml);
                if (!n->xmlCancelamento.empty())
                    GravarArquivo(pasta_ / ("CANC_" + n->tipoNFe + "_" + n->numNF + "_" + n->serie + ".xml"),
                                  n->xmlCancelamento);
            } catch (const Repetido& e) {
                throw std::runtime_error(nota() + " veio mais de uma vez nas páginas do serviço (arquivo " + e.what() +
                                         "): as páginas mudaram durante o download.");
            }
            // Counted once per note, after its files are written; cancellation files do not add to
            // the count.
            ++gravadas;
        }
    };
    try {
        const auto primeira = consultar(0);
        // No notes at all: success with semNotas set, so no archive and no mail for this kind.
        if (primeira->totalElements == 0 && primeira->Notas().empty()) {
            semNotas = true;
            return true;
        }
        // Written before any worker starts; the page count comes from this first answer.
        gravar(*primeira, 0);
        // The other pages the first one announced, a few requests in flight: the service's
        // answer time, not this program, sets the pace.
        const int paginas = primeira->totalPages;
        // The atomic increment hands each page number out once across threads; a number past the
        // last makes the worker return.
        std::atomic<int> proxima{1};
        std::atomic<bool> parar{false};
        std::mutex guarda;
        std::string erro;
        const auto trabalhar = [&] {
            while (!parar && !Parado()) {
                const int pagina = proxima++;
                if (pagina >= paginas) return;
                try {
                    gravar(*consultar(pagina), pagina);
                } catch (const std::exception& e) {
                    const std::lock_guard lock(guarda);
                    // Only the first error is kept; parar makes every worker stop taking pages.
                    if (!parar) erro = e.what();
                    parar = true;
                }
            }
        };
        std::vector<std::thread> outros;
        // Extra threads: min(4, paginas - 1) - 1. With 10 pages that is 3 plus the caller; with 2
        // pages none, and the caller fetches page 1; with 1 page none, and nothing is left to
        // fetch.
        for (int i = 1; i < std::min(kPaginasSimultaneas, paginas - 1); ++i) outros.emplace_back(trabalhar);
        trabalhar();
        // Joined before anything throws: the workers use this function's locals by reference.
        for (auto& t : outros) t.join();
        if (!erro.empty()) throw std::runtime_error(erro);
        if (Parado()) throw Interrupcao{};
        // Pages that moved between requests show up here as a count different from the first
        // page's totalElements.
        if (gravadas != primeira->totalElements)
            throw std::runtime_error("o serviço anunciou " + std::to_string(primeira->totalElements) +
                                     " nota(s) na primeira página e entregou " + std::to_string(gravadas.load()) +
                                     "; nada foi enviado.");
        return true;
    } catch (const std::exception& e) {
        Log("ERRO", "Falha ao realizar download da(s) " + tipo + "(s). Motivo: " + e.what());
        return false;
    }
}

bool TEnvioEmailController::EnviarTipo(const std::string& tipo) {
    Log("INFO", "Antes de fazer Download.");
    try {
        // Emptied and recreated for each kind, so the archive holds only this kind's files.
        std::filesystem::remove_all(pasta_);
        std::filesystem::create_directories(pasta_);
    } catch (const std::exception& e) {
        Log("ERRO", "Falha ao realizar download da(s) " + tipo + "(s). Motivo: " + e.what());
        return false;
    }
    Log("INFO", "Baixando XMLs.");
    bool semNotas = false;
    if (!BaixarXMLs(tipo, semNotas)) return false;
    if (semNotas) {
        Log("INFO", "Nenhuma nota no período para " + tipo + ".");
        return true;
    }
    Log("INFO", "XMLs baixados.");
    if (Parado()) throw Interrupcao{};
    // Slashes are removed so the "dd/mm/yyyy" dates become ddmmyyyy in the file name instead of
    // subfolders.
    const std::string nome =
        Remover("XMLS_" + tipo + "_" + cnpj_ + "_" + config_.DataInicial + "_" + config_.DataFinal, '/') + ".zip";
    const auto arquivo = platform::ProgramFolder() / nome;
    Log("INFO", "Compactando arquivos.");
    try {
        // Parado() is also the cancel callback, so a stop aborts the archive while it is written.
        envioxml::CompactarPasta(pasta_, arquivo, [this] { return Parado(); });
    } catch (const std::exception& e) {
        // A failure while a stop is pending is treated as the stop, not as a compression error.
        if (Parado()) throw Interrupcao{};
        Log("ERRO", std::string("Erro ao compactar arquivos. Motivo: ") + e.what());
        return false;
    }
    const std::string corpo =
        Corpo(razaoSocial_, TFuncoes::MascaraCnpjCpf(cnpj_), config_.DataInicial, config_.DataFinal);
    try {
        // One mail per recipient with the same archive; the first failure ends the kind, and
        // recipients before it have already been sent the mail.
        for (const auto& destinatario : envioxml::Destinatarios(config_.EmailDestinatarios)) {
            if (Parado()) throw Interrupcao{};
            std::string motivo;
            if (!EnviarEmail(destinatario, Assunto(tipo), false, {arquivo.string()}, corpo, motivo)) {
                Log("ERRO", "Falha ao enviar e-mail " + tipo + (motivo.empty() ? "" : ". Motivo: " + motivo));
                return false;
            }
        }
    } catch (const std::exception& e) {
        Log("ERRO", std::string("Erro ao enviar email. Motivo: ") + e.what());
        return false;
    }
    return true;
}

// The default Envio: contaPadrao picks the TEmailSender constructor and is passed on to Send; on
// failure the reason is the sender's last log line.
TEnvioEmailController::Envio TEnvioEmailController::EnvioPadrao() {
    return [](db::Connection& conexao, const std::string& destinatario, const std::string& assunto, bool contaPadrao,
              const std::vector<std::string>& anexos, const std::string& corpo, std::string& motivo) {
        // The default account uses the system's TLS library: nothing to write beside the program.
        auto sender = contaPadrao ? std::make_unique<TEmailSender>(conexao, TEmailSender::ContaPadrao{})
                                  : std::make_unique<TEmailSender>(conexao);
        sender->SetSubject(assunto);
        sender->SetBody(corpo);
        sender->AddAttachments(&anexos);
        const bool ok = sender->Send(destinatario, contaPadrao);
        if (!ok) motivo = sender->LastLogLine();
        return ok;
    };
}

bool TEnvioEmailController::EnviarEmail(const std::string& destinatario, const std::string& assunto,
                                        bool contaPadrao, const std::vector<std::string>& anexos,
                                        const std::string& corpo) {
    // Same as the overload below, with the failure reason discarded.
    std::string motivo;
    return EnviarEmail(destinatario, assunto, contaPadrao, anexos, corpo, motivo);
}

bool TEnvioEmailController::EnviarEmail(const std::string& destinatario, const std::string& assunto,
                                        bool contaPadrao, const std::vector<std::string>& anexos,
                                        const std::string& corpo, std::string& motivo) {
    // envio_ is EnvioPadrao() from the constructor; only success is logged here, while failures
    // are logged by the caller with motivo.
    const bool ok = envio_(conexao_, destinatario, assunto, contaPadrao, anexos, corpo, motivo);
    if (ok) Log("INFO", "E-mail enviado com sucesso.");
    return ok;
}
