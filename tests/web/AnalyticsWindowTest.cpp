// Windows shown after a login each post one usage event with their caption.
#include "data/CaminhoIni.h"
#include "data/Globals.h"
#include "data/UConexao.h"
#include "data/funcoes.h"
#include "integration/Configuracao.h"
#include "integration/ConsExports.h"
#include "login/USessao.h"
#include "tests/app/WindowTestUtil.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/HttpServer.h"
#include "tests/support/TestDatabase.h"
#include "tests/web/RestFixture.h"
#include "web/ThreadDataAnalyticsRest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QPointer>

using namespace std::chrono_literals;

namespace {

TEST(AnalyticsWindows, ConfiguracaoAndConsultaPostTheirCaptions) {
    testsupport::TestDatabase shop;
    testsupport::DialogRecorder dialogs;
    testsupport::PutRestLibrary(shop.Folder());
    ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);
    TConexao::getInstancia().ResetForTests();
    db::Connection c;
    c.Open(shop.Settings());
    SetMainConnection(&c);
    auto server = testsupport::HttpServer::Start();
    gVersao = "v.29.05vi0";
    TSessao::ResetForTests();
    TThreadDataAnalyticsRest::DefinirServico(server->Url(), "tok");

    // Before the login: nothing.
    QPointer<TFConsExports> before = new TFConsExports(c);
    ASSERT_NO_FATAL_FAILURE(apptest::ShowActive(*before));
    delete before.data();
    EXPECT_TRUE(TThreadDataAnalyticsRest::AguardarTermino(5s));
    EXPECT_TRUE(server->Requests().empty());

    TSessao::getInstancia().setFilialLogada("01");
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

    QPointer<TFConsExports> cons = new TFConsExports(c);
    ASSERT_NO_FATAL_FAILURE(apptest::ShowActive(*cons));
    delete cons.data();
    EXPECT_TRUE(TThreadDataAnalyticsRest::AguardarTermino(5s));
    sent = server->Requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(sent[1].body).at("rotina"), "Consulta ");

    TThreadDataAnalyticsRest::DefinirServico("", "");
    TSessao::ResetForTests();
    SetMainConnection(nullptr);
    c.Close();
    TConexao::getInstancia().ResetForTests();
}

}  // namespace
