/*
 * Drives the config command in this process against a test shop database and checks both its
 * refusals and what it stores. Each run goes through RunCliIn in the database's folder, so every
 * command reads the ini file that SetUp wrote. Refused sets are tried first. The accepted set is
 * then read back two ways: through config show, parsed by Show, and directly from the PARAWEB,
 * PARAOFFLINE and IGFMAQUINA tables. A final partial set shows what unticking chkAutenticado does
 * to the saved e-mail credentials.
 */
#include "cli/Cli.h"
#include "tests/cli/CliRun.h"
#include "data/CaminhoIni.h"
#include "data/UCriptografiaUtil.h"
#include "db/Query.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace {

class CliConfig : public ::testing::Test {
protected:
    // The ini file must exist, with user SYSDBA and an empty password, before any command runs. A
    // failed write stops the test here.
    void SetUp() override { ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written); }
    clitest::Result Run(std::vector<std::string> args) { return clitest::RunCliIn(shop.Folder(), std::move(args)); }
    // Parses config show into a map from field name to value, splitting each line at its first
    // tab: "MskIntervalo\t01:30" gives key MskIntervalo and value 01:30. A line with no tab maps
    // to itself, because find returns npos and npos + 1 wraps to 0. A failed show is reported but
    // does not stop the test, and the map returns whatever was parsed.
    std::map<std::string, std::string> Show() {
        const auto r = Run({"config", "show"});
        EXPECT_EQ(r.status, cli::kOk) << r.err;
        std::map<std::string, std::string> out;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) out[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
        return out;
    }
    testsupport::TestDatabase shop;
};

TEST_F(CliConfig, SetThroughTheWindowsChecksAndShowReadsBack) {
    EXPECT_EQ(Run({"config", "show"}).status, cli::kFailed);  // before the first upgrade

    struct Case { std::vector<std::string> args; int status; const char* err; };
    const Case refused[] = {
        {{"config", "set", "MskIntervalo=00:00", "WsdlServ=http://x/wsdl/IServidorOffLine", "chkAutenticado=N"},
         cli::kFailed, "Minutos do intervalo de tempo deverá ser maior que zero."},
        {{"config", "set", "MskIntervalo=00:75", "WsdlServ=http://x", "chkAutenticado=N"}, cli::kFailed,
         "Minutos do intervalo de tempo deverá ser menor que 60."},
        {{"config", "set", "MskIntervalo=01:00", "chkAutenticado=N"}, cli::kFailed, "WSDL deverá ser preenchido."},
        {{"config", "set", "MskIntervalo=01:00", "WsdlServ=http://x", "CodFilial=9", "chkAutenticado=N"},
         cli::kFailed, "Filial Não Cadastrada !"},
        {{"config", "set", "MskIntervalo=01:00", "WsdlServ=http://x", "CodFilial=1"}, cli::kFailed,
         "Usuário para envio de e-mail não pode ficar em branco."},
        {{"config", "set", "edtPortaEmail=58a"}, cli::kFailed, "apenas números"},
        {{"config", "set", "Inexistente=1"}, cli::kUsage, "não tem o campo Inexistente"},
        {{"config", "set", "chkCriptoSSL=talvez"}, cli::kUsage, "use S ou N"},
    };
    // A rule violation ends with kFailed; malformed input (an unknown field, or a flag other than
    // S or N) ends with kUsage. Each case only needs its message to appear somewhere in standard
    // error.
    for (const auto& c : refused) {
        const auto r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.err << " / " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }

    // One set can name many fields at once. Quotes, accents, a semicolon-separated list and a
    // leading zero all go through as typed.
    const auto r = Run({"config", "set", "MskIntervalo=01:30", "CodFilial=1", "WsdlServ=http://x/wsdl/IServidorOffLine",
                        "edtDestinatario=joao.avila@loja.com.br; b@loja.com.br", "UsuarioProxy=d'Ávila ç", "edtRemetente=loja@loja.com.br",
                        "edtSMTP=smtp.loja.com.br", "edtPortaEmail=0587", "edtUsuarioEmail=conceição",
                        "edtSenhaEmail=s3nh@'ç", "IPProxy=10.0.0.1"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    // show does not simply echo the input: branch 1 reads back as 01, port 0587 as 587, and the
    // e-mail password is masked as ***. chkAutenticado was never given in the set, yet it reads S.
    auto shown = Show();
    EXPECT_EQ(shown["MskIntervalo"], "01:30");
    EXPECT_EQ(shown["CodFilial"], "01");
    EXPECT_EQ(shown["edtPortaEmail"], "587");
    EXPECT_EQ(shown["edtUsuarioEmail"], "conceição");
    EXPECT_EQ(shown["edtSenhaEmail"], "***");
    EXPECT_EQ(shown["edtDestinatario"], "joao.avila@loja.com.br; b@loja.com.br");
    EXPECT_EQ(shown["UsuarioProxy"], "d'Ávila ç");
    EXPECT_EQ(shown["chkAutenticado"], "S");

    db::Connection c;
    c.Open(shop.Settings());
    db::Query q(c);
    // Fields 0 to 5 follow the select list. Field 1 is selected but not checked.
    q.SetSql("SELECT W.SENHAEMAIL, W.CODEMPRESALOCAL, O.SERVICOSERV, O.PORTASERV, M.MAQUINA, M.MAQUINAECF "
             "FROM PARAWEB W CROSS JOIN PARAOFFLINE O CROSS JOIN IGFMAQUINA M");
    q.Open();
    EXPECT_EQ(DecipherText(q.FieldAt(0).AsString()), "s3nh@'ç");  // stored enciphered
    EXPECT_NE(q.FieldAt(0).AsString(), "s3nh@'ç");
    // The service and port names follow the last path segment of WsdlServ: IServidorOffLine gives
    // IServidorOffLineservice and IServidorOffLinePort.
    EXPECT_EQ(q.FieldAt(2).AsString(), "IServidorOffLineservice");
    EXPECT_EQ(q.FieldAt(3).AsString(), "IServidorOffLinePort");
    // MAQUINAECF holds 0000 although no field in the set names it.
    EXPECT_EQ(q.FieldAt(4).AsString(), "01");
    EXPECT_EQ(q.FieldAt(5).AsString(), "0000");
    q.Close();

    // Unticking Autenticado empties the saved user and password; an empty port is 0.
    ASSERT_EQ(Run({"config", "set", "chkAutenticado=N", "edtDestinatario=", "edtPortaEmail="}).status, cli::kOk);
    // The earlier refused cases failed for lacking fields such as WsdlServ. This set names only
    // three fields and passes, so the checks are met here by the values already stored.
    shown = Show();
    EXPECT_EQ(shown["edtUsuarioEmail"], "");
    EXPECT_EQ(shown["edtSenhaEmail"], "");
    EXPECT_EQ(shown["edtPortaEmail"], "0");
}

}  // namespace
