/*
 * Runs the web-facing commands of the command line inside the test process and checks their
 * output: rest requests against a local HTTP server, version register and show, file extraction,
 * fiscal-files and analytics. Each run is given a temporary folder or a shop database with
 * caminho.ini as its program folder through --dir, and returns its exit status with everything
 * written to standard output and error. Tests that reach the database reset the shared TConexao
 * connection before and after, so each one opens the database it just saved. Cached parameters are
 * dropped with TParametrosBO::DestroyInstancia when the database changes under them.
 */
#include "cli/Cli.h"
#include "data/CaminhoIni.h"
#include "data/ParametrosBO.h"
#include "data/UConexao.h"
#include "data/funcoes.h"
#include "web/InfoMaquina.h"
#include "tests/support/HttpServer.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TestDatabase.h"
#include "tests/web/RestFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// One run's exit status and all it wrote to each stream.
struct Result {
    int status;
    std::string out, err;
};

// --dir makes the given folder the run's program folder; this form of cli::Run takes no standard
// input.
Result RunCli(const std::filesystem::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), {"--dir", dir.string()});
    std::ostringstream out, err;
    const int status = cli::Run(args, out, err);
    return {status, out.str(), err.str()};
}

class CliRest : public ::testing::Test {
protected:
    // The REST library is put into the folder and a fresh HTTP server started for each test, so
    // the requests checked belong to that test alone.
    void SetUp() override {
        testsupport::PutRestLibrary(folder.Path());
        server = testsupport::HttpServer::Start();
    }
    testsupport::TempFolder folder;
    std::unique_ptr<testsupport::HttpServer> server;
};

TEST_F(CliRest, QueryAndJsonRequests) {
    // Script sets the reply the server gives to the next request.
    server->Script({200, "application/json", "{\"a\":1}", 0});
    auto r = RunCli(folder.Path(), {"rest", "--url", server->Url(), "--route", "/x", "--query", "k=v"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "200\t2\n{\"a\":1}\n");

    std::ofstream(folder.Path() / "corpo.json") << "{\"nome\":\"Zé\"}";
    ::setenv("QUORVEL_TEST_TOKEN", "abc", 1);
    server->Script({422, "text/plain", "inválido", 0});
    r = RunCli(folder.Path(), {"rest", "--url", server->Url(), "--json", (folder.Path() / "corpo.json").string(),
                               "--token-env", "QUORVEL_TEST_TOKEN"});
    // A 422 reply makes the run exit 1, but the status and body are still printed.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "422\t0\ninválido\n");
    // Requests lists what the server received in order: the first carried the query, the second
    // posted the JSON file to the root path with the environment token as a bearer header.
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].query, "k=v");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].path, "/");
    EXPECT_EQ(requests[1].body, "{\"nome\":\"Zé\"}");
    EXPECT_EQ(requests[1].Header("Authorization"), "Bearer abc");
}

TEST_F(CliRest, RefusalsAndUsage) {
    // ClosedPort is a port nothing listens on, so connecting fails: the run prints status 0 with
    // the message and exits 1.
    auto r = RunCli(folder.Path(), {"rest", "--url", "http://127.0.0.1:" + std::to_string(testsupport::SmtpServer::ClosedPort()),
                                    "--query", ""});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "0\t0\nNão foi possível conectar ao servidor.\n");
    // A blank URL is refused on the error stream before any request is made.
    r = RunCli(folder.Path(), {"rest", "--url", " ", "--query", "a"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "URL base da requisição não foi informada.\n");
    // Neither --query nor --json is a usage error with exit 2, and none of these runs reached the
    // server.
    EXPECT_EQ(RunCli(folder.Path(), {"rest", "--url", server->Url()}).status, 2);
    EXPECT_TRUE(server->Requests().empty());
}

// A fresh program folder: the command writes the REST library it needs (once per process, so
// in a process of its own).
void RestOnAFreshFolder() {
    // The library is written once per process, so this runs in a child of its own; the server is
    // reset before exit so it stops first.
    auto server = testsupport::HttpServer::Start();
    testsupport::TempFolder fresh;
    const auto r = RunCli(fresh.Path(), {"rest", "--url", server->Url(), "--query", "a=1"});
    CHECK(r.status == 0);
    CHECK(r.out == "200\t2\n{}\n");
    CHECK(std::filesystem::exists(fresh.Path() / "QuorvelREST.so"));
    server.reset();
    std::exit(0);
}

// InOwnProcess runs the function in a separate process.
TEST(CliRestLibrary, WrittenWhenMissing) { testsupport::InOwnProcess(RestOnAFreshFolder); }

TEST(CliVersion, RegisterThenShow) {
    testsupport::TestDatabase shop;
    ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);
    // ResetForTests drops the shared connection so the next command opens the database just saved.
    TConexao::getInstancia().ResetForTests();
    // register prints S when it records the version and N when that version is already recorded; a
    // new --version value is recorded again.
    EXPECT_EQ(RunCli(shop.Folder(), {"version", "register"}).out, "S\n");
    EXPECT_EQ(RunCli(shop.Folder(), {"version", "register"}).out, "N\n");
    EXPECT_EQ(RunCli(shop.Folder(), {"version", "register", "--version", "v.2"}).out, "S\n");
    const auto r = RunCli(shop.Folder(), {"version", "show"});
    EXPECT_EQ(r.status, 0) << r.err;
    const SimpleDate t = Today();
    char date[16];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", t.day, t.month, t.year);
    // show prints the disk serial, the computer name, INT, the recorded versions joined by a
    // comma, and today's date as dd/mm/yyyy.
    EXPECT_EQ(r.out, TInfoMaquina::get().SerialDisco() + "\t" + LocalComputerName() + "\tINT\tv.29.05vi0,v.2\t" +
                         date + "\n");
    TConexao::getInstancia().ResetForTests();
}

TEST(CliFiles, ExtractThenNothingAndNoFiscalFilesInTheProduct) {
    testsupport::TestDatabase shop;
    ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);
    TConexao::getInstancia().ResetForTests();
    const std::string dir = shop.Folder().string();
    auto r = RunCli(shop.Folder(), {"extract"});
    // extract prints each file with S when it wrote it; on the second run every file exists
    // already and gets N.
    EXPECT_EQ(r.out, dir + "/QuorvelREST.so\tS\n" + dir + "/Logos/097.bmp\tS\n" + dir + "/Logos/001.bmp\tS\n");
    r = RunCli(shop.Folder(), {"extract"});
    EXPECT_EQ(r.out, dir + "/QuorvelREST.so\tN\n" + dir + "/Logos/097.bmp\tN\n" + dir + "/Logos/001.bmp\tN\n");

    // This build carries no schema files: the refresh writes nothing and keeps the flags.
    std::filesystem::create_directory(shop.Folder() / "xsd");
    {
        db::Connection c;
        c.Open(shop.Settings());
        // Both fiscal parameter tables point at the empty xsd folder with their update flag off,
        // and --force asks for a refresh anyway.
        c.ExecuteUnparsed("UPDATE PARANFE SET DIRETORIOXSD = 'xsd', ATUALIZOUXSD = 'N'");
        c.ExecuteUnparsed("UPDATE PARANFCE SET DIRETORIOXSD = 'xsd', ATUALIZOUXSD = 0");
        c.Close();
    }
    r = RunCli(shop.Folder(), {"fiscal-files", "--branch", "01", "--force"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(std::filesystem::is_empty(shop.Folder() / "xsd"));
    // fiscal-files without --branch is a usage error, exit 2.
    EXPECT_EQ(RunCli(shop.Folder(), {"fiscal-files"}).status, 2);
    TConexao::getInstancia().ResetForTests();
}

TEST(CliAnalytics, PrintSendAndNoAddress) {
    testsupport::TestDatabase shop;
    testsupport::PutRestLibrary(shop.Folder());
    ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);
    TConexao::getInstancia().ResetForTests();
    auto server = testsupport::HttpServer::Start();

    auto r = RunCli(shop.Folder(), {"analytics", "--branch", "02", "--caption", "Consulta", "--print"});
    EXPECT_EQ(r.status, 0) << r.err;
    // --print writes the JSON payload, with CRLF line breaks, instead of sending it.
    EXPECT_NE(r.out.find("\"cnpj\": \"12.345.678/0002-76\",\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"versao\": \"v.29.05vi0\"\r\n}"), std::string::npos) << r.out;

    // PARADIV has no analytics URL yet, so sending fails before any request is made.
    r = RunCli(shop.Folder(), {"analytics", "--branch", "01", "--caption", "Consulta"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "URL base da requisição não foi informada.\n");
    EXPECT_TRUE(server->Requests().empty());

    // URL and token go into PARADIV; DestroyInstancia drops the cached parameters so the next run
    // reads them.
    TConexao::getInstancia().GetConnection().ExecuteUnparsed(
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('ZELHUBAPIDATAANALYTICS_URL', 'S', '" +
        server->Url() + "')");
    TConexao::getInstancia().GetConnection().ExecuteUnparsed(
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('ZELHUBAPIDATAANALYTICS_TOKEN', 'S', 'TK')");
    TParametrosBO::DestroyInstancia();
    server->Script({202, "", "", 0});
    r = RunCli(shop.Folder(), {"analytics", "--branch", "01", "--caption", "Consulta"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The run prints only the server's status and posts to /rotina with the token as a bearer
    // header.
    EXPECT_EQ(r.out, "202\n");
    const auto sent = server->Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/rotina");
    EXPECT_EQ(sent[0].Header("Authorization"), "Bearer TK");
    EXPECT_EQ(RunCli(shop.Folder(), {"analytics", "--branch", "01"}).status, 2);
    TParametrosBO::DestroyInstancia();
    TConexao::getInstancia().ResetForTests();
}

}  // namespace
