/*
 * Runs the command-line program's reception notes and XML mailing commands against a test database
 * and a local reception server, then checks exit status, standard output and standard error. SetUp
 * points RecepcaoNF.ini at that server and loads twelve NFC-e notes, so each test starts from the
 * same service. The mailing tests must call PrepararEnvio first, since it adds the columns and
 * settings those commands read. Status 0 is a done run, 1 a refused or failed run and 2 a bad
 * command line.
 */
#include "data/CaminhoIni.h"
#include "data/UConexao.h"
#include "db/Query.h"
#include "platform/Today.h"
#include "tests/cli/CliRun.h"
#include "tests/support/RecepcaoServer.h"
#include "tests/support/TestDatabase.h"
#include "tests/web/RestFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using clitest::RunCliIn;
using nlohmann::json;

class ReceptionCommands : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::PutRestLibrary(shop.Folder());
        server = testsupport::RecepcaoServer::Start();
        // The program finds the service through this file. Lines end in CR LF, and the URL is the
        // one of the server started just above, so this line must come after Start.
        std::ofstream(shop.Folder() / "RecepcaoNF.ini") << "[SERVICO]\r\nURL=" << server->Url() << "\r\n";
        json notas = json::array();
        // Notes 1 to 12 get keys chave1 to chave12. Only note 2 is cancelled, which the date-range
        // run below looks for.
        for (int i = 1; i <= 12; ++i)
            notas.push_back({{"tipoNFe", "65"}, {"numNF", std::to_string(i)}, {"serie", "1"},
                             {"chave", "chave" + std::to_string(i)}, {"cancelada", i == 2}, {"xml", "<x/>"}});
        server->Notas({{"NFC_E", notas}});
    }
    void TearDown() override {
        // Restores the real date and resets the connection singleton, so no setting reaches the
        // next test.
        platform::SetToday(std::nullopt);
        TConexao::getInstancia().ResetForTests();
    }
    // The mailing's columns and settings: one NFS-e kind, one recipient, last run in January.
    void PrepararEnvio() {
        // ASSERT_TRUE here returns only from PrepararEnvio, so a failed save lets the calling test
        // go on and fail on its own checks.
        ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);
        db::Connection c;
        c.Open(shop.Settings());
        // The ALTERs come first because the UPDATEs set the columns they add. The settings keep
        // only the NFS-e kind, branch 01, a one-day interval and MESTRE as the user allowed to
        // start a mailing, with a last run on 15/01/2026.
        for (const char* sql :
             {"ALTER TABLE FILIAIS ADD ENVXML_DATA_ULT_DISPARO DATA, ADD ENVXML_USUARIO_DISPARO VARCHAR20, "
              "ADD ENVXML_EMPROCESSAMENTO VARCHAR1",
              "ALTER TABLE CADUSUA ADD DISPARAENVIOXML INTEIRO",
              "UPDATE PARANF SET ENVXML_ATIVO = 1, ENVXML_CODEMPRESAS = '01', ENVXML_TIPOENVIO = 0, "
              "ENVXML_INTERVALODIAS = 1, ENVXML_TPNFE = 0, ENVXML_TPNFCE = 0, ENVXML_TPNFSE = 1, "
              "ENVXML_EMAILDESTINATARIOS = 'contador@exemplo.com.br'",
              "UPDATE CADUSUA SET DISPARAENVIOXML = 1 WHERE USUARIO = 'MESTRE'",
              "UPDATE FILIAIS SET ENVXML_DATA_ULT_DISPARO = '2026-01-15' WHERE CODEMPRESA = '01'"})
            c.ExecuteUnparsed(sql);
    }
    testsupport::TestDatabase shop;
    std::unique_ptr<testsupport::RecepcaoServer> server;
};

TEST_F(ReceptionCommands, NotesPrintsOnePage) {
    // With twelve notes and a page size of 10 (size=10 in the query below), page 1 holds notes 11
    // and 12, so pages count from 0.
    const auto r = RunCliIn(shop.Folder(), {"reception", "notes", "--cnpj", "12345678000195", "--environment",
                                            "PRODUCAO", "--kind", "NFC_E", "--page", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "NOTA\t65\t11\t1\tchave11\tfalse\nNOTA\t65\t12\t1\tchave12\tfalse\nTOTAL\t12\t2\n");
    // Dates are typed as dd/mm/yyyy. The query checked below shows them sent as yyyy-mm-dd, page 0
    // when --page is absent, and cnpj and environment passed on as typed.
    const auto p0 = RunCliIn(shop.Folder(), {"reception", "notes", "--cnpj", "1", "--environment", "P", "--kind",
                                             "NFC_E", "--from", "01/01/2026", "--to", "31/01/2026"});
    EXPECT_EQ(p0.status, 0) << p0.err;
    EXPECT_NE(p0.out.find("NOTA\t65\t2\t1\tchave2\ttrue\n"), std::string::npos);
    EXPECT_EQ(server->Queries().back(),
              "cnpj=1&tipoAmbiente=P&tipoNFe=NFC_E&dataEmissaoInicial=2026-01-01&dataEmissaoFinal=2026-01-31&"
              "page=0&size=10&sort=numNF");
}

TEST_F(ReceptionCommands, NotesRefusesBadUseAndReportsServiceErrors) {
    // Each case must be refused as bad use: --from without --to, a negative page, and a page that
    // is not a number.
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"--from", "01/01/2026"}, {"--page", "-1"}, {"--page", "x"}}) {
        std::vector<std::string> args{"reception", "notes", "--cnpj", "1", "--environment", "P", "--kind", "NF_E"};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_EQ(RunCliIn(shop.Folder(), args).status, 2) << extra[0];
    }
    // The next request is answered with HTTP 503 and a JSON mensagem. The program must print
    // nothing on standard output, exit 1 and show that message with the code.
    server->Script(503, "application/json", R"({"mensagem":"Serviço em manutenção"})");
    const auto r = RunCliIn(shop.Folder(),
                            {"reception", "notes", "--cnpj", "1", "--environment", "P", "--kind", "NF_E"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Erro ao obter os dados da nota:\nServiço em manutenção (HTTP 503)\n"), std::string::npos)
        << r.err;
}

TEST_F(ReceptionCommands, NotesValuesNeverForgeALine) {
    // The length 19 keeps the NUL inside numNF, where a plain literal would cut it. The value
    // holds a tab, a newline and a tail shaped like a TOTAL line; the series holds a backslash and
    // the key an escape byte.
    server->Notas({{"NF_E", json::array({{{"tipoNFe", "55"}, {"numNF", std::string("7\tx\nTOTAL\t99\t99\0fim", 19)},
                                         {"serie", "1\\2"}, {"chave", "\x1B[2J"}, {"cancelada", false}}})}});
    const auto r = RunCliIn(shop.Folder(),
                            {"reception", "notes", "--cnpj", "1", "--environment", "P", "--kind", "NF_E"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Each such byte is written as an escape: tab as \t, newline as \n, NUL as \x00 and escape as
    // \x1B, with the backslash doubled. The output so keeps one note per line and a single TOTAL
    // line.
    EXPECT_EQ(r.out, "NOTA\t55\t7\\tx\\nTOTAL\\t99\\t99\\x00fim\t1\\\\2\t\\x1B[2J\tfalse\nTOTAL\t1\t1\n");
}

TEST_F(ReceptionCommands, XmlMailRunsOnceAndPrintsTheLog) {
    PrepararEnvio();
    // No NFS-e in the period: nothing to mail, and the run is recorded. The user as typed at a
    // login field: upper-cased.
    const auto r = RunCliIn(shop.Folder(), {"xml-mail", "--branch", "01", "--user", "mestre", "--today", "10/02/2026"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Período Calculado:01/01/2026 - 31/01/2026\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Nenhuma nota no período para NFS_E.\n"), std::string::npos) << r.err;
    // Recorded: the same day is not due any more, and it says so.
    const auto again = RunCliIn(shop.Folder(), {"xml-mail", "--branch", "01", "--user", "MESTRE", "--today", "10/02/2026"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("Período Calculado: - \n"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("Envio dos XMLs não iniciado: nenhum período a enviar hoje para a filial 01 (último "
                             "envio: 10/02/2026).\n"),
              std::string::npos)
        << again.err;
    EXPECT_EQ(RunCliIn(shop.Folder(), {"xml-mail", "--branch", "01", "--user", "MESTRE", "--today", "31/02/2026"}).status, 2);
    const auto noBranch = RunCliIn(shop.Folder(), {"xml-mail", "--branch", "07", "--user", "MESTRE"});
    EXPECT_EQ(noBranch.status, 1);
    EXPECT_NE(noBranch.err.find("A filial 07 não foi encontrada na tabela FILIAIS."), std::string::npos) << noBranch.err;
}

// Another program's mark: refused with the way out; --liberar clears it only when confirmed.
TEST_F(ReceptionCommands, XmlMailReleasesAMarkOnlyWhenConfirmed) {
    PrepararEnvio();
    // Reads the flag through a new connection on each call, after the program's run has ended.
    const auto flag = [this] {
        db::Connection c;
        c.Open(shop.Settings());
        db::Query q(c);
        q.SetSql("SELECT ENVXML_EMPROCESSAMENTO FROM FILIAIS WHERE CODEMPRESA = '01'");
        q.Open();
        return q.FieldAt(0).AsString();
    };
    {
        db::Connection c;
        c.Open(shop.Settings());
        c.ExecuteUnparsed("UPDATE FILIAIS SET ENVXML_EMPROCESSAMENTO = 'S' WHERE CODEMPRESA = '01'");
    }
    const std::vector<std::string> mail = {"xml-mail", "--branch", "01", "--user", "MESTRE", "--today", "10/02/2026"};
    // While the flag is set, the mailing is refused with status 1, and the message gives the
    // command that releases it.
    auto r = RunCliIn(shop.Folder(), mail);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("por outro programa do sistema"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("quorvel-integ-cli xml-mail --branch 01 --liberar"), std::string::npos) << r.err;

    const std::vector<std::string> release = {"xml-mail", "--branch", "01", "--liberar"};
    r = RunCliIn(shop.Folder(), release);  // no terminal to ask on
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("repita o comando com --confirmar"), std::string::npos) << r.err;
    EXPECT_EQ(flag(), "S");
    // --liberar with --user, and --confirmar without --liberar, are both bad use.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"xml-mail", "--branch", "01", "--liberar",
                                                                          "--user", "MESTRE"},
                                                {"xml-mail", "--branch", "01", "--user", "MESTRE", "--confirmar"}})
        EXPECT_EQ(RunCliIn(shop.Folder(), bad).status, 2);

    auto confirmed = release;
    confirmed.push_back("--confirmar");
    r = RunCliIn(shop.Folder(), confirmed);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Filial 01 liberada por comando"), std::string::npos) << r.err;
    // A confirmed release writes N. A second release finds nothing to clear yet still exits 0, and
    // the mailing then runs again.
    EXPECT_EQ(flag(), "N");
    r = RunCliIn(shop.Folder(), confirmed);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("nada a liberar"), std::string::npos) << r.err;
    EXPECT_EQ(RunCliIn(shop.Folder(), mail).status, 0);
}

}  // namespace
