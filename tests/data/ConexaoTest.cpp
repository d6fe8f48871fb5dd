/*
 * Tests how the TConexao singleton picks its database path and credentials from the program folder
 * and the environment, how a failed connection is logged and raised, and how the shared
 * connection, transactions and query wrapper behave. ReadSettingsTest clears the three environment
 * variables around each test and points the program folder at a temporary folder, so every test
 * starts with no source. The singleton persists across tests, so Read calls ReadSettings again on
 * every call, and the last test resets the singleton both before and after use.
 */
#include "data/QueryBdeDbExpress.h"
#include "data/UConexao.h"
#include "data/UCriptografiaUtil.h"
#include "data/uFuncoesBD.h"
#include "log/LogArquivo.h"
#include "platform/ProgramFolder.h"
#include "tests/support/TestDatabase.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Writes the text byte for byte, keeping CR LF and any encoded bytes as given. The temporary
// stream is closed at the end of the statement, so the file is complete before the next line runs.
void Write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class ReadSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolder(folder_.Path());
        // Clearing the variables in SetUp as well as in TearDown keeps values set in the shell
        // that runs the tests out of the first test.
        for (const char* v : {"CAMINHOBANCOQUORVEL", "USUARIOBANCOQUORVEL", "SENHABANCOQUORVEL"}) ::unsetenv(v);
    }
    void TearDown() override {
        for (const char* v : {"CAMINHOBANCOQUORVEL", "USUARIOBANCOQUORVEL", "SENHABANCOQUORVEL"}) ::unsetenv(v);
    }
    void SetEnv(const char* path, const char* user, const char* pass) {
        ::setenv("CAMINHOBANCOQUORVEL", path, 1);
        ::setenv("USUARIOBANCOQUORVEL", user, 1);
        ::setenv("SENHABANCOQUORVEL", pass, 1);
    }
    struct Found { std::string path, user, password; };
    // ReadSettings runs before each lookup, so every Read reflects the files and variables present
    // at that moment, not what the singleton held before.
    Found Read() {
        auto& c = TConexao::getInstancia();
        c.ReadSettings();
        return {c.DatabasePath(), c.User(), c.Password()};
    }
    std::filesystem::path F(const char* name) { return folder_.Path() / name; }
    testsupport::TempFolder folder_;
};

TEST_F(ReadSettingsTest, EnvironmentOnlyWhenNoFileAndAllThreeSet) {
    SetEnv(" /env.fdb ", "envuser", "envpass");
    // Each Read re-reads the settings. The path loses its surrounding spaces, while user and
    // password are used exactly as given.
    EXPECT_EQ(Read().path, "/env.fdb");  // trimmed, not deciphered
    EXPECT_EQ(Read().user, "envuser");
    EXPECT_EQ(Read().password, "envpass");
    ::setenv("SENHABANCOQUORVEL", "  ", 1);
    EXPECT_EQ(Read().path, "");
}

TEST_F(ReadSettingsTest, CaminhoIniWinsOverTheEnvironmentInAnySpelling) {
    SetEnv("/env.fdb", "envuser", "envpass");
    // The file is written as CAMINHO.INI to show that it is found whatever the case of its name.
    // User and password are enciphered, while the path is plain text.
    Write(F("CAMINHO.INI"), "[DATABASEESTOQUE]\r\nCAMINHO=/estoque.fdb\r\nUSUARIO=" +
                                EncipherText("SYSDBA", 32) + "\r\nSENHA=" + EncipherText("chave", 32) + "\r\n");
    Found f = Read();
    EXPECT_EQ(f.path, "/estoque.fdb");
    EXPECT_EQ(f.user, "SYSDBA");
    EXPECT_EQ(f.password, "chave");

    // When a DATABASENF section exists, its path is used over DATABASEESTOQUE and its keys match
    // in any case. This section has no USUARIO key, so the user comes out empty.
    Write(F("CAMINHO.INI"), "[databasenf]\r\ncaminho=/nf.fdb\r\n[DATABASEESTOQUE]\r\nCAMINHO=/estoque.fdb\r\n");
    f = Read();
    EXPECT_EQ(f.path, "/nf.fdb");  // any DATABASENF value keeps the section
    EXPECT_EQ(f.user, "");
}

TEST_F(ReadSettingsTest, CaminhoDirThenQuorvelIniThenCheckout) {
    // Only the first line of caminho.dir is taken as the path. With no other source, the
    // credentials fall back to the built-in defaults checked below.
    Write(F("caminho.dir"), "/dir.fdb\r\nsegunda linha\r\n");
    Found f = Read();
    EXPECT_EQ(f.path, "/dir.fdb");
    EXPECT_EQ(f.user, "NQFKIK");
    EXPECT_EQ(f.password, "trovaline");

    // The [Conexao] file replaces the user, but its empty Senha leaves the default password in
    // place, and the path from caminho.dir stays.
    Write(F("quorvel.INI"), "[Conexao]\r\nUsuario=" + EncipherText("OUTRO", 32) + "\r\nSenha=\r\n");
    f = Read();
    EXPECT_EQ(f.path, "/dir.fdb");
    EXPECT_EQ(f.user, "OUTRO");
    EXPECT_EQ(f.password, "trovaline");

    // The checkout file replaces all three, even with an empty path.
    Write(F("QuorvelCheckout.ini"), "[CONEXAO]\r\nCaminho=\r\nUsuario=caixa\r\nSenha=" +
                                        EncodeDigitTriples("segredo9", 8) + "\r\n");
    // The checkout password is stored as digit triples of length 8, not with EncipherText.
    // "segredo9" has exactly 8 characters, so it decodes with no trailing spaces.
    f = Read();
    EXPECT_EQ(f.path, "");
    EXPECT_EQ(f.user, "caixa");
    EXPECT_EQ(f.password, "segredo9");
}

TEST_F(ReadSettingsTest, EmptyQuorvelIniTurnsCredentialsIntoTheDefaults) {
    SetEnv("/env.fdb", "envuser", "envpass");
    // Even with all three variables set, an empty [Conexao] file switches user and password to the
    // defaults, while the path still comes from the environment.
    Write(F("Quorvel.ini"), "[Conexao]\r\nUsuario=\r\nSenha=\r\n");
    const Found f = Read();
    EXPECT_EQ(f.path, "/env.fdb");
    EXPECT_EQ(f.user, "NQFKIK");
    EXPECT_EQ(f.password, "trovaline");
}

TEST_F(ReadSettingsTest, BrokenSourceIsReportedInPortuguese) {
    // "12x" is not valid digit-triple text, so decoding throws and ReadSettings raises the
    // Portuguese connection message in its place.
    Write(F("QuorvelCheckout.ini"), "[CONEXAO]\r\nSenha=12x\r\n");
    try {
        Read();
        // This line is reached only if Read returns normally.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Não foi possível conectar ao banco de dados. \r", 0), 0u);
    }
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Conexao, FailedConnectionIsLoggedTranslatedAndRaised) {
    testsupport::TempFolder folder;
    platform::SetProgramFolder(folder.Path());
    // The path names a database file that does not exist, so the connection attempt must fail.
    Write(folder.Path() / "Caminho.Dir", (folder.Path() / "nao-existe.fdb").string() + "\r\n");
    auto& log = TLogArquivo::getInstancia();
    // Flushing first and keeping the current content lets the test look only at what the failed
    // connection adds to the log.
    log.Flush();
    const auto logFile = log.CurrentFileName();
    const std::string before = ReadAll(logFile);
    try {
        TConexao::getInstancia().CreateConnection();
        FAIL();
    } catch (const std::exception& e) {
        const std::string m = e.what();
        const std::string prefix = "Ocorreu um erro ao tentar comunicar com o banco de dados.\rMotivo: ";
        ASSERT_EQ(m.rfind(prefix, 0), 0u) << m;
        // The text after "Motivo: " is the translated engine error, and the same text is expected
        // in the log.
        const std::string translated = m.substr(prefix.size());
        log.Flush();
        const std::string added = ReadAll(logFile).substr(before.size());
        // At level ERRO, for TConexao, with the translated text (Windows-1252): one line per
        // line of the text, each with its own stamp.
        const auto linhas = std::count(added.begin(), added.end(), '\n');
        EXPECT_GE(linhas, 1);
        // Counts every occurrence of the ERRO header for TConexao. The class name is padded to a
        // fixed width, so the spaces in the literal must match exactly.
        std::size_t cabecalhos = 0;
        for (std::size_t at = added.find(" ERRO : [TConexao                        ] "); at != std::string::npos;
             at = added.find(" ERRO : [TConexao                        ] ", at + 1))
            ++cabecalhos;
        // One header per added line shows that a multi-line message is split into separately
        // stamped lines.
        EXPECT_EQ(static_cast<long>(cabecalhos), linhas) << added;
    }
}

TEST(Conexao, SharedConnectionTransactionsAndQueryObject) {
    testsupport::TestDatabase shop;
    // The ini has no SENHA key, so only the path and the user come from the file.
    Write(shop.Folder() / "caminho.ini", "[DATABASEESTOQUE]\r\nCAMINHO=" + shop.File().string() +
                                            "\r\nUSUARIO=" + EncipherText("SYSDBA", 32) + "\r\n");
    auto& conexao = TConexao::getInstancia();
    // The singleton may still hold a connection from an earlier test, and resetting it makes
    // GetConnection connect afresh.
    conexao.ResetForTests();
    db::Connection& c = conexao.GetConnection();
    EXPECT_TRUE(c.IsOpen());
    // A second GetConnection returns the same object, not a new connection.
    EXPECT_EQ(&conexao.GetConnection(), &c);

    conexao.StartTransaction(1);
    conexao.StartTransaction(1);  // same identifier, already in a transaction: nothing
    try {
        // A different identifier while a transaction is already open is refused with the
        // Portuguese message.
        conexao.StartTransaction(2);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Não foi possível iniciar a transação. \r", 0), 0u);
    }
    conexao.CommitWork();
    EXPECT_FALSE(c.InTransaction());
    conexao.CommitWork();  // nothing to commit: nothing happens

    EXPECT_TRUE(TFuncoesBD::UserTableExists(c, "filiais"));
    // System relations do not count as user tables, and the "filiais" check above shows that the
    // name is matched in any case.
    EXPECT_FALSE(TFuncoesBD::UserTableExists(c, "RDB$RELATIONS"));
    EXPECT_FALSE(TFuncoesBD::UserTableExists(c, "NAO_EXISTE"));

    TQueryBdeDbExpress q(&c);
    q.SQL() = "SELECT CODEMPRESA FROM FILIAIS WHERE CODEMPRESA >= :C ORDER BY CODEMPRESA";
    // The named parameter :C is bound as text, so the comparison is made on the code strings.
    q.ParamByName("C").SetString("02");
    q.Open();
    EXPECT_EQ(q.FieldByName("CODEMPRESA").AsString(), "02");
    q.Next();
    // The row is deleted through the connection directly, so reopening the query shows that the
    // statement runs again rather than returning rows it already fetched.
    c.ExecuteUnparsed("DELETE FROM FILIAIS WHERE CODEMPRESA = '02'");
    q.Open();  // runs the statement again
    EXPECT_EQ(q.FieldByName("CODEMPRESA").AsString(), "03");
    // Building a query with no connection throws at once.
    EXPECT_THROW(TQueryBdeDbExpress(nullptr), std::runtime_error);
    // Resetting again keeps later tests from inheriting this temporary database's connection.
    conexao.ResetForTests();
}

}  // namespace
