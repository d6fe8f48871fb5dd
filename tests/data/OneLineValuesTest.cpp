// Values written to ini files are one line: a line break would add keys of its own.
#include "data/CaminhoIni.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/TextCodec.h"
#include "tests/support/TestDatabase.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Reads the whole file as raw bytes (binary mode, so line endings are not translated), so a
// refused save can be checked to have left the file byte for byte as it was.
std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ControlCharacterPosition, FindsC0DelAndC1ButNotAccents) {
    struct Case { std::string text; std::size_t position; };
    // The expected position is one-based and counts bytes, with 0 meaning none: "a\nb" gives 2,
    // and "ç\xc2\x9f" gives 3 because ç takes two bytes in UTF-8, so the C1 control starts at byte
    // index 2. A lead byte \xc2 followed by \xa0 is no control, so the last case gives 0.
    const Case cases[] = {
        {"São João/loja.fdb", 0}, {"", 0}, {"a\nb", 2}, {"\rx", 1}, {"tab\t", 4},
        {"del\x7f", 4}, {"nel\xc2\x85", 4}, {"ç\xc2\x9f", 3}, {"\xc2\xa0nbsp", 0},
    };
    // Streaming the text after the assertion prints the failing case's input beside the mismatch.
    for (const auto& c : cases) EXPECT_EQ(platform::ControlCharacterPosition(c.text), c.position) << c.text;
}

TEST(EscapeControlCharacters, EveryControlVisibleAndTheRestUnchanged) {
    struct Case { std::string text, keep; bool backslash; std::string escaped; };
    const Case cases[] = {
        {"São João \\ €", "", false, "São João \\ €"},
        {"São \\", "", true, "São \\\\"},
        {std::string("a\tb\nc\rd\0e\x1b[2J\x7f", 14), "", false, "a\\tb\\nc\\rd\\x00e\\x1B[2J\\x7F"},
        {"nel\xc2\x85 \xc2\x9f \xc2\xa0", "", false, "nel\\u0085 \\u009F \xc2\xa0"},
        {"linha\nseguinte\tcoluna\r", "\n\t", false, "linha\nseguinte\tcoluna\\r"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::EscapeControlCharacters(c.text, c.keep, c.backslash), c.escaped) << c.text;
}

// The database path window saves through CaminhoIni::Save: its refusals name the field, and
// the file already there is left as it was.
TEST(OneLineValues, CaminhoIniRefusesLineBreaksInEveryField) {
    testsupport::TempFolder folder;
    platform::SetProgramFolder(folder.Path());
    // Seeds a valid caminho.ini so each refused save below can be compared against an existing
    // file rather than an absent one.
    ASSERT_TRUE(CaminhoIni::Save("/dados/loja.fdb", "SYSDBA", "x").written);
    const std::string before = Bytes(folder.Path() / "caminho.ini");
    using Field = CaminhoIni::SaveResult::Field;
    struct Case { std::string caminho, usuario, senha; Field field; const char* message; };
    // Each case puts a line break in exactly one field; the first shows why, since "\r\nSENHA="
    // would add a SENHA key of its own. Senha is empty in the first two cases so that only the
    // field under test can be refused.
    const Case cases[] = {
        {"/dados/loja.fdb\r\nSENHA=", "SYSDBA", "", Field::Caminho, "O caminho da base de dados não pode conter"},
        {"/dados/loja.fdb", "SYS\nDBA", "", Field::Usuario, "O nome do usuário não pode conter"},
        {"/dados/loja.fdb", "SYSDBA", "se\rnha", Field::Senha, "A senha não pode conter"},
    };
    for (const auto& c : cases) {
        const auto r = CaminhoIni::Save(c.caminho, c.usuario, c.senha);
        EXPECT_FALSE(r.written);
        EXPECT_EQ(r.field, c.field);
        // Only the start of the message is matched, so the wording after "não pode conter" may
        // change without breaking the test.
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    }
    // Three refused saves in a row still leave the seeded bytes in place, so a refusal must come
    // before anything is written.
    EXPECT_EQ(Bytes(folder.Path() / "caminho.ini"), before);

    // The ini layer itself refuses too, for every other writer.
    platform::IniFile ini(folder.Path() / "caminho.ini");
    // WriteString throws instead of writing, and the read that follows returns empty because the
    // injected line never reached the file.
    EXPECT_THROW(ini.WriteString("LOG", "Ativo", "S\r\nCAMINHO=/outro.fdb"), std::runtime_error);
    EXPECT_EQ(ini.ReadString("LOG", "Ativo"), "");
}

TEST(OneLineValues, AFileWithoutCaminhoOrAFolderInItsPlaceIsNamed) {
    testsupport::TempFolder folder;
    platform::SetProgramFolder(folder.Path());
    // Only a USUARIO key is written under the section, so the file exists but has no caminho to
    // connect with.
    std::ofstream(folder.Path() / "caminho.ini") << "[DATABASEESTOQUE]\r\nUSUARIO=\r\n";
    // The state is File even though the content is incomplete; the missing caminho surfaces only
    // when the settings are read.
    EXPECT_EQ(CaminhoIni::State(), CaminhoIni::FileState::File);
    try {
        (void)CaminhoIni::ConnectionSettings();
        // Reached only if ConnectionSettings returns without throwing.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), CaminhoIni::kNoCaminho);
    }

    std::filesystem::remove(folder.Path() / "caminho.ini");
    EXPECT_EQ(CaminhoIni::State(), CaminhoIni::FileState::Missing);
    // The folder's name differs from caminho.ini only in case, yet the state check and the save
    // below both treat it as the settings file.
    std::filesystem::create_directory(folder.Path() / "CAMINHO.INI");
    EXPECT_EQ(CaminhoIni::State(), CaminhoIni::FileState::NotAFile);
    // Save refuses and returns a message instead of throwing when the path is a folder.
    const auto r = CaminhoIni::Save("/dados/loja.fdb", "SYSDBA", "");
    EXPECT_FALSE(r.written);
    EXPECT_NE(r.message.find("é uma pasta, não um arquivo"), std::string::npos) << r.message;
}

}  // namespace
