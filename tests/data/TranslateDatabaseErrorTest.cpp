/*
 * Checks TranslateDatabaseError, which turns engine messages into Portuguese text for the user by
 * matching known fragments. Messages that match no fragment, including the empty one, come back
 * unchanged. The first test feeds message strings straight in; the second gets DbError objects
 * from a real engine on a fresh database and from a connection attempt to a port nothing listens
 * on. The constants hold the translations the tests compare against.
 */
#include "data/TranslateDatabaseError.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

const std::string kDuplicate =
    "O registro não pode ser gravado, os dados informados estão duplicados.\rFavor acionar o "
    "suporte técnico.";
const std::string kStructure =
    "O Banco de Dados está com a estrutura incorreta, não sendo possível gravar a informação. "
    "Acione o suporte para validar a causa e realizar a possível correção";
const std::string kNetwork =
    "Banco de dados inacessível.\rCaso este alerta esteja ocorrendo apenas neste computador, "
    "recomendo verificar a sua conexão e\\ou cabo de rede. Se está ocorrendo em todos os "
    "computadores da empresa, a orientação é verificar a conexão de rede interna da sua empresa, "
    "se necessário acione o técnico responsável pela sua Infra-estrutura.";

// Builds the invalid-value translation around the column name, including its trailing space.
std::string Invalid(const std::string& column) {
    return "O registro não pode ser gravado, o campo '" + column +
           "' possui um valor inválido. Localize o campo e destaque um valor correto. ";
}

TEST(TranslateDatabaseError, FragmentsInOrder) {
    struct Case { std::string message, expected; };
    // The second case contains both "Table unknown" and "Column unknown" yet yields the structure
    // text, so the table fragment is tried before the column one. A validation error translates
    // only when the value is "*** null ***"; with "7" the message passes through untouched.
    const Case cases[] = {
        {"lock conflict on no wait transaction",
         "Interrompa o processo que está executando, está sendo executada uma ação no mesmo "
         "registro e isto está causando impacto para gravar os dados. Certifique-se de que não há "
         "outro usuário realizando o mesmo processo antes de efetuar uma nova tentativa."},
        {"Table unknown X\nColumn unknown Y", kStructure},  // the earlier row wins
        {"validation error for column CODIGO, value \"*** null ***\"", Invalid("CODIGO")},
        {"validation error for column CODIGO, value \"7\"", "validation error for column CODIGO, value \"7\""},
        {"violation of FOREIGN KEY constraint \"FK_A\" on table \"A\"", kStructure},
        {"Unable to complete network request to host \"x\".", kNetwork},
        {"Column unknown\n-X", "Campo não existe. Verificar integridade dos metadados no painel cliente."},
        {"I/O error for file \"/x.fdb\"",
         "O arquivo Banco de Dados está inacessível no momento.\rCertifique-se de que o seu "
         "servidor esteja ligado, caso persista acione o suporte para validar a causa e realizar a "
         "correção"},
        {"database file appears corrupt ()",
         "O arquivo Banco de Dados está inacessível no momento.\rAcione o suporte para validar a "
         "causa e realizar a possível correção."},
        {"nada a ver", "nada a ver"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TranslateDatabaseError(c.message), c.expected) << c.message;
}

// The engine's own messages, produced through the access layer.
TEST(TranslateDatabaseError, RealEngineMessages) {
    testsupport::TestDatabase shop;
    db::Connection c;
    c.Open(shop.Settings());
    c.ExecuteUnparsed("CREATE TABLE TT (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(5))");
    c.ExecuteUnparsed("INSERT INTO TT VALUES (1, 'a')");

    // The lambda returns the translation of the error, or a marker when the statement unexpectedly
    // succeeds.
    auto translated = [&](const std::string& sql) {
        try {
            c.ExecuteUnparsed(sql);
        } catch (const db::DbError& e) {
            return TranslateDatabaseError(e);
        }
        return std::string("(no error)");
    };
    // Inserting key 1 a second time breaks the primary key and maps to the duplicate text.
    EXPECT_EQ(translated("INSERT INTO TT VALUES (1, 'b')"), kDuplicate);
    // Leaving out CODIGO, which is NOT NULL, gives a null validation error naming CODIGO.
    EXPECT_EQ(translated("INSERT INTO TT (NOME) VALUES ('b')"), Invalid("CODIGO"));
    EXPECT_EQ(translated("SELECT * FROM NAO_EXISTE"), kStructure);
    // 'abcdefgh' is eight characters for a VARCHAR(5), so only the start of the translation is
    // checked.
    EXPECT_EQ(translated("INSERT INTO TT VALUES (2, 'abcdefgh')").rfind("A informação preenchida", 0), 0u);

    // A server nobody listens on.
    db::Connection away;
    db::ConnectionSettings s = shop.Settings();
    // The host/port:path form points at port 1 on the local host, where no server listens, so the
    // open fails with a network error.
    s.database = "127.0.0.1/1:" + shop.File().string();
    try {
        away.Open(s);
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_EQ(TranslateDatabaseError(e), kNetwork) << e.what();
    }
}

}  // namespace
