/*
 * Checks that showing a routine after a login posts one JSON usage event to a local HTTP server.
 * SetUp uses the shared database, starts the server, fixes the version string, resets the session
 * and points the service at the server with a token. Sent and TearDown wait up to 5 s for posts
 * still running, so requests are read only after they finish. The tests cover the exact body, an
 * empty address, the formatting of the tax number and of quoted names, a start that never blocks,
 * and an exit while a post hangs.
 */
#include "data/AnalyticsHook.h"
#include "data/Globals.h"
#include "data/funcoes.h"
#include "login/USessao.h"
#include "tests/data/SharedDatabase.h"
#include "tests/support/HttpServer.h"
#include "tests/web/RestFixture.h"
#include "web/ThreadDataAnalyticsRest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>

using namespace std::chrono_literals;

namespace {

class Analytics : public testsupport::SharedDatabaseTest {
protected:
    void SetUp() override {
        SharedDatabaseTest::SetUp();
        testsupport::PutRestLibrary(shop.Folder());
        server = testsupport::HttpServer::Start();
        gVersao = "v.29.05vi0";
        TSessao::ResetForTests();
        TThreadDataAnalyticsRest::DefinirServico(server->Url(), "tok-123");
    }
    void TearDown() override {
        // Waits for posts before clearing the service, so no post is still running when the server
        // goes away.
        EXPECT_TRUE(TThreadDataAnalyticsRest::AguardarTermino(5s));
        TThreadDataAnalyticsRest::DefinirServico("", "");
        TSessao::ResetForTests();
        SharedDatabaseTest::TearDown();
    }
    std::vector<testsupport::HttpRequest> Sent() {
        // Without this wait, reports that are still sending would be missing from the list.
        EXPECT_TRUE(TThreadDataAnalyticsRest::AguardarTermino(5s));
        return server->Requests();
    }
    std::unique_ptr<testsupport::HttpServer> server;
};

TEST_F(Analytics, OneEventPerShowAfterTheLogin) {
    // No branch is logged in yet, so nothing is sent.
    StartAnalyticsReport("Login");  // no logged branch yet
    EXPECT_TRUE(Sent().empty());

    TSessao::getInstancia().setFilialLogada("01");
    StartAnalyticsReport("Configuração ");
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].path, "/rotina");
    EXPECT_EQ(sent[0].Header("Authorization"), "Bearer tok-123");
    EXPECT_EQ(sent[0].Header("Content-Type"), "application/json; charset=utf-8");
    // The exact text is compared, so line breaks (CRLF), the two-space indent and the key order
    // all count. The tax number and name come from branch 01 of the template.
    const std::string expected = "{\r\n"
                                 "  \"nomeUsuario\": \"" + LocalComputerName() + "\",\r\n"
                                 "  \"unit\": \"SEM_UNIT Linux\",\r\n"
                                 "  \"rotina\": \"Configuração \",\r\n"
                                 "  \"cnpj\": \"12.345.678/0001-95\",\r\n"
                                 "  \"nomeCnpj\": \"Loja Centro - São José\",\r\n"
                                 "  \"versao\": \"v.29.05vi0\"\r\n"
                                 "}";
    EXPECT_EQ(sent[0].body, expected);
}

TEST_F(Analytics, NoAddressNothingLeaves) {
    TSessao::getInstancia().setFilialLogada("01");
    // An empty address with a token set starts nothing, so nothing is running right away.
    TThreadDataAnalyticsRest::DefinirServico("", "tok");
    StartAnalyticsReport("Consulta");
    EXPECT_EQ(TThreadDataAnalyticsRest::EmAndamento(), 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Analytics, TaxNumberFormatsAndQuotedNames) {
    struct Case {
        const char* cgc;
        const char* nome;
        const char* cnpj;
    } cases[] = {{"123.456.789-09", "Loja \"Matriz\"", "123.456.789-09"},
                 {"12345678000195", "Barra \\ Ponto", "12.345.678/0001-95"},
                 {"", "Sem número", ""}};
    for (const auto& c : cases) {
        db::Query q(Shared());
        q.SetSql("UPDATE FILIAIS SET CGC = :CGC, NOMEEMPRESA = :NOME WHERE CODEMPRESA = '01'");
        q.ParamByName("CGC").SetString(c.cgc);
        q.ParamByName("NOME").SetString(c.nome);
        q.ExecSql();
        // The branch is logged after each update. MontarCorpo builds the body directly, with no
        // post.
        TSessao::getInstancia().setFilialLogada("01");
        const auto body = nlohmann::json::parse(TThreadDataAnalyticsRest::MontarCorpo("Menu"));
        EXPECT_EQ(body.at("cnpj"), c.cnpj);
        EXPECT_EQ(body.at("nomeCnpj"), c.nome);
        std::vector<std::string> keys;
        for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
        // The body always has six keys, even when the number is empty.
        EXPECT_EQ(keys.size(), 6u);
    }
}

TEST_F(Analytics, StartNeverWaits) {
    TSessao::getInstancia().setFilialLogada("01");
    // The server holds each answer for 2 s.
    server->Script({200, "application/json", "{}", 2.0});
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) StartAnalyticsReport("Janela " + std::to_string(i));
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(took, 1s);  // one report waiting on the server would take 2 s
    // Right after the loop, all three reports are still waiting on the server.
    EXPECT_EQ(TThreadDataAnalyticsRest::EmAndamento(), 3);
    EXPECT_EQ(Sent().size(), 3u);
}

// A program that ends while a report waits on a server that never answers ends at once.
void ExitWhileAPostHangs() {
    // A port that accepts nothing back, so the post waits.
    testsupport::SilentPort silent;
    TThreadDataAnalyticsRest::DefinirServico("http://127.0.0.1:" + std::to_string(silent.Port()), "");
    StartAnalyticsReport("Configuração ");
    std::exit(0);
}

TEST_F(Analytics, ExitDoesNotHangOnAHangingPost) {
    TSessao::getInstancia().setFilialLogada("01");
    // The threadsafe style runs the statement in a fresh run of the test binary, so the parent's
    // own threads do not leak into the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EXIT(ExitWhileAPostHangs(), ::testing::ExitedWithCode(0), "");
    // Ending within 3 s shows that exit did not wait for the hanging post.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
}

}  // namespace
