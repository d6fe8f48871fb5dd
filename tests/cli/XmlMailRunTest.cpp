// xml-mail as built, in processes of their own, killed or stopped in the middle of a run.
#include "data/CaminhoIni.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "platform/ComputerName.h"
#include "tests/cli/ProgramRun.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/RecepcaoServer.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TestDatabase.h"
#include "tests/web/RestFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The archive a run builds for this branch and period; its existence marks the start of sending,
// and it is kept after a run that succeeds.
constexpr const char* kZip = "XMLS_NF_E_12345678000195_01012026_31012026.zip";
constexpr int kNotas = 3000;  // 300 pages: a download long enough to be caught in the middle

// A loopback port that takes connections and never answers: a run mailing to it stays in the
// middle of sending until it is killed.
class PortaMuda {
public:
    // Binding port 0 on loopback lets the system pick a free port, read back with getsockname;
    // connections complete in the kernel's backlog of 16, but none is ever accepted or answered.
    PortaMuda() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            throw std::runtime_error("porta muda");
        port_ = ntohs(a.sin_port);
    }
    ~PortaMuda() { ::close(fd_); }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

using Filho = clitest::ProgramProcess;

// Each test gets an SMTP server, a reception server offering the notes to download, and ini files
// in the shop folder pointing the run at them; the database starts out embedded.
class XmlMailRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        smtp_ = testsupport::SmtpServer::Start({}, &why);
        if (!smtp_) GTEST_SKIP() << why;
        testsupport::PutRestLibrary(shop_.Folder());
        recepcao_ = testsupport::RecepcaoServer::Start("NF_E:" + std::to_string(kNotas) + ":800");
        // RecepcaoNF.ini points downloads at the reception server; ConfigMail.ini gives the mail
        // host and sender, while the port is set in PARACAD by PortaSmtp.
        std::ofstream(shop_.Folder() / "RecepcaoNF.ini") << "[SERVICO]\r\nURL=" << recepcao_->Url() << "\r\n";
        std::ofstream(shop_.Folder() / "ConfigMail.ini")
            << "[Email]\r\nServidor_smtp=127.0.0.1\r\nDe=loja@exemplo.com.br\r\nUsuario=\r\nSenha=\r\nSSL=N\r\n";
        settings_ = shop_.Settings();
    }

    // The database through a server started here, as two workstations share it.
    bool PorServidor() {
        // Once a server starts, settings_ points at it for every later Exec, Valor and
        // caminho.ini, so this must come before Preparar.
        std::string why;
        auto started = testsupport::FirebirdServer::Start(&why);
        if (!started) return false;
        server_.emplace(std::move(*started));
        settings_ = server_->Through(shop_.Settings());
        return true;
    }

    void Preparar() {
        // caminho.ini is written on every call, because the settings may have moved to a server
        // since the last one.
        ASSERT_TRUE(CaminhoIni::Save(settings_.database, settings_.user, settings_.password).written);
        // preparado_ makes the schema changes run only once per test, since adding the same
        // columns again would fail.
        if (!preparado_) {
            preparado_ = true;
            for (const char* sql :
             {"ALTER TABLE FILIAIS ADD ENVXML_DATA_ULT_DISPARO DATA, ADD ENVXML_USUARIO_DISPARO VARCHAR20, "
              "ADD ENVXML_EMPROCESSAMENTO VARCHAR1",
              "ALTER TABLE CADUSUA ADD DISPARAENVIOXML INTEIRO",
              "UPDATE PARANF SET ENVXML_ATIVO = 1, ENVXML_CODEMPRESAS = '01', ENVXML_TIPOENVIO = 0, "
              "ENVXML_INTERVALODIAS = 1, ENVXML_TPNFE = 1, ENVXML_TPNFCE = 0, ENVXML_TPNFSE = 0, "
              "ENVXML_EMAILDESTINATARIOS = 'contador@exemplo.com.br; fiscal@exemplo.com.br'",
              "UPDATE CADUSUA SET DISPARAENVIOXML = 1 WHERE USUARIO = 'MESTRE'"})
                Exec(sql);
        }
        // Every call then resets the branch and points mail at the working SMTP port.
        Desfazer();
        PortaSmtp(smtp_->Port());
    }
    // The branch as before a run: last run in January, nothing in progress.
    void Desfazer() {
        Exec("UPDATE FILIAIS SET ENVXML_DATA_ULT_DISPARO = '2026-01-15', ENVXML_EMPROCESSAMENTO = 'N' "
             "WHERE CODEMPRESA = '01'");
    }
    void Exec(const std::string& sql) {
        db::Connection c;
        c.Open(settings_);
        c.ExecuteUnparsed(sql);
    }
    std::string Valor(const std::string& sql) {
        db::Connection c;
        c.Open(settings_);
        db::Query q(c);
        q.SetSql(sql);
        q.Open();
        // "(nenhum)" when no row matches.
        return q.Eof() ? "(nenhum)" : q.FieldAt(0).AsString();
    }
    std::string Marca() { return Valor("SELECT ENVXML_EMPROCESSAMENTO FROM FILIAIS WHERE CODEMPRESA = '01'"); }
    std::string Ultimo() { return Valor("SELECT ENVXML_DATA_ULT_DISPARO FROM FILIAIS WHERE CODEMPRESA = '01'"); }
    void PortaSmtp(int porta) { Exec("UPDATE PARACAD SET PORTACOMUNICACAO = " + std::to_string(porta)); }

    Filho Iniciar(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--dir", shop_.Folder().string()};
        all.insert(all.end(), args.begin(), args.end());
        return Filho(all);
    }
    // A fixed --today keeps the period, the archive name and the expected last-run date the same
    // in every run.
    Filho Envio() { return Iniciar({"xml-mail", "--branch", "01", "--user", "MESTRE", "--today", "10/02/2026"}); }
    // Finish waits for the child and returns its exit status.
    static int Fim(Filho& f) { return f.Finish().status; }
    // Waits (generously) until `pronto` holds; false when the child ended first.
    static bool Aguardar(const Filho& f, const std::function<bool()>& pronto) {
        // Up to 12000 tries 5 ms apart, about a minute; waitpid with WNOHANG returns the pid once
        // the child has exited, ending the wait with false.
        for (int i = 0; i < 12000; ++i) {
            if (pronto()) return true;
            int status = 0;
            if (::waitpid(f.Pid(), &status, WNOHANG) == f.Pid()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    std::size_t Baixados() const {
        std::error_code ec;
        std::size_t n = 0;
        // Counts entries in the run's download folder; error codes make a missing or changing
        // folder count as what was read so far, starting from zero.
        for (fs::directory_iterator it(shop_.Folder() / "tmp_xml_01", ec), fim; !ec && it != fim; it.increment(ec)) ++n;
        return n;
    }
    // What a run leaves behind: its temporary folder and partial archives.
    std::vector<std::string> Restos() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(shop_.Folder())) {
            const std::string nome = e.path().filename().string();
            // Names starting with tmp_xml_ or containing ".zip." are leftovers; the finished
            // archive ends in .zip and is not counted.
            if (nome.rfind("tmp_xml_", 0) == 0 || nome.find(".zip.") != std::string::npos) out.push_back(nome);
        }
        return out;
    }

    testsupport::TestDatabase shop_;
    std::optional<testsupport::FirebirdServer> server_;
    db::ConnectionSettings settings_;
    bool preparado_ = false;
    std::unique_ptr<testsupport::SmtpServer> smtp_;
    std::unique_ptr<testsupport::RecepcaoServer> recepcao_;
};

// kill -9 while downloading, packing or sending: the next run finds the dead one, says so,
// cleans up and mails the period once. Meanwhile a second run is refused, naming the first.
TEST_F(XmlMailRun, AKilledRunIsRecoveredByTheNextWhichMailsOnce) {
    if (!PorServidor()) GTEST_SKIP() << "Firebird server cannot run here";
    Preparar();
    PortaMuda muda;
    // The run is killed after 50 downloaded files, once packing is announced on standard error, or
    // once the archive exists, just before sending.
    const struct {
        const char* etapa;
        std::function<bool(const Filho&)> chegou;
    } etapas[] = {
        {"download", [this](const Filho&) { return Baixados() >= 50; }},
        {"compactação", [](const Filho& f) { return f.ErrSoFar().find("Compactando arquivos.") != std::string::npos; }},
        {"envio", [this](const Filho&) { return fs::exists(shop_.Folder() / kZip); }},
    };
    std::size_t enviadas = 0;
    for (const auto& e : etapas) {
        SCOPED_TRACE(e.etapa);
        fs::remove(shop_.Folder() / kZip);
        PortaSmtp(muda.Port());  // the killed run never gets its mail out
        // The run that will be killed, mailing to the port that never answers.
        Filho morto = Envio();
        ASSERT_TRUE(Aguardar(morto, [&] { return e.chegou(morto); })) << morto.ErrSoFar();
        // While the first run is still alive, a second one is refused with exit 1 and named by
        // this station and the first run's pid.
        if (std::string(e.etapa) == "envio") {
            Filho segundo = Envio();
            EXPECT_EQ(Fim(segundo), 1);
            EXPECT_NE(segundo.ErrSoFar().find("Um envio dos XMLs fiscais da filial 01 já está em andamento: estação " +
                                            platform::ComputerName() + " (processo " + std::to_string(morto.Pid()) +
                                            "), iniciado em "),
                      std::string::npos)
                << segundo.ErrSoFar();
        }
        ::kill(morto.Pid(), SIGKILL);
        // Fim reaps the killed child; the mark stays "S" because nothing cleared it.
        Fim(morto);
        EXPECT_EQ(Marca(), "S");

        PortaSmtp(smtp_->Port());
        // The next run, back on the working port, finds the dead run by its station and pid,
        // reports it, cleans up and exits 0.
        Filho proximo = Envio();
        EXPECT_EQ(Fim(proximo), 0) << proximo.ErrSoFar();
        const std::string err = proximo.ErrSoFar();
        EXPECT_NE(err.find("Encontrado um envio interrompido dos XMLs fiscais da filial 01 (estação " +
                           platform::ComputerName() + " (processo " + std::to_string(morto.Pid()) + "), iniciado em "),
                  std::string::npos)
            << err;
        enviadas += 2;  // two recipients, once
        // Each stage's recovery sends one message per recipient, so the total grows by two per
        // stage.
        EXPECT_EQ(smtp_->Messages().size(), enviadas);
        EXPECT_TRUE(Restos().empty()) << testing::PrintToString(Restos());
        EXPECT_TRUE(fs::exists(shop_.Folder() / kZip));
        EXPECT_EQ(Marca(), "N");
        // The last run becomes the --today date; Desfazer puts back the earlier one for the next
        // stage.
        EXPECT_EQ(Ultimo(), "10/02/2026");
        Desfazer();
    }
}

// SIGTERM in the middle of the download: the run stops at its next step, frees the branch,
// removes its files, records nothing and says so; through the embedded engine and a server.
TEST_F(XmlMailRun, AStopSignalDuringTheDownloadEndsTheRunCleanly) {
    // The first pass uses the embedded engine and the second switches settings_ to a server, so
    // this order cannot be swapped.
    for (const bool servidor : {false, true}) {
        SCOPED_TRACE(servidor ? "servidor" : "embarcado");
        if (servidor && !PorServidor()) GTEST_SKIP() << "Firebird server cannot run here";
        Preparar();
        // pedidas is how many queries the reception server had received before this run.
        const auto pedidas = recepcao_->Queries().size();
        Filho f = Envio();
        ASSERT_TRUE(Aguardar(f, [this] { return Baixados() >= 30; })) << f.ErrSoFar();
        ::kill(f.Pid(), SIGTERM);
        EXPECT_EQ(Fim(f), 1);
        const std::string err = f.ErrSoFar();
        EXPECT_NE(err.find("Envio dos XMLs fiscais interrompido a pedido (sinal de término): o envio não foi "
                           "registrado e os arquivos temporários foram removidos; a filial foi liberada."),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find("nada ficou pela metade"), std::string::npos) << err;
        EXPECT_EQ(err.find("shutdown"), std::string::npos) << err;
        // kNotas / 10 is the number of pages in a full download, so a run stopped early has made
        // fewer queries than that.
        EXPECT_LT(recepcao_->Queries().size() - pedidas, static_cast<std::size_t>(kNotas / 10));
        EXPECT_TRUE(Restos().empty()) << testing::PrintToString(Restos());
        EXPECT_FALSE(fs::exists(shop_.Folder() / kZip));
        EXPECT_TRUE(smtp_->Messages().empty());
        EXPECT_EQ(Marca(), "N");
        // The last-run date is still the one Desfazer set.
        EXPECT_EQ(Ultimo(), "15/01/2026");
    }
}

// A mark set by hand (another program of the suite) is refused, and the documented way
// clears it after a confirmation on the terminal.
TEST_F(XmlMailRun, AMarkOfAnotherProgramIsClearedAfterConfirmingOnTheTerminal) {
    if (!PorServidor()) GTEST_SKIP() << "Firebird server cannot run here";
    Preparar();
    // A mark set straight in the table, with no station or pid, as another program would leave it.
    Exec("UPDATE FILIAIS SET ENVXML_EMPROCESSAMENTO = 'S' WHERE CODEMPRESA = '01'");
    Filho recusado = Envio();
    EXPECT_EQ(Fim(recusado), 1);
    // The refusal points to the --liberar command.
    EXPECT_NE(recusado.ErrSoFar().find("xml-mail --branch 01 --liberar"), std::string::npos) << recusado.ErrSoFar();

    for (const char* resposta : {"n\n", "s\n"}) {
        SCOPED_TRACE(resposta);
        int master = -1;
        // --liberar runs on a pseudo-terminal so that it asks for confirmation, answered no and
        // then yes.
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::execl(QUORVEL_CLI_PROGRAM, QUORVEL_CLI_PROGRAM, "--dir", shop_.Folder().c_str(), "xml-mail", "--branch", "01",
                    "--liberar", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::string visto;
        const auto lerAte = [&](const std::string& esperado) {
            // Up to 600 polls of 100 ms, about a minute, for slow starts.
            for (int i = 0; i < 600 && visto.find(esperado) == std::string::npos; ++i) {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 100) <= 0) continue;
                char buf[512];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n <= 0) break;
                visto.append(buf, static_cast<std::size_t>(n));
            }
            return visto.find(esperado) != std::string::npos;
        };
        EXPECT_TRUE(lerAte("por outro programa do sistema")) << visto;
        ASSERT_TRUE(lerAte("(s/N) ")) << visto;
        // Writes the answer letter and its newline.
        ASSERT_EQ(::write(master, resposta, 2), 2);
        lerAte(resposta[0] == 's' ? "voltou a \"N\"" : "Nada foi alterado.");
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(master);
        ASSERT_TRUE(WIFEXITED(status)) << visto;
        // No exits 1 and keeps the mark; yes exits 0 and clears it.
        EXPECT_EQ(WEXITSTATUS(status), resposta[0] == 's' ? 0 : 1) << visto;
        EXPECT_EQ(Marca(), resposta[0] == 's' ? "N" : "S");
    }
    // With the mark cleared, a normal run mails both recipients.
    Filho depois = Envio();
    EXPECT_EQ(Fim(depois), 0) << depois.ErrSoFar();
    EXPECT_EQ(smtp_->Messages().size(), 2u);
}

}  // namespace
