/*
 * Tests the version register and machine identity: list membership of version names, the single
 * VERSAO_SISTEMA row that RegistrarVersao keeps under a fixed date, database errors that it logs
 * instead of raising, and the disk serial read from a fake sysfs tree. The database tests share
 * one fixture that resets the date, and the serial tests build their own folders in SetUp.
 */
#include "data/funcoes.h"
#include "log/LogArquivo.h"
#include "tests/data/SharedDatabase.h"
#include "web/InfoMaquina.h"
#include "web/VersaoSistemaController.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace fs = std::filesystem;

namespace {

// The cases show the rules: spaces around items are ignored, a space also splits an unquoted item,
// quotes keep one item whole, only whole items match, and an empty slot between commas counts as
// an empty item.
TEST(VersaoSistema, NaLista) {
    struct Case {
        const char* list;
        const char* item;
        bool expected;
    } cases[] = {{"A,B", "B", true},       {"A,B", "C", false},         {"A, B", "B", true},
                 {"v.1 x,B", "x", true},   {"\"v.1 x\",B", "v.1 x", true}, {"", "", false},
                 {"AB", "A", false},       {"A,,B", "", true}};
    for (const auto& c : cases)
        EXPECT_EQ(TVersaoSistemaModelController::NaLista(c.list, c.item), c.expected) << c.list << " / " << c.item;
}

class VersaoSistemaDb : public testsupport::SharedDatabaseTest {
protected:
    // Clears the fixed date before the base teardown so no later test keeps a pointer to a
    // finished test's local.
    void TearDown() override {
        SetTodayForTests(nullptr);
        SharedDatabaseTest::TearDown();
    }
    // Gives the row as version list, day and month, e.g. "A,B|10/3".
    std::string Row() {
        return Scalar("SELECT VERSAO || '|' || EXTRACT(DAY FROM DATA) || '/' || EXTRACT(MONTH FROM DATA) FROM VERSAO_SISTEMA");
    }
};

// Repeating a listed version writes nothing, a new one is appended, and a stored date other than
// today, earlier or later, replaces the list with the new version alone.
TEST_F(VersaoSistemaDb, RegistrationSequence) {
    const SimpleDate today{2026, 3, 10};
    SetTodayForTests(&today);
    struct Step {
        const char* setup;  // SQL run first, or null
        const char* version;
        bool written;
        const char* row;
    } steps[] = {
        {nullptr, "A", true, "A|10/3"},
        {nullptr, "A", false, "A|10/3"},
        {nullptr, "B", true, "A,B|10/3"},
        {nullptr, "A", false, "A,B|10/3"},
        {nullptr, "B", false, "A,B|10/3"},
        {"UPDATE VERSAO_SISTEMA SET DATA = '2026-03-09'", "B", true, "B|10/3"},
        {"UPDATE VERSAO_SISTEMA SET DATA = '2026-03-11'", "B", true, "B|10/3"},  // clock set back
    };
    auto& controller = TVersaoSistemaModelController::getInstancia();
    for (const auto& s : steps) {
        if (s.setup) Exec(s.setup);
        EXPECT_EQ(controller.RegistrarVersao(s.version, "INT"), s.written) << s.version << " " << s.row;
        EXPECT_EQ(Row(), s.row);
    }
    // However many steps ran, only one row exists, carrying this machine's name, disk serial and
    // system name.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VERSAO_SISTEMA"), "1");
    EXPECT_EQ(Scalar("SELECT MAQUINA FROM VERSAO_SISTEMA"), LocalComputerName());
    EXPECT_EQ(Scalar("SELECT SERIEHD FROM VERSAO_SISTEMA"), TInfoMaquina::get().SerialDisco());
    EXPECT_EQ(Scalar("SELECT SISTEMA FROM VERSAO_SISTEMA"), "INT");
    EXPECT_NE(Scalar("SELECT ID FROM VERSAO_SISTEMA"), "(none)");
}

// With the table gone RegistrarVersao still returns true, so its failures show only in the log
// file.
TEST_F(VersaoSistemaDb, DatabaseErrorsAreSwallowedAndLogged) {
    Exec("DROP TABLE VERSAO_SISTEMA");
    EXPECT_TRUE(TVersaoSistemaModelController::getInstancia().RegistrarVersao("A", "INT"));
    auto& log = TLogArquivo::getInstancia();
    log.Flush();
    std::ifstream in(log.CurrentFileName());
    std::stringstream text;
    text << in.rdbuf();
    // A message of several lines (the engine's) gives several log lines: count their first lines.
    int errors = 0;
    for (std::string line; std::getline(text, line);)
        for (const char* operation : {"] Atualizar: ", "] Inserir: ", "] BuscarVersao: ", "] BuscarData: "})
            if (line.find("ERRO : [TVersaoSistemaDao") != std::string::npos && line.find(operation) != std::string::npos)
                ++errors;
    EXPECT_EQ(errors, 2);  // the date lookup and the insert
}

class SerialDisco : public ::testing::Test {
protected:
    // The program folder's device number, major:minor, names a link under dev/block to a partition
    // of a fake disk, so the lookup climbs from sda1 to sda and reads its dev number 8:0 as the
    // udev key b8:0.
    void SetUp() override {
        struct stat st {};
        ASSERT_EQ(::stat(program.Path().c_str(), &st), 0);
        const std::string id = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
        const fs::path sys = root.Path() / "sys";
        disk = sys / "devices/pci/block/sda";
        fs::create_directories(disk / "sda1");
        fs::create_directories(disk / "device");
        std::ofstream(disk / "sda1/partition") << "1\n";
        std::ofstream(disk / "dev") << "8:0\n";
        fs::create_directories(sys / "dev/block");
        fs::create_directory_symlink(disk / "sda1", sys / "dev/block" / id);
        fs::create_directories(root.Path() / "udev");
        sources = {sys.string(), (root.Path() / "udev").string(), (root.Path() / "machine-id").string()};
    }
    // Points the lookup at the fake sys, udev and machine-id paths.
    std::string Serial() const { return TInfoMaquina::SerialFor(program.Path().string(), sources); }

    testsupport::TempFolder program, root;
    fs::path disk;
    TInfoMaquina::Sources sources;
};

// Each source written outranks the ones before it, and the device serial comes back with its
// surrounding spaces trimmed.
TEST_F(SerialDisco, DiskThenUdevThenMachineId) {
    std::ofstream(sources.machineId) << "3d1219c7aa0b4c1e9f\n";
    EXPECT_EQ(Serial(), "3D1219C7");
    std::ofstream(sources.udev + "/b8:0") << "S:disk/by-id/x\nE:ID_SERIAL_SHORT=WD-XYZ123\n";
    EXPECT_EQ(Serial(), "WD-XYZ123");
    std::ofstream(disk / "device/serial") << "  S3Z9NB0K  \n";
    EXPECT_EQ(Serial(), "S3Z9NB0K");
    std::ofstream(disk / "serial") << "NVME-1\n";
    EXPECT_EQ(Serial(), "NVME-1");
}

// A machine-id as short as "xyz" is not used, so the result stays empty.
TEST_F(SerialDisco, NothingKnownGivesEmpty) {
    EXPECT_EQ(Serial(), "");
    std::ofstream(sources.machineId) << "xyz\n";
    EXPECT_EQ(Serial(), "");
}

}  // namespace
