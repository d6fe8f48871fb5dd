// Windows shown after a login each post one usage event with their caption.
#include "data/CaminhoIni.h"
#include "data/Globals.h"
#include "data/UConexao.h"
#include "data/funcoes.h"
#include "integration/Configuracao.h"
#include "integration/ConsExports.h"
#include "login/EngineCheck.h"
#include "login-ui/SenhaIni.h"
#include "login/USessao.h"
#include "tests/app/WindowTestUtil.h"
#include "util/Modal.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/HttpServer.h"
#include "tests/support/TestDatabase.h"
#include "tests/web/RestFixture.h"
#include "web/ThreadDataAnalyticsRest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>

using namespace std::chrono_literals;

namespace {

// A shop database as the main connection and an HTTP server for the events.
class AnalyticsWindows : public ::testing::Test {
protected:
    // The ini is saved with the copy's file before the connection opens. The singleton is reset so
    // it picks up this copy.
    void SetUp() override {
        ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);
        TConexao::getInstancia().ResetForTests();
        c.Open(shop.Settings());
        SetMainConnection(&c);
        server = testsupport::HttpServer::Start();
        gVersao = "v.29.05vi0";
        TSessao::ResetForTests();
        // The notices a login shows are closed at once.
        util::SetModalHook([](QDialog& d) { d.close(); });
    }
    // Undone in reverse order. The main connection is unset before c closes, so nothing uses a
    // closed connection.
    void TearDown() override {
        util::SetModalHook({});
        TThreadDataAnalyticsRest::DefinirServico("", "");
        TSessao::ResetForTests();
        SetMainConnection(nullptr);
        c.Close();
        TConexao::getInstancia().ResetForTests();
    }

    // Declared first so its folder and database exist before the other members.
    testsupport::TestDatabase shop;
    // Records the dialogs shown; the real-login test reads the error dialogs from it.
    testsupport::DialogRecorder dialogs;
    db::Connection c;
    std::unique_ptr<testsupport::HttpServer> server;
};

TEST_F(AnalyticsWindows, ConfiguracaoAndConsultaPostTheirCaptions) {
    testsupport::PutRestLibrary(shop.Folder());
    TThreadDataAnalyticsRest::DefinirServico(server->Url(), "tok");

    // Before the login: nothing.
    QPointer<TFConsExports> before = new TFConsExports(c);
    ASSERT_NO_FATAL_FAILURE(apptest::ShowActive(*before));
    delete before.data();
    // Wait before checking, so a post started by showing the window would already be recorded.
    EXPECT_TRUE(TThreadDataAnalyticsRest::AguardarTermino(5s));
    EXPECT_TRUE(server->Requests().empty());

    TSessao::getInstancia().setFilialLogada("01");
    // Create can return null, hence the assert.
    QPointer<TfConfiguracao> conf = TfConfiguracao::Create(c);
    ASSERT_TRUE(conf);
    ASSERT_NO_FATAL_FAILURE(apptest::ShowActive(*conf));
    EXPECT_TRUE(TThreadDataAnalyticsRest::AguardarTermino(5s));
    auto sent = server->Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/rotina");
    EXPECT_EQ(sent[0].Header("Authorization"), "Bearer tok");
    auto body = nlohmann::json::parse(sent[0].body);
    EXPECT_EQ(body.at("rotina"), "Configuração ");
    EXPECT_EQ(body.at("cnpj"), "12.345.678/0001-95");
    EXPECT_EQ(body.at("versao"), "v.29.05vi0");
    delete conf.data();

    // The second window's caption, "Consulta " with its trailing space, becomes the second event's
    // rotina.
    QPointer<TFConsExports> cons = new TFConsExports(c);
    ASSERT_NO_FATAL_FAILURE(apptest::ShowActive(*cons));
    delete cons.data();
    EXPECT_TRUE(TThreadDataAnalyticsRest::AguardarTermino(5s));
    sent = server->Requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(sent[1].body).at("rotina"), "Consulta ");
}

// The real login: OPERADOR's OK starts the analytics service from the general parameters, and a
// fiscal refresh that fails is shown while the login stands.
TEST_F(AnalyticsWindows, ARealLoginStartsTheServiceAndAFailedFiscalRefreshLeavesItStanding) {
    gSistema = "INT";
    gUsuario.clear();
    SetVersaoFirebirdLocalForTests("3.0.11.33637");
    int ends = 0;
    // Counts requests to end the program. The login must make none.
    TTelaSenha::SetEncerraSistemaHook([&ends] { ++ends; });
    // The service address and token are stored in the general parameters, inserted or replaced by
    // ID_DESCRICAO. The login below reads them from there.
    for (const auto& [id, value] : {std::pair<std::string, std::string>{"ZELHUBAPIDATAANALYTICS_URL", server->Url()},
                                    {"ZELHUBAPIDATAANALYTICS_TOKEN", "tok"}})
        c.ExecuteUnparsed("UPDATE OR INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('" + id +
                          "', 'S', '" + value + "') MATCHING (ID_DESCRICAO)");
    // The branch's schemas are due, their folder exists, and the version table is gone.
    std::filesystem::create_directory(shop.Folder() / "xsd");
    // A NULL ATUALIZOUXSD marks the schemas as due for refresh.
    c.ExecuteUnparsed("UPDATE PARANFE SET DIRETORIOXSD = '" + (shop.Folder() / "xsd").string() +
                      "', ATUALIZOUXSD = NULL WHERE CODEMPRESA = '01'");
    // With the version table gone, the refresh is expected to fail with the update message checked
    // below.
    c.ExecuteUnparsed("DROP TABLE VERSAOEXEZEL");

    {
        // Scoped so the login window is destroyed before the checks that follow.
        TTelaSenha login(c, TTelaSenha::MainWindow{nullptr, nullptr, {}, {}});
        ASSERT_NO_FATAL_FAILURE(apptest::ShowActive(login));
        // Gives any post from the login window time to arrive before checking that none did.
        QTest::qWait(250);
        EXPECT_TRUE(server->Requests().empty());  // the login window itself posts nothing
        auto* usuario = apptest::Child<QLineEdit>(login, "Usuario");
        usuario->setFocus();
        QTest::keyClicks(usuario, "OPERADOR");
        QTest::keyClick(usuario, Qt::Key_Return);
        auto* senha = apptest::Child<QLineEdit>(login, "Senha");
        senha->setFocus();
        QTest::keyClicks(senha, "1234");
        QTest::mouseClick(apptest::Child<QPushButton>(login, "BtOk"), Qt::LeftButton);
        EXPECT_EQ(login.result(), QDialog::Accepted);
    }
    EXPECT_EQ(ends, 0);
    std::vector<std::string> errors;
    for (const auto& d : dialogs.Dialogs())
        if (d.kind == DialogKind::Error) errors.push_back(d.text);
    // Exactly one error dialog: the failed fiscal refresh, while the login still stands.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("Efetue a atualização da base de dados."), std::string::npos) << errors.front();
    db::Query flag(c);
    flag.SetSql("SELECT ATUALIZOUXSD FROM PARANFE WHERE CODEMPRESA = '01'");
    flag.Open();
    // The failed refresh does not mark the schemas as done.
    EXPECT_TRUE(flag.FieldAt(0).IsNull());  // still due
    flag.Close();

    // After the login, the service set from PARADIV posts the window's caption with that token.
    QPointer<TfConfiguracao> conf = TfConfiguracao::Create(c);
    ASSERT_TRUE(conf);
    ASSERT_NO_FATAL_FAILURE(apptest::ShowActive(*conf));
    EXPECT_TRUE(TThreadDataAnalyticsRest::AguardarTermino(5s));
    const auto sent = server->Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/rotina");
    EXPECT_EQ(sent[0].Header("Authorization"), "Bearer tok");
    EXPECT_EQ(nlohmann::json::parse(sent[0].body).at("rotina"), "Configuração ");
    delete conf.data();

    // Hooks and the forced version are reset so later tests see the defaults.
    TTelaSenha::SetEncerraSistemaHook({});
    SetVersaoFirebirdLocalForTests(std::nullopt);
}

}  // namespace
