// The command line under real shop data and real set-ups: accented paths and users, line
// breaks, passwords kept off the process list, failed writes, broken caminho.ini files.
#include "cli/Cli.h"
#include "tests/cli/CliRun.h"
#include "tests/cli/ProgramRun.h"
#include "data/CaminhoIni.h"
#include "db/Query.h"
#include "integration/ConfiguracaoSettings.h"
#include "platform/ProgramFolder.h"
#include "platform/TextCodec.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using clitest::ReadAll;
using clitest::RunProgram;
using clitest::Spawned;

using clitest::Result;
using clitest::RunCli;

// The shop database copied into a folder named as shops name them.
fs::path CopyIntoAccentedFolder(const testsupport::TestDatabase& shop) {
    // The folder is made inside the shop's own temporary folder, so it is removed with the shop;
    // its name has non-ASCII letters to test how paths are encoded.
    const fs::path dir = shop.Folder() / "Loja São João";
    fs::create_directory(dir);
    // copy_file fails if the target already exists, so each shop may be copied here only once.
    fs::copy_file(shop.File(), dir / "loja.fdb");
    return dir / "loja.fdb";
}

// Both users are saved with caminho set and then used by tables, so the second pass overwrites the
// first and the final show reports the accented user.
TEST(CliShopData, AccentedFolderAndUserEmbeddedUnderTheCLocale) {
    testsupport::TestDatabase shop;
    const std::string dir = shop.Folder().string();
    const fs::path file = CopyIntoAccentedFolder(shop);
    // The plain user and the accented one must both open the embedded database and list its tables
    // without a transliteration error from the engine.
    for (const char* user : {"SYSDBA", "JOÃO"}) {
        auto r = RunProgram({"--dir", dir, "caminho", "set", "--database", file.string(), "--user", user});
        ASSERT_EQ(r.status, 0) << r.err;
        r = RunProgram({"--dir", dir, "tables"});
        EXPECT_EQ(r.status, 0) << user << ": " << r.err;
        // tables prints one line per table as a name, a tab and a flag; finding CIDADES shows the
        // database really opened.
        EXPECT_NE(r.out.find("CIDADES\tN\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find("transliterate"), std::string::npos) << r.err;
    }
    // show prints only the path and the user, never a password line; the user is the last one the
    // loop saved.
    EXPECT_EQ(RunProgram({"--dir", dir, "caminho", "show"}).out,
              "CAMINHO\t" + file.string() + "\nUSUARIO\tJOÃO\n");
    // caminho.ini stays Windows-1252, as the suite's Windows programs read it.
    EXPECT_NE(ReadAll(shop.Folder() / "caminho.ini").find(platform::Utf8ToWin1252("Loja São João")),
              std::string::npos);
}

// Through a server, with the password on standard input: it never shows in the process list.
TEST(CliShopData, AccentedFolderThroughAServerWithThePasswordOnStandardInput) {
    // why receives the reason the server could not start and is shown when the test is skipped.
    std::string why;
    // The test server runs under a UTF-8 locale of its own: it maps UTF-8 names to its file system.
    auto server = testsupport::FirebirdServer::Start(&why);
    if (!server) GTEST_SKIP() << "Firebird server cannot run here: " << why;
    testsupport::TestDatabase shop;
    const std::string dir = shop.Folder().string();
    // Path turns the copied file's local path into the name this server reaches it by.
    const std::string path = server->Path(CopyIntoAccentedFolder(shop).string());
    std::string cmdline;
    // A password of "-" makes the program read it from standard input, here the server's password
    // and a newline; the callback runs with the child's pid while the child is alive.
    auto r = RunProgram({"--dir", dir, "caminho", "set", "--database", path, "--user", "SYSDBA", "--password", "-"},
                        server->SysdbaPassword() + "\n", {}, [&](pid_t pid) {
                            // Just after the exec the arguments may not be in place yet.
                            for (int i = 0; i < 100 && cmdline.empty(); ++i) {
                                // /proc/<pid>/cmdline holds the arguments separated by NUL bytes;
                                // up to 100 tries 10 ms apart, about one second in all.
                                cmdline = ReadAll("/proc/" + std::to_string(pid) + "/cmdline");
                                if (cmdline.empty()) usleep(10000);
                            }
                        });
    ASSERT_EQ(r.status, 0) << r.err;
    // Finding --password proves the child's real arguments were read, so the next check on the
    // missing password means something.
    EXPECT_NE(cmdline.find("--password"), std::string::npos) << "the process list was not read";
    EXPECT_EQ(cmdline.find(server->SysdbaPassword()), std::string::npos);
    // The password read from standard input is what reaches caminho.ini.
    EXPECT_EQ(CaminhoIni::Read().senha, server->SysdbaPassword());

    // This run gets database, user and password only from caminho.ini and reaches the server with
    // them.
    r = RunProgram({"--dir", dir, "tables"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("CIDADES\tN\n"), std::string::npos) << r.out;
}

// A missing --password on a terminal is asked for without echo.
TEST(CliShopData, PasswordPromptOnATerminalDoesNotEcho) {
    testsupport::TempFolder folder;
    int master = -1;
    // forkpty gives the child a pseudo-terminal as its standard streams, so the program sees a
    // terminal and prompts; master is the test's end of it.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    // In the child, exec the built program; _exit(127) is reached only when exec fails, so the
    // child never goes on into the test's own code.
    if (pid == 0) {
        ::execl(QUORVEL_CLI_PROGRAM, QUORVEL_CLI_PROGRAM, "--dir", folder.Path().c_str(), "caminho", "set",
                "--database", "/dados/loja.fdb", "--user", "SYSDBA", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string seen;
    // readUntil appends terminal output to seen until the wanted text appears, for up to 100 polls
    // of 100 ms; a read of zero or an error, as when the child has closed the terminal, ends it
    // early.
    auto readUntil = [&](const std::string& wanted) {
        for (int i = 0; i < 100 && seen.find(wanted) == std::string::npos; ++i) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, static_cast<std::size_t>(n));
        }
        return seen.find(wanted) != std::string::npos;
    };
    // The prompt has to appear first, so that the echo flag is read while the program waits for
    // the password.
    ASSERT_TRUE(readUntil("Senha: ")) << seen;
    termios t{};
    ASSERT_EQ(::tcgetattr(master, &t), 0);
    // tcgetattr on the master reports the settings of the terminal both ends share, so a cleared
    // ECHO flag means the child turned echo off.
    EXPECT_EQ(t.c_lflag & ECHO, 0u);
    const std::string typed = "s3gr3do\n";
    ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    // Waits for the newline the program writes after the hidden input before reaping the child.
    readUntil("\n");
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    // With echo off the typed password never comes back through the terminal, so nothing the test
    // read contains it.
    EXPECT_EQ(seen.find("s3gr3do"), std::string::npos) << seen;
    // The child got its folder through --dir; this process has to point its own program folder
    // there before reading caminho.ini.
    platform::SetProgramFolder(folder.Path());
    EXPECT_EQ(CaminhoIni::Read().senha, "s3gr3do");
}

// RunCli runs the command line inside this process with the given text as standard input.
TEST(CliShopData, PasswordFromStandardInput) {
    testsupport::TempFolder folder;
    const std::string dir = folder.Path().string();
    // Only the first line is taken and its CRLF ending stripped, so the second line is ignored and
    // the saved password is "s3nh@ ç".
    auto r = RunCli({"--dir", dir, "caminho", "set", "--database", "/d/l.fdb", "--user", "SYSDBA", "--password", "-"},
                    "s3nh@ ç\r\nsegunda linha\n");
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(CaminhoIni::Read().senha, "s3nh@ ç");
    // --password=- with empty input has no line to read, so the command fails instead of saving an
    // empty password.
    r = RunCli({"--dir", dir, "caminho", "set", "--database", "/d/l.fdb", "--user", "SYSDBA", "--password=-"}, "");
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_NE(r.err.find("Nenhuma senha foi lida da entrada padrão."), std::string::npos) << r.err;
    // Not a terminal, no option: the empty password the window also accepts.
    r = RunCli({"--dir", dir, "caminho", "set", "--database", "/d/l.fdb", "--user", "SYSDBA"}, "ignorado\n");
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(CaminhoIni::Read().senha, "");
}

TEST(CliShopData, ATerminationSignalStopsTheCaptureWithAMessageAndNoHalfCapturedTable) {
    // Through a server, so that this test can watch the capture from an attachment of its own.
    std::string why;
    auto server = testsupport::FirebirdServer::Start(&why);
    if (!server) GTEST_SKIP() << "Firebird server cannot run here: " << why;
    testsupport::TestDatabase shop;
    const std::string dir = shop.Folder().string();
    // Through gives the settings for the same database reached through the server, used by both
    // the program and the watcher below.
    const db::ConnectionSettings settings = server->Through(shop.Settings());
    ASSERT_TRUE(CaminhoIni::Save(settings.database, settings.user, settings.password).written);
    // watcher is a second attachment held by the test so that it can watch the capture while the
    // program runs.
    db::Connection watcher;
    watcher.Open(settings);
    // count runs a query and returns the first column of its first row as an integer.
    const auto count = [&watcher](const std::string& sql) {
        db::Query q(watcher);
        q.SetSql(sql);
        q.Open();
        return q.FieldAt(0).AsInteger();
    };
    // Counts tables that have a trigger named <table>_INC; ESCAPE makes the underscore literal,
    // since a bare underscore in LIKE matches any one character.
    const auto captured = [&] {
        return count("SELECT COUNT(DISTINCT RDB$RELATION_NAME) FROM RDB$TRIGGERS WHERE TRIM(RDB$TRIGGER_NAME) LIKE "
                     "'%\\_INC' ESCAPE '\\'");
    };
    // A fresh database has no capture triggers, so any found later were made by this run.
    ASSERT_EQ(captured(), 0);

    // The signal comes once the capture is under way (a first table has its triggers), however
    // long the program takes to start on a loaded machine.
    bool underWay = false;
    // The callback polls every 10 ms for up to three minutes until a first table has triggers,
    // then sends SIGTERM; underWay records whether that point was reached before the deadline.
    const Spawned r = RunProgram({"--dir", dir, "capture", "--all"}, {}, {}, [&](pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (!(underWay = captured() > 0) && std::chrono::steady_clock::now() < deadline) ::usleep(10 * 1000);
        ::kill(pid, SIGTERM);
    });
    ASSERT_TRUE(underWay) << r.err;
    // An interrupted run exits 1 and reports it with the program's own Portuguese message.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Operação interrompida a pedido"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("shutdown"), std::string::npos) << r.err;  // not the engine's English text

    // Tables with some but not all of their three capture triggers.
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT RDB$RELATION_NAME FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME "
                    "IN (TRIM(RDB$RELATION_NAME) || '_INC', TRIM(RDB$RELATION_NAME) || '_ALT', "
                    "TRIM(RDB$RELATION_NAME) || '_EXC') GROUP BY RDB$RELATION_NAME HAVING COUNT(*) <> 3)"),
              0);
}

TEST(CliShopData, ControlCharactersAreRefusedAndNothingIsWritten) {
    testsupport::TestDatabase shop;
    const std::string dir = shop.Folder().string();
    // A valid caminho.ini and an upgraded database come first, so each refusal below is caused by
    // the control character alone.
    ASSERT_EQ(RunCli({"--dir", dir, "caminho", "set", "--database", shop.File().string(), "--user", "SYSDBA"}).status,
              cli::kOk);
    ASSERT_EQ(RunCli({"--dir", dir, "upgrade"}).status, cli::kOk);
    // ini keeps the file's bytes so the test can check that no refused command rewrote it.
    const std::string ini = ReadAll(shop.Folder() / "caminho.ini");

    struct Case { std::vector<std::string> args; std::string input; const char* err; };
    const std::string db = shop.File().string();
    // Each case puts a CR, LF, tab or vertical tab into a path, user, password or config field, as
    // an argument or through "-" on standard input; err is a part of the expected message.
    const Case cases[] = {
        {{"caminho", "set", "--database", db + "\r\nUSUARIO=x", "--user", "SYSDBA"}, "",
         "O caminho da base de dados não pode conter quebras de linha"},
        {{"caminho", "set", "--database", db + "\n", "--user", "SYSDBA"}, "", "O caminho da base de dados"},
        {{"caminho", "set", "--database", db, "--user", "SYS\nDBA"}, "", "O nome do usuário não pode conter"},
        {{"caminho", "set", "--database", db, "--user", "SYSDBA", "--password", "a\rb"}, "", "A senha não pode conter"},
        {{"caminho", "set", "--database", db, "--user", "SYSDBA", "--password", "-"}, "a\rb\n", "A senha não pode"},
        {{"config", "set", "edtRemetente=a@b.com.br\r\nX=1"}, "", "O campo \"Email do remetente\" não pode conter"},
        {{"config", "set", "WsdlServ=http://x\n"}, "", "O campo \"WSDL\" não pode conter"},
        {{"config", "set", "edtDestinatario=a@b.com.br\tc@d.com.br"}, "", "O campo \"Emails Cliente\""},
        {{"config", "set", "MskIntervalo=01\n00"}, "", "O campo \"Intervalo de tempo para a sincronização\""},
        {{"config", "set", "SenhaProxy=-"}, "a\x0b" "b\n", "O campo \"Senha do proxy\" não pode conter"},
    };
    for (const auto& c : cases) {
        // --dir is put before each case's own arguments.
        std::vector<std::string> args{"--dir", dir};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = RunCli(args, c.input);
        EXPECT_EQ(r.status, cli::kFailed) << c.err << " / " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // After every refusal caminho.ini is unchanged byte for byte, and config show lists none of
    // the refused values.
    EXPECT_EQ(ReadAll(shop.Folder() / "caminho.ini"), ini);
    const auto shown = RunCli({"--dir", dir, "config", "show"});
    EXPECT_EQ(shown.out.find("a@b.com.br"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find("http://x"), std::string::npos) << shown.out;

    // The window's OK goes through the same rule.
    ConfiguracaoSettings s;
    // ValidateOneLine checks the window's settings and returns the control that holds the line
    // break and the tab it sits on.
    s.usuarioProxy = "fulano\n";
    const auto refused = ConfiguracaoRules::ValidateOneLine(s);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->control, "UsuarioProxy");
    EXPECT_EQ(refused->tab, ConfiguracaoRules::kTabConexaoWeb);
}

// A shop database with caminho.ini pointing at it (SYSDBA, empty password) and upgrade already
// run, so each test starts from a working set-up.
class CliConfigured : public ::testing::Test {
protected:
    void SetUp() override {
        dir = shop.Folder().string();
        ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);
        ASSERT_EQ(Run({"upgrade"}).status, cli::kOk);
    }
    // Run puts --dir before the arguments and runs the command line inside this process.
    Result Run(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), {"--dir", dir});
        return RunCli(args, input);
    }
    // Exec opens a connection of its own for each statement, straight to the shop file and not
    // through the program.
    void Exec(const std::string& sql) {
        db::Connection c;
        c.Open(shop.Settings());
        c.ExecuteUnparsed(sql);
    }
    testsupport::TestDatabase shop;
    std::string dir;
};

TEST_F(CliConfigured, PortsOutOfRangeAndTheEcfMachineOutsideWebServiceAreRefused) {
    // mail is a complete valid set of settings, so the cases differ only in the port and, when
    // addresses is false, an emptied recipient.
    const std::vector<std::string> mail = {"MskIntervalo=01:00", "CodFilial=1", "WsdlServ=http://x", "chkAutenticado=N",
                                           "edtDestinatario=a@loja.com.br", "edtRemetente=b@loja.com.br",
                                           "edtSMTP=smtp.loja.com.br"};
    struct Case { std::string port; bool addresses; bool accepted; };
    // With recipients given, ports outside 1 to 65535 are refused and "00000" counts as zero; with
    // no recipient a port of 0 or empty passes, but 70000 is still refused.
    const Case cases[] = {
        {"0", true, false}, {"70000", true, false}, {"65536", true, false}, {"00000", true, false},
        {"70000", false, false}, {"65535", true, true}, {"1", true, true}, {"0", false, true}, {"", false, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"config", "set"};
        args.insert(args.end(), mail.begin(), mail.end());
        if (!c.addresses) args.push_back("edtDestinatario=");
        args.push_back("edtPortaEmail=" + c.port);
        const auto r = Run(args);
        EXPECT_EQ(r.status, c.accepted ? cli::kOk : cli::kFailed) << c.port << ": " << r.err;
        if (!c.accepted) {
            EXPECT_NE(r.err.find("Porta para envio de e-mail é inválida. Informe um número de 1 a 65535."),
                      std::string::npos) << r.err;
        }
    }
    // base has no mail settings; the machine number is refused while web service integration is
    // off in PARAWEB.
    const std::string base[] = {"config", "set", "MskIntervalo=01:00", "CodFilial=1", "WsdlServ=http://x",
                                "chkAutenticado=N"};
    std::vector<std::string> args(std::begin(base), std::end(base));
    args.push_back("cbbNumeroMaquina=001");
    auto r = Run(args);
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_NE(r.err.find("só se aplica no modo web service"), std::string::npos) << r.err;

    // Once UTILIZAINTEGWEBSERVICE is 'S', the same arguments are accepted and config show lists
    // the value.
    Exec("UPDATE PARAWEB SET UTILIZAINTEGWEBSERVICE = 'S'");
    r = Run(args);
    EXPECT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_NE(Run({"config", "show"}).out.find("cbbNumeroMaquina\t001\n"), std::string::npos);
}

TEST_F(CliConfigured, WriteErrorsOnStandardOutputFail) {
    // One row in MVINTEGGERAL that has not been exported, so log with the nao-exportados filter
    // has something to write.
    Exec("INSERT INTO MVINTEGGERAL (ORDEM, ACAO, TABELA, CHAVE0) VALUES (1, 'I', 'CLIENTES', 15)");
    auto r = RunProgram({"--dir", dir, "log", "--filter", "nao-exportados"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.out.find("CLIENTES"), std::string::npos);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--dir", dir, "log", "--filter", "nao-exportados"}, {"--dir", dir, "caminho", "show"},
          {"--help"}}) {
        // The third argument sends standard output to /dev/full, where every write fails for lack
        // of space, so each command must exit 1 with that reason.
        r = RunProgram(args, {}, "/dev/full");
        EXPECT_EQ(r.status, 1) << args.back();
        EXPECT_NE(r.err.find("Não foi possível gravar a saída do comando: não há espaço livre no dispositivo."),
                  std::string::npos) << r.err;
    }
    // A reader that stopped early is not a failure.
    {
        // A pipe whose read end is closed at once: writes to p[1] fail because no reader is left.
        int p[2];
        ASSERT_EQ(::pipe(p), 0);
        ::close(p[0]);
        // SIGPIPE is ignored so that the failed write returns an error instead of killing the test
        // process; the previous handler is put back afterwards.
        const auto previous = std::signal(SIGPIPE, SIG_IGN);
        std::ostringstream quiet;
        std::istringstream none;
        int status = -1;
        {
            // The inner block destroys the FileOutput before the handler is restored and the
            // descriptor closed, so any last write still happens while SIGPIPE is ignored.
            cli::FileOutput buffer(p[1]);
            std::ostream out(&buffer);
            status = cli::Run({"--help"}, none, out, quiet);
        }
        std::signal(SIGPIPE, previous);
        ::close(p[1]);
        // A reader that has gone away counts as success, with nothing on the error stream.
        EXPECT_EQ(status, cli::kOk);
        EXPECT_EQ(quiet.str(), "");
    }
    // In the process too: a stream whose writes fail.
    std::ostringstream err;
    // An ostream with no buffer fails every write by setting badbit, and Run must report that as a
    // failure.
    std::ostream broken(nullptr);
    std::istringstream in;
    EXPECT_EQ(cli::Run({"--dir", dir, "caminho", "show"}, in, broken, err), cli::kFailed);
    EXPECT_NE(err.str().find("Não foi possível gravar a saída do comando."), std::string::npos) << err.str();
}

TEST_F(CliConfigured, AnInterruptedUpgradeAsksForTheUpgrade) {
    // Dropping a column that upgrade adds leaves the database as an interrupted upgrade would.
    Exec("ALTER TABLE PARAOFFLINE DROP INTEGESTOQUEFILIALLOCAL");
    for (const char* command : {"config show", "test-mail"}) {
        // Each command must name the missing column and the upgrade command instead of passing on
        // the engine's "Column unknown" text.
        const auto r = std::string(command) == "test-mail" ? Run({"test-mail"}) : Run({"config", "show"});
        EXPECT_EQ(r.status, cli::kFailed) << command;
        EXPECT_NE(r.err.find("falta a coluna INTEGESTOQUEFILIALLOCAL da tabela PARAOFFLINE"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("quorvel-integ-cli upgrade"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Column unknown"), std::string::npos) << r.err;
    }
    // Running upgrade again puts the column back and config show works once more.
    ASSERT_EQ(Run({"upgrade"}).status, cli::kOk);
    EXPECT_EQ(Run({"config", "show"}).status, cli::kOk);
}

TEST(CliShopData, BrokenCaminhoIniSaysWhatIsWrong) {
    struct Case { const char* name; std::string content; };
    // Each case is a caminho.ini that gives no database path: empty, binary junk (the explicit
    // length of 22 keeps the NUL and the byte after it), a wrong section, or the right section
    // without CAMINHO.
    const Case cases[] = {
        {"vazio", ""},
        {"lixo", std::string("\x01\x02\xff lixo sem sentido\0\x7f", 22)},
        {"sem seção", "[OUTRA]\r\nCAMINHO=/dados/loja.fdb\r\n"},
        {"sem CAMINHO", "[DATABASEESTOQUE]\r\nUSUARIO=x\r\n"},
    };
    for (const auto& c : cases) {
        testsupport::TempFolder folder;
        // Written in binary mode so the bytes, CRLF and NUL included, are stored unchanged.
        std::ofstream(folder.Path() / "caminho.ini", std::ios::binary) << c.content;
        const auto r = RunCli({"--dir", folder.Path().string(), "tables"});
        EXPECT_EQ(r.status, cli::kFailed) << c.name;
        EXPECT_NE(r.err.find("não informa o caminho do banco de dados"), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.err.find("I/O error"), std::string::npos) << r.err;
    }

    testsupport::TempFolder folder;
    const std::string dir = folder.Path().string();
    // A folder named Caminho.ini stands where the file would be; each command must say it is a
    // folder and not report the file as missing.
    fs::create_directory(folder.Path() / "Caminho.ini");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--dir", dir, "tables"}, {"--dir", dir, "caminho", "show"},
          {"--dir", dir, "caminho", "set", "--database", "/d/l.fdb", "--user", "SYSDBA"}}) {
        const auto r = RunCli(args);
        // args[2] is the command name, which tells the cases apart when one fails.
        EXPECT_EQ(r.status, cli::kFailed) << args[2];
        EXPECT_NE(r.err.find("é uma pasta, não um arquivo"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("não encontrado"), std::string::npos) << r.err;
    }
}

}  // namespace
