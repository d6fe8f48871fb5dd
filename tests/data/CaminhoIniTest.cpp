/*
 * Tests CaminhoIni's save, read and existence check in a temporary program folder, checking both
 * the exact bytes written and the values read back. SetUp points the program folder at a fresh
 * temporary folder, so every call starts in an empty directory unless the test writes a file
 * first. Save reports its outcome through a result with written, field and message, and the tests
 * cover refused input as well as a file-system failure.
 */
#include "data/CaminhoIni.h"
#include "data/UCriptografiaUtil.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "tests/support/TestDatabase.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Reads the whole file as raw bytes so the encoding and the line endings can be compared exactly.
std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class CaminhoIniTest : public ::testing::Test {
protected:
    // SetUp must run before any CaminhoIni call because the file is found through the program
    // folder; folder_ is constructed before SetUp runs, so its path is ready.
    void SetUp() override { platform::SetProgramFolder(folder_.Path()); }
    testsupport::TempFolder folder_;
};

TEST_F(CaminhoIniTest, WritesWhatTheSuitesWindowsProgramsRead) {
    // The path mixes a host and port prefix, backslashes, a space and accented letters, so the
    // test shows that none of these is escaped, trimmed or cut.
    const std::string path = "servidor/3050:C:\\Dados\\LOJA AÇÚCAR.FDB";
    // Twenty characters is the longest user name Save accepts; 21 is refused in
    // RefusedChecksWriteNothing. The empty password is still written.
    const auto r = CaminhoIni::Save(path, std::string(20, 'U'), "");
    ASSERT_TRUE(r.written) << r.message;

    const std::string raw = Bytes(folder_.Path() / "caminho.ini");
    // Windows-1252 bytes, CR LF lines, the section and keys as the suite spells them.
    EXPECT_NE(raw.find("[DATABASEESTOQUE]\r\n"), std::string::npos) << raw;
    // The literal is split after the escape bytes so that the letters that follow are not read as
    // further hex digits.
    EXPECT_NE(raw.find("CAMINHO=servidor/3050:C:\\Dados\\LOJA A\xC7\xDA" "CAR.FDB\r\n"), std::string::npos) << raw;
    // User and password are stored enciphered with padding 32, so the expected lines are rebuilt
    // with the same EncipherText call.
    EXPECT_NE(raw.find("USUARIO=" + EncipherText(std::string(20, 'U'), 32) + "\r\n"), std::string::npos);
    EXPECT_NE(raw.find("SENHA=" + EncipherText("", 32) + "\r\n"), std::string::npos);
    EXPECT_EQ(EncipherText("", 32).size(), 64u);

    const auto v = CaminhoIni::Read();
    EXPECT_EQ(v.caminho, path);  // no trimming, no cipher
    EXPECT_EQ(v.usuario, std::string(20, 'U'));
    EXPECT_EQ(v.senha, "");
}

TEST_F(CaminhoIniTest, KeepsTheRestOfTheFileAndFindsItInAnySpelling) {
    {
        // Mixed-case spellings of the file name, section and key show that lookup ignores case in
        // all three.
        std::ofstream out(folder_.Path() / "Caminho.INI", std::ios::binary);
        out << "; coment\xE1rio da loja\r\n[LOG]\r\nAtivo=S\r\n[databaseestoque]\r\nCaminho=velho.fdb\r\n";
    }
    EXPECT_TRUE(CaminhoIni::Exists());
    EXPECT_EQ(CaminhoIni::Read().caminho, "velho.fdb");
    ASSERT_TRUE(CaminhoIni::Save("novo.fdb", "SYSDBA", "masterkey").written);
    // Save rewrites the existing Caminho.INI instead of creating a lower-case file beside it.
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "caminho.ini"));  // same file, kept name
    platform::IniFile ini(folder_.Path() / "Caminho.INI");
    EXPECT_EQ(ini.ReadString("LOG", "Ativo"), "S");
    EXPECT_EQ(ini.ReadString("DATABASEESTOQUE", "CAMINHO"), "novo.fdb");
    // The comment line's Windows-1252 byte survives the rewrite, so lines Save does not own are
    // kept.
    EXPECT_NE(Bytes(folder_.Path() / "Caminho.INI").find("coment\xE1rio"), std::string::npos);
    const auto v = CaminhoIni::Read();
    EXPECT_EQ(v.usuario, "SYSDBA");
    EXPECT_EQ(v.senha, "masterkey");
}

TEST_F(CaminhoIniTest, RefusedChecksWriteNothing) {
    using F = CaminhoIni::SaveResult::Field;
    // Each case names the field the result must point at and the exact Portuguese message.
    struct Case { const char* path; const char* user; const char* pass; F field; const char* message; };
    const Case cases[] = {
        {"", "SYSDBA", "", F::Caminho, "Informe o caminho da base de dados."},
        {"x.fdb", "", "x", F::Usuario, "Informe o nome do usuário."},
        {"x.fdb", "123456789012345678901", "", F::Usuario, "O nome do usuário pode ter no máximo 20 caracteres."},
    };
    // Every refused case must leave written false, which is why Exists() is still false after the
    // loop.
    for (const auto& c : cases) {
        const auto r = CaminhoIni::Save(c.path, c.user, c.pass);
        EXPECT_FALSE(r.written);
        EXPECT_EQ(r.field, c.field);
        EXPECT_EQ(r.message, c.message);
    }
    EXPECT_FALSE(CaminhoIni::Exists());
}

TEST_F(CaminhoIniTest, WriteFailureIsReportedWithTheReason) {
    std::filesystem::create_directory(folder_.Path() / "ro");
    // The program folder now points inside a directory that does not exist, so opening the file
    // for writing fails.
    platform::SetProgramFolder(folder_.Path() / "ro" / "nao-existe");
    const auto r = CaminhoIni::Save("x.fdb", "SYSDBA", "");
    EXPECT_FALSE(r.written);
    // rfind with position 0 checks only the prefix: the fixed text and a carriage return, followed
    // by the reason.
    EXPECT_EQ(r.message.rfind("Erro ao gravar arquivo caminho.ini motivo: \r", 0), 0u) << r.message;
}

}  // namespace
