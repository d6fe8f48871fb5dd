/*
 * Tests the unpacking of the program's bundled files and the refresh of the fiscal schema files.
 * The first group points platform::SetProgramFolder at a temporary folder and calls
 * ExtrairArquivosPrograma. It then checks which ExtractedFile entries report gravado: the library
 * always comes first and the two logos follow it. Cases that load the library run through
 * testsupport::InOwnProcess so that each gets a fresh process. FiscalRefresh points both fiscal
 * parameter tables of company "01" at one xsd folder with the done flag cleared, fixes today
 * through SetTodayForTests, and reads each run's output through TAtualizarNFe::Gravados.
 */
#include "data/funcoes.h"
#include "tests/data/SharedDatabase.h"
#include "tests/support/HttpServer.h"
#include "tests/web/RestFixture.h"
#include "util/AtualizarNFe.h"
#include "util/ExtrairArquivos.h"
#include "util/TFuncoes.h"
#include "web/REST.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Reads in binary mode so that the bytes compared are exactly the bytes on disk, with no
// line-ending translation.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A first start writes the library and the logos; later starts write nothing; a request
// without the library gives the load message and works once a start wrote it back.
void StartsAndTheLibrary() {
    // The server starts before anything else so that the request later in this function has
    // something to reach.
    auto server = testsupport::HttpServer::Start();
    testsupport::TempFolder folder;
    // This must come before the first extraction, because the paths checked below are built inside
    // this folder.
    platform::SetProgramFolder(folder.Path());
    // A first start in an empty folder expects three entries, in a fixed order: the library, then
    // logo 097, then logo 001.
    const auto first = ExtrairArquivosPrograma();
    CHECK(first.size() == 3);
    for (const auto& f : first) CHECK(f.gravado && fs::exists(f.caminho));
    CHECK(first[0].caminho == folder.Path() / "QuorvelREST.so");
    CHECK(first[1].caminho == folder.Path() / "Logos/097.bmp");
    CHECK(first[2].caminho == folder.Path() / "Logos/001.bmp");
    // "BM" is the bitmap file signature, so this checks that real image bytes were written and not
    // just an empty file.
    CHECK(Read(first[1].caminho).substr(0, 2) == "BM");
    const auto lib = folder.Path() / "QuorvelREST.so";
    const auto before = fs::last_write_time(lib);
    // The logo is overwritten with plain text. The next start leaves it alone, which shows that an
    // existing file is kept and never compared with the bundled one.
    std::ofstream(folder.Path() / "Logos/097.bmp", std::ios::trunc) << "logo do banco";
    for (const auto& f : ExtrairArquivosPrograma()) CHECK(!f.gravado);
    // An unchanged write time on the library shows that the second start did not touch it at all.
    CHECK(fs::last_write_time(lib) == before);
    CHECK(Read(folder.Path() / "Logos/097.bmp") == "logo do banco");

    // The first request on a folder without the library writes it, as a start would.
    fs::remove(lib);
    // Method 1 is the one that GetWithQuery in the REST tests sees arrive as GET.
    auto e = TRESTBuilder().SetMethod(1).SetBaseURL(server->Url()).Build();
    // An empty message means the library loaded, after the request itself wrote it into the
    // folder.
    CHECK(testsupport::ExecuteMessage(*e).empty());
    CHECK(e->StatusCode() == 200);
    CHECK(fs::exists(lib));
    // After the request has put the library back, a start finds every file already present and
    // writes nothing.
    for (const auto& f : ExtrairArquivosPrograma()) CHECK(!f.gravado);
    // The server is released by hand because std::exit does not run destructors of local objects.
    server.reset();
    std::exit(0);
}

// The library under another spelling is the library: nothing written beside it, and it loads.
void OtherSpellingOfTheLibrary() {
    auto server = testsupport::HttpServer::Start();
    testsupport::TempFolder folder;
    platform::SetProgramFolder(folder.Path());
    // Only the case of the name differs, both in the stem and in the suffix, so any lookup that
    // compared names exactly would miss this file.
    fs::copy_file(QUORVEL_REST_LIBRARY, folder.Path() / "quorvelrest.SO");
    const auto feitos = ExtrairArquivosPrograma();
    // The entry reports the existing file's own spelling and gravado false, so a start counts it
    // as the library.
    CHECK(feitos[0].caminho == folder.Path() / "quorvelrest.SO" && !feitos[0].gravado);
    CHECK(!fs::exists(folder.Path() / "QuorvelREST.so"));
    auto e = TRESTBuilder().SetMethod(1).SetBaseURL(server->Url()).Build();
    CHECK(testsupport::ExecuteMessage(*e).empty());
    // Even loading for a request leaves no second copy under the usual spelling.
    CHECK(!fs::exists(folder.Path() / "QuorvelREST.so"));
    server.reset();
    std::exit(0);
}

// Each case runs in its own process because the library loads at most once per process and both
// functions end with std::exit.
TEST(ExtrairArquivos, OtherSpellingOfTheLibrary) { testsupport::InOwnProcess(OtherSpellingOfTheLibrary); }

TEST(ExtrairArquivos, StartsWriteOnceAndTheLibraryComesBack) { testsupport::InOwnProcess(StartsAndTheLibrary); }

TEST(ExtrairRecurso, MissingResourceAndUnwritableFolder) {
    testsupport::TempFolder folder;
    try {
        // An unknown resource name throws with a message that names it, and the target file must
        // not be created.
        TFuncoes::ExtrairRecurso("NADA", "nada.dll", folder.Path().string(), TFuncoes::kDllFile);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Recurso NADA não encontrado.");
    }
    EXPECT_FALSE(fs::exists(folder.Path() / "nada.dll"));
    if (::geteuid() != 0) {  // root writes anywhere
        ::chmod(folder.Path().c_str(), 0555);
        EXPECT_THROW(TFuncoes::ExtrairRecurso("RESTDLL", "QuorvelREST.so", folder.Path().string(), TFuncoes::kDllFile),
                     std::runtime_error);
        ::chmod(folder.Path().c_str(), 0755);
    }
    // A dangling link counts as an existing file: never followed, never replaced.
    fs::create_symlink(folder.Path() / "nowhere", folder.Path() / "QuorvelREST.so");
    // A false result means nothing was written. The next check shows that the link's target was
    // not created through the link either.
    EXPECT_FALSE(TFuncoes::ExtrairRecurso("RESTDLL", "QuorvelREST.so", folder.Path().string(), TFuncoes::kDllFile));
    EXPECT_FALSE(fs::exists(folder.Path() / "nowhere"));
    // Nothing is left half-written beside the targets.
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".QuorvelREST"), std::string::npos);
}

TEST(ExtrairArquivos, LogosNeverLeaveTheProgramFolder) {
    testsupport::TempFolder folder, fora;
    platform::SetProgramFolder(folder.Path());
    // The link is spelled "logos" in lower case, yet it is still treated as the logo folder;
    // because it leads outside the program folder, only the library is written.
    fs::create_symlink(fora.Path(), folder.Path() / "logos");
    const auto feitos = ExtrairArquivosPrograma();
    ASSERT_EQ(feitos.size(), 1u);  // the library only
    EXPECT_TRUE(fs::is_empty(fora.Path()));
    // A link that stays inside the folder is followed.
    fs::remove(folder.Path() / "logos");
    fs::create_directory(folder.Path() / "imagens");
    fs::create_symlink(folder.Path() / "imagens", folder.Path() / "Logos");
    // A link named "Logos" that points inside the program folder is accepted, so both logos are
    // written into the folder it points to.
    EXPECT_EQ(ExtrairArquivosPrograma().size(), 3u);
    EXPECT_TRUE(fs::exists(folder.Path() / "imagens" / "097.bmp"));
    // Existing logos in another spelling are the logos.
    fs::rename(folder.Path() / "imagens" / "097.bmp", folder.Path() / "imagens" / "097.BMP");
    const auto again = ExtrairArquivosPrograma();
    ASSERT_EQ(again.size(), 3u);
    EXPECT_FALSE(again[1].gravado);
    EXPECT_FALSE(fs::exists(folder.Path() / "imagens" / "097.bmp"));
}

TEST(ExtrairArquivos, LogoFailureDoesNotStopTheStart) {
    testsupport::TempFolder folder;
    platform::SetProgramFolder(folder.Path());
    // A plain file named "Logos" takes the place of the folder, so the logos cannot be written.
    std::ofstream(folder.Path() / "Logos") << "um arquivo, não uma pasta";
    // The vector is declared outside the macro because EXPECT_NO_THROW wraps a single statement,
    // and the result has to outlive it.
    std::vector<ExtractedFile> feitos;
    EXPECT_NO_THROW(feitos = ExtrairArquivosPrograma());
    ASSERT_EQ(feitos.size(), 1u);
    // Only the library entry comes back, and it was written: a logo failure drops the logos but
    // not the library.
    EXPECT_TRUE(feitos[0].gravado);
}

// Text that is already masked comes back unchanged. Fourteen digits get the CNPJ mask, so
// "12345678000195" becomes "12.345.678/0001-95", and eleven digits get the CPF mask. Empty or
// blank text gives "".
TEST(MascaraCnpjCpf, DigitsOfTheStoredText) {
    struct Case {
        const char* raw;
        const char* masked;
    } cases[] = {{"12.345.678/0001-95", "12.345.678/0001-95"},
                 {"12345678000195", "12.345.678/0001-95"},
                 {"123.456.789-09", "123.456.789-09"},
                 {"12345678909", "123.456.789-09"},
                 {"", ""},
                 {"  ", ""}};
    for (const auto& c : cases) EXPECT_EQ(TFuncoes::MascaraCnpjCpf(c.raw), c.masked) << c.raw;
}

class FiscalRefresh : public testsupport::SharedDatabaseTest {
protected:
    // PARANFE gets the relative folder 'xsd' with text flag 'N', while PARANFCE gets the absolute
    // path with numeric flag 0. Both must end up in the same folder, which means the relative path
    // is resolved against shop.Folder().
    void SetUp() override {
        SharedDatabaseTest::SetUp();
        SetTodayForTests(&today);
        xsd = shop.Folder() / "xsd";
        fs::create_directories(xsd);
        Exec("UPDATE PARANFE SET DIRETORIOXSD = 'xsd', ATUALIZOUXSD = 'N' WHERE CODEMPRESA = '01'");
        Exec("UPDATE PARANFCE SET DIRETORIOXSD = '" + xsd.string() + "', ATUALIZOUXSD = 0 WHERE CODEMPRESA = '01'");
    }
    void TearDown() override {
        // The pointer to today is cleared before the fixture, which owns the date, is destroyed.
        SetTodayForTests(nullptr);
        SharedDatabaseTest::TearDown();
    }
    // Passing true honours the done flag; the false runs below write even when the flag is set. A
    // new TAtualizarNFe per call makes Gravados list only that call's files.
    std::vector<fs::path> Run(bool nfce = false) {
        TAtualizarNFe a(Shared(), "01");
        nfce ? a.AtualizarNFCe(true) : a.AtualizarNFe(true);
        return a.Gravados();
    }
    std::string Flag(const char* table) {
        // Scalar returns text, so PARANFE's flag reads "S" or "N" and PARANFCE's numeric flag
        // reads "1".
        return Scalar(std::string("SELECT ATUALIZOUXSD FROM ") + table + " WHERE CODEMPRESA = '01'");
    }
    std::size_t FilesInFolder() {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(xsd), fs::directory_iterator()));
    }

    // The fixed date against which DateVariants decides which dated rows have already been
    // reached.
    const SimpleDate today{2026, 6, 15};
    fs::path xsd;
};

TEST_F(FiscalRefresh, FlagsColumnAndFolderDecide) {
    // Done flag set: nothing.
    Exec("UPDATE PARANFE SET ATUALIZOUXSD = 'S'");
    EXPECT_TRUE(Run().empty());
    // Flag cleared: every file, in order, and the flag set.
    Exec("UPDATE PARANFE SET ATUALIZOUXSD = 'N'");
    const auto written = Run();
    // The groups add up to 75 files, the same total that NfceSameWithItsFlag expects for NFC-e.
    ASSERT_EQ(written.size(), 24u + 7 + 3 + 18 + 18 + 5);
    EXPECT_EQ(written.front(), xsd / "cancNFe_v2.00.xsd");
    EXPECT_EQ(written[1], xsd / "consCad_v2.00.xsd");
    EXPECT_EQ(written[5], xsd / "e110111_v1.00.xsd");
    EXPECT_EQ(written.back(), xsd / "EPEC_v1.00.xsd");
    // Files other than schemas, such as vssver.scc, belong to the set too, and each one is written
    // with its own fixed content.
    EXPECT_EQ(Read(xsd / "vssver.scc"), "vssver\n");
    EXPECT_EQ(Read(xsd / "tiposBasico_v4.00.xsd"), "tiposBasicov400\n");
    // The folder holds exactly the written files, so no two written paths are the same and nothing
    // extra is left behind.
    EXPECT_EQ(FilesInFolder(), written.size());
    EXPECT_EQ(Flag("PARANFE"), "S");
    EXPECT_TRUE(Run().empty());
    // A read-only file is replaced; without the flag the forced run writes again.
    fs::permissions(xsd / "nfe_v4.00.xsd", fs::perms::owner_read);
    std::ofstream(xsd / "nfe_v4.00.xsd.old") << "x";
    {
        TAtualizarNFe a(Shared(), "01");
        a.AtualizarNFe(false);
        EXPECT_EQ(a.Gravados().size(), written.size());
    }
    EXPECT_EQ(Read(xsd / "nfe_v4.00.xsd"), "nfev400\n");
    // A missing folder: nothing, flag as it was.
    Exec("UPDATE PARANFE SET ATUALIZOUXSD = 'N', DIRETORIOXSD = 'nao-existe'");
    // When the configured folder does not exist, the run writes nothing and keeps the flag at 'N',
    // so a later run will try again.
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(Flag("PARANFE"), "N");
    // No done-flag column: nothing, and no error.
    Exec("UPDATE PARANFE SET DIRETORIOXSD = 'xsd'");
    // Without the done-flag column the run expects no files and no exception.
    Exec("ALTER TABLE PARANFE DROP ATUALIZOUXSD");
    EXPECT_TRUE(Run().empty());
}

TEST_F(FiscalRefresh, NfceSameWithItsFlag) {
    // The NFC-e run uses its own table's flag and sets it to "1". The NFe flag stays "N", so the
    // two flags are independent.
    EXPECT_EQ(Run(true).size(), 75u);
    EXPECT_EQ(Flag("PARANFCE"), "1");
    EXPECT_TRUE(Run(true).empty());
    EXPECT_EQ(Flag("PARANFE"), "N");
}

TEST_F(FiscalRefresh, WithoutVersionTable) {
    // Without the version table the run fails before writing anything and leaves the flag unset.
    Exec("DROP TABLE VERSAOEXEZEL");
    TAtualizarNFe a(Shared(), "01");
    try {
        a.AtualizarNFe(true);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Efetue a atualização da base de dados.");
    }
    EXPECT_EQ(FilesInFolder(), 0u);
    EXPECT_EQ(Flag("PARANFE"), "N");
}

TEST_F(FiscalRefresh, DateVariants) {
    struct Case {
        // PARADIV holds the two 2018 rows and PARADIVEMP holds the company's 2020 row. A date on
        // today counts as reached: only the 2018 row on today gives the v100 layout. The 2018 1.10
        // row one day earlier gives v110, with either 2018 row reached. The 2020 row on today
        // gives the 2020006 layout and leaves the status query at plain v400. With no rows, every
        // date counts as reached, so the 2020 layout wins and the status query is v110.
        const char *nt2018, *nt2018_110, *nt2020;  // null: no row (the zero date)
        const char *leiauteNFe, *consSit;
    } cases[] = {
        {"2027-01-01", "2027-01-01", "2027-01-01", "leiauteNFev400", "leiauteConsSitNFev400"},
        {"2026-06-15", "2027-01-01", "2027-01-01", "leiauteNFev400v100", "leiauteConsSitNFev400v110"},
        {"2018-01-01", "2026-06-14", "2027-01-01", "leiauteNFev400v110", "leiauteConsSitNFev400v110"},
        {"2027-01-01", "2018-01-01", "2027-01-01", "leiauteNFev400v110", "leiauteConsSitNFev400v110"},
        {"2027-01-01", "2027-01-01", "2026-06-15", "leiauteNFev4002020006v100", "leiauteConsSitNFev400"},
        {nullptr, nullptr, nullptr, "leiauteNFev4002020006v100", "leiauteConsSitNFev400v110"},
    };
    for (const auto& c : cases) {
        // The previous case's rows are deleted first so that only this case's dates are in effect.
        Exec("DELETE FROM PARADIV WHERE ID_DESCRICAO STARTING WITH 'DATA_NT' OR ID_DESCRICAO STARTING WITH 'NOTATECNICA'");
        Exec("DELETE FROM PARADIVEMP WHERE ID_DESCRICAO STARTING WITH 'DATA_NT'");
        if (c.nt2018) Exec(std::string("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('DATA_NT_2018.005_1.0', 'D', '") + c.nt2018 + "')");
        if (c.nt2018_110) Exec(std::string("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('NOTATECNICA_2018.005_1.10', 'D', '") + c.nt2018_110 + "')");
        if (c.nt2020) Exec(std::string("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('01', 'DATA_NT_2020.006_1.0', 'D', '") + c.nt2020 + "')");
        TAtualizarNFe a(Shared(), "01");
        // Passing false writes again even though the previous iteration already set the done flag.
        a.AtualizarNFe(false);
        EXPECT_EQ(Read(xsd / "leiauteNFe_v4.00.xsd"), std::string(c.leiauteNFe) + "\n") << c.leiauteNFe;
        EXPECT_EQ(Read(xsd / "leiauteConsSitNFe_v4.00.xsd"), std::string(c.consSit) + "\n") << c.leiauteNFe;
    }
}

}  // namespace
