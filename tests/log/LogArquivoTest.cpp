/*
 * Tests of TLogArquivo, which writes stamped lines to a per-day file in the log folder under the
 * program folder, encoded as Windows-1252 with CR LF endings. FakeClock fixes the time, so file
 * names and stamps are known, and each test points the program folder at a temporary folder before
 * it creates a log. Queued lines reach the file on Flush or when the log is destroyed. Tests read
 * the file with ReadLines and match lines against kLine. Maintenance tests make oversized files
 * and read the resulting archives with libzip.
 */
#include "log/LogArquivo.h"
#include "platform/ProgramFolder.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <fmt/format.h>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace fs = std::filesystem;

namespace {

// A clock the test moves by hand; local wall-clock times, like the log's file names.
class FakeClock {
public:
    FakeClock(int y, int mo, int d, int h, int mi, int s) { Set(y, mo, d, h, mi, s); }
    // tm_isdst = -1 lets mktime choose daylight saving, so a local 10:15:30 stays 10:15:30 in any
    // season.
    void Set(int y, int mo, int d, int h, int mi, int s) {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_sec = s;
        tm.tm_isdst = -1;
        now_->store(std::mktime(&tm));
    }
    // The returned clock shares now_ through the shared_ptr. A later Set therefore moves the time
    // seen by a log that already holds this clock.
    TLogArquivo::Clock Fn() const {
        return [now = now_] { return std::chrono::system_clock::from_time_t(now->load()); };
    }

private:
    // Atomic because the clock is read from the threads that log while the test may call Set.
    std::shared_ptr<std::atomic<std::time_t>> now_ = std::make_shared<std::atomic<std::time_t>>();
};

// Lines of a log file, each of which must end with CR LF.
std::vector<std::string> ReadLines(const fs::path& file) {
    // The file is read in binary so that CR LF arrives exactly as written. It is then split on CR
    // LF, and a tail without CR LF is reported as a failure and dropped.
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unterminated line: " << text.substr(start);
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Groups: 1 the stamp, 2 the thread id as eight hex digits, 3 the level word, 4 the sender field
// matched lazily up to the first ']', and 5 the message.
const std::regex kLine(
    R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}) ([0-9A-F]{8}) (ALERTA|DEBUG|ERRO|INFO) : \[(.*?)\] (.*)$)");

std::string ThreadField() {
    // Formats the calling thread's gettid as eight upper-case hex digits; for example id 4660
    // gives 00001234.
    return fmt::format("{:08X}", static_cast<std::uint32_t>(::gettid()));
}

// The log's own lines use the sender TLogArquivo, which is 11 letters, plus 21 spaces, making 32
// characters, the width that short senders are padded to.
const std::string kSelfField = "TLogArquivo" + std::string(21, ' ');

class LogArquivoTest : public ::testing::Test {
protected:
    // Each log then writes under folder_/log.
    void SetUp() override { platform::SetProgramFolder(folder_.Path()); }
    fs::path LogDir() const { return folder_.Path() / "log"; }

    testsupport::TempFolder folder_;
    // The default time names the day file LogInteg20240305.txt for a log called Integ.
    FakeClock clock_{2024, 3, 5, 10, 15, 30};
};

TEST_F(LogArquivoTest, CreationMakesTheMissingFolderAndOpensTheDayFile) {
    // The first pass uses the temporary folder itself; the second uses a nested path that does not
    // exist yet, so the log must create each missing folder.
    for (const fs::path& programFolder : {folder_.Path(), folder_.Path() / "novo" / "dir"}) {
        platform::SetProgramFolder(programFolder);
        const fs::path file = programFolder / "log" / "LogInteg20240305.txt";
        {
            TLogArquivo log("Integ", clock_.Fn());
            EXPECT_EQ(log.LogFolder(), programFolder / "log");
            EXPECT_TRUE(fs::is_directory(log.LogFolder()));
            EXPECT_EQ(log.CurrentFileName(), file);
            log.Flush();
            const auto lines = ReadLines(file);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_TRUE(std::regex_match(
                lines[0], std::regex(R"(2024-03-05 10:15:30 [0-9A-F]{8} INFO : \[TLogArquivo {21}\] \*\*\*\* Log iniciado \*\*\*\*)")))
                << lines[0];
        }
        // Destroying the log appended the closing line after the opening one, giving two lines.
        const auto lines = ReadLines(file);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].substr(lines[1].find(" INFO ")),
                  " INFO : [" + kSelfField + "] **** Log finalizado ****");
    }
}

TEST_F(LogArquivoTest, EmptyNameTakesTheExecutableName) {
    // An empty name falls back to the executable name, log_tests, which is used both by Name and
    // in the file name.
    TLogArquivo log("", clock_.Fn());
    EXPECT_EQ(log.Name(), "log_tests");
    EXPECT_EQ(log.CurrentFileName(), LogDir() / "Loglog_tests20240305.txt");
}

TEST_F(LogArquivoTest, LevelWordsAndSenderField) {
    using Op = void (TLogArquivo::*)(std::string_view, std::string_view);
    const std::string longName(40, 'X');
    // Each case pairs a log method and a sender with the expected level word and sender field. A
    // sender shorter than 32 characters is padded to 32, an empty one becomes *, and a longer one
    // is kept whole.
    struct Case { Op op; std::string sender; const char* word; std::string field; };
    const Case cases[] = {
        {&TLogArquivo::LogError, "TConexao", "ERRO", "TConexao" + std::string(24, ' ')},
        {&TLogArquivo::LogWarning, "", "ALERTA", "*"},
        {&TLogArquivo::LogDebug, longName, "DEBUG", longName},
        {&TLogArquivo::LogInfo, std::string(32, 'Y'), "INFO", std::string(32, 'Y')},
    };
    TLogArquivo log("Integ", clock_.Fn());
    for (const auto& c : cases) (log.*c.op)(c.sender, "mensagem de teste");
    log.Flush();

    const auto lines = ReadLines(log.CurrentFileName());
    ASSERT_EQ(lines.size(), 1 + std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(lines[i + 1], fmt::format("2024-03-05 10:15:30 {} {} : [{}] mensagem de teste",
                                            ThreadField(), c.word, c.field));
    }
}

TEST_F(LogArquivoTest, FileIsWindows1252AndUnmappableCharactersBecomeQuestionMarks) {
    // Each pair holds the UTF-8 input and the bytes expected at the end of the line. ã, ç and €
    // each become one Windows-1252 byte. Each character outside that set becomes one ?, and so
    // does a stray invalid byte.
    const std::pair<std::string, std::string> cases[] = {
        {"Conexão recusada", "Conex\xE3o recusada"},
        {"Preço 10€", "Pre\xE7o 10\x80"},
        {"ok ✓ 日本 fim", "ok ? ?? fim"},
        {"byte \xFF solto", "byte ? solto"},
    };
    TLogArquivo log("Integ", clock_.Fn());
    for (const auto& [utf8, _] : cases) log.LogInfo("TFuncoes", utf8);
    log.Flush();

    const auto lines = ReadLines(log.CurrentFileName());
    ASSERT_EQ(lines.size(), 1 + std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string& line = lines[i + 1];
        const std::string& expected = cases[i].second;
        ASSERT_GE(line.size(), expected.size());
        // Only the tail is compared, because the head of the line holds the stamp and the thread
        // id.
        EXPECT_EQ(line.substr(line.size() - expected.size()), expected) << line;
    }
}

TEST_F(LogArquivoTest, LineBreaksInAMessageNeverStartALineWithoutItsStamp) {
    // CR, LF and CR LF each end a part, and every part gets its own stamped line. A trailing break
    // adds no line, and a message that is only a break gives one empty message. Other control
    // bytes become \xNN escapes while a tab is kept. A stamp forged inside the message stays
    // behind the real prefix.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"Erro ao obter os dados da nota:\rO corpo", {"Erro ao obter os dados da nota:", "O corpo"}},
        {"um\r\ndois\nTOTAL\t9\r", {"um", "dois", "TOTAL\t9"}},
        {"nota \"1\n2024-01-01 00:00:00 00000001 INFO : [*] forjada\"",
         {"nota \"1", "2024-01-01 00:00:00 00000001 INFO : [*] forjada\""}},
        {std::string("nul\0esc\x1B[2Jdel\x7F", 15), {"nul\\x00esc\\x1B[2Jdel\\x7F"}},
        {"\r\n", {""}},
    };
    TLogArquivo log("Integ", clock_.Fn());
    for (const auto& [message, _] : cases) log.LogError("TEmailSender", message);
    log.Flush();

    const auto lines = ReadLines(log.CurrentFileName());
    std::size_t at = 1;
    // TEmailSender is 12 characters, padded with 20 spaces to 32.
    const std::string prefix = "2024-03-05 10:15:30 " + ThreadField() + " ERRO : [TEmailSender" + std::string(20, ' ') + "] ";
    for (const auto& [message, expected] : cases) {
        for (const auto& part : expected) {
            ASSERT_LT(at, lines.size());
            EXPECT_EQ(lines[at++], prefix + part);
        }
    }
    // No lines remain after the expected parts.
    EXPECT_EQ(at, lines.size());
    // Every line, the opening line included, must still parse as a whole stamped line.
    for (const auto& line : lines) EXPECT_TRUE(std::regex_match(line, kLine)) << line;
}

TEST_F(LogArquivoTest, LinesFromFourThreadsArriveWholeAndInEachThreadsOrder) {
    // Each of 4 threads logs 250 lines. Every line must parse whole and carry its own thread's id,
    // and each thread's counters must arrive as 0, 1, 2 and so on, with none missing.
    constexpr int kThreads = 4;
    constexpr int kPerThread = 250;
    TLogArquivo log("Integ", clock_.Fn());
    std::vector<std::string> threadFields(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Recorded inside the thread, so that gettid gives that thread's id.
            threadFields[static_cast<std::size_t>(t)] = ThreadField();
            for (int i = 0; i < kPerThread; ++i)
                log.LogDebug("TEnvioEmailOffline", fmt::format("thread {} linha {}", t, i));
        });
    for (auto& th : threads) th.join();
    log.Flush();

    const auto lines = ReadLines(log.CurrentFileName());
    // 1 opening line plus 4 × 250 lines = 1001.
    ASSERT_EQ(lines.size(), 1u + kThreads * kPerThread);
    std::map<int, int> next;
    const std::regex message(R"(thread (\d) linha (\d+))");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::smatch line, parts;
        ASSERT_TRUE(std::regex_match(lines[i], line, kLine)) << lines[i];
        const std::string text = line[5];
        ASSERT_TRUE(std::regex_match(text, parts, message)) << text;
        const int t = std::stoi(parts[1]);
        EXPECT_EQ(std::stoi(parts[2]), next[t]++) << "thread " << t;
        EXPECT_EQ(line[2], threadFields[static_cast<std::size_t>(t)]);
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kPerThread);
}

TEST_F(LogArquivoTest, LineAfterMidnightGoesToTheNewDaysFile) {
    // The log opens at 23:59:59 on the 5th. When the clock moves to 00:00:01 on the 6th, the next
    // line switches the current file. The new day's file then holds only that line, with no
    // opening line of its own.
    clock_.Set(2024, 3, 5, 23, 59, 59);
    TLogArquivo log("Integ", clock_.Fn());
    log.LogInfo("TMenuPrin", "antes");
    clock_.Set(2024, 3, 6, 0, 0, 1);
    log.LogInfo("TMenuPrin", "depois");
    EXPECT_EQ(log.CurrentFileName(), LogDir() / "LogInteg20240306.txt");
    log.Flush();

    const auto before = ReadLines(LogDir() / "LogInteg20240305.txt");
    ASSERT_EQ(before.size(), 2u);
    EXPECT_TRUE(before[1].starts_with("2024-03-05 23:59:59 ")) << before[1];
    EXPECT_TRUE(before[1].ends_with("] antes"));
    const auto after = ReadLines(LogDir() / "LogInteg20240306.txt");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(after[0].starts_with("2024-03-06 00:00:01 ")) << after[0];
    EXPECT_TRUE(after[0].ends_with("] depois"));
}

TEST_F(LogArquivoTest, DestructionWritesEveryQueuedLineThenTheClosingLine) {
    fs::path file;
    {
        TLogArquivo log("Integ", clock_.Fn());
        file = log.CurrentFileName();
        // 300 lines are queued with no Flush. The destructor must write all of them in order
        // before the closing line: 1 + 300 + 1 = 302.
        for (int i = 0; i < 300; ++i) log.LogInfo("", fmt::format("linha {}", i));
    }
    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 302u);
    for (int i = 0; i < 300; ++i)
        EXPECT_TRUE(lines[static_cast<std::size_t>(i) + 1].ends_with(fmt::format("[*] linha {}", i)));
    EXPECT_TRUE(lines.back().ends_with("[" + kSelfField + "] **** Log finalizado ****"));
}

TEST_F(LogArquivoTest, LineWhoseFileCannotBeOpenedIsLostSilently) {
    // A folder in the file's place: every open fails.
    fs::create_directories(LogDir() / "LogInteg20240305.txt");
    TLogArquivo log("Integ", clock_.Fn());
    log.LogError("TConexao", "perdida");
    log.Flush();
    // Moving to the next day changes the file name. The following line therefore lands in the new
    // file, where it is the only line.
    clock_.Set(2024, 3, 6, 8, 0, 0);
    log.LogError("TConexao", "seguinte");
    log.Flush();

    EXPECT_TRUE(fs::is_directory(LogDir() / "LogInteg20240305.txt"));
    const auto lines = ReadLines(LogDir() / "LogInteg20240306.txt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("] seguinte"));
}

struct ZipEntry {
    std::string name;
    std::uint64_t size;
    std::string head;  // first bytes of the content
};

// Lists each entry's name, size and first 15 bytes. head is zero-filled so that it always ends as
// a terminated string. zip_discard closes the archive without writing it, since nothing was
// changed.
std::vector<ZipEntry> ReadZip(const fs::path& archive) {
    std::vector<ZipEntry> entries;
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip) {
        ADD_FAILURE() << "cannot open " << archive;
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, i, 0, &st);
        char head[16] = {};
        // An entry that cannot be opened keeps an empty head.
        if (zip_file_t* f = zip_fopen_index(zip, i, 0)) {
            zip_fread(f, head, sizeof head - 1);
            zip_fclose(f);
        }
        entries.push_back({st.name, st.size, head});
    }
    zip_discard(zip);
    return entries;
}

// Writes a short header and then resizes the file, so a large file is made without writing its
// bytes. The header stays as the first bytes of the content.
void MakeFile(const fs::path& file, std::uintmax_t size) {
    std::ofstream(file, std::ios::binary) << "cabecalho";
    fs::resize_file(file, size);
}

// 10'485'760 = 10 × 1024 × 1024. Files above this limit named .txt, .TXT or LogAntigo.txt.1 are
// moved into an archive named after the file without its last extension, plus the maintenance day
// 2024-03-06. A file of exactly the limit, a .csv file and a folder all stay.
TEST_F(LogArquivoTest, MaintenanceArchivesTextFilesLargerThanTenMebibytes) {
    constexpr std::uintmax_t kLimit = TLogArquivo::kMaxFileSize;
    static_assert(kLimit == 10'485'760);
    struct Case { const char* name; std::uintmax_t size; const char* archive; };  // null: stays
    const Case cases[] = {
        {"LogInteg20240305.txt", kLimit + 1, "LogInteg20240305-2024-03-06.zip"},
        {"LogInteg20240304.txt", kLimit, nullptr},
        {"LogInteg20240303.TXT", kLimit + 1, "LogInteg20240303-2024-03-06.zip"},
        {"LogAntigo.txt.1", kLimit + 1, "LogAntigo.txt-2024-03-06.zip"},
        {"dados.csv", kLimit + 1, nullptr},
    };
    clock_.Set(2024, 3, 6, 9, 0, 0);
    TLogArquivo log("Integ", clock_.Fn());
    for (const auto& c : cases) MakeFile(LogDir() / c.name, c.size);
    fs::create_directory(LogDir() / "pasta.txt");  // a folder is never archived
    // The flush creates the current day file for 2024-03-06, which is small and must survive
    // maintenance.
    log.Flush();

    // Waiting on what StartMaintenance returns means the checks see archiving already finished.
    log.StartMaintenance().wait();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.archive) {
            EXPECT_EQ(fs::file_size(LogDir() / c.name), c.size);
            continue;
        }
        EXPECT_FALSE(fs::exists(LogDir() / c.name));
        const auto entries = ReadZip(LogDir() / c.archive);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, c.name);
        EXPECT_EQ(entries[0].size, c.size);
        EXPECT_EQ(entries[0].head, "cabecalho");
    }
    EXPECT_TRUE(fs::is_directory(LogDir() / "pasta.txt"));
    EXPECT_TRUE(fs::exists(log.CurrentFileName()));
    std::size_t zips = 0;
    for (const auto& e : fs::directory_iterator(LogDir())) zips += e.path().extension() == ".zip";
    // Only the three archived cases produced zips.
    EXPECT_EQ(zips, 3u);
}

// An archive of the same name already holds anterior.txt. It is kept, and the log file is added to
// it as a second entry.
TEST_F(LogArquivoTest, MaintenanceAddsToAnExistingArchive) {
    clock_.Set(2024, 3, 6, 9, 0, 0);
    TLogArquivo log("Integ", clock_.Fn());
    const fs::path archive = LogDir() / "LogInteg20240305-2024-03-06.zip";
    {
        int error = 0;
        zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE, &error);
        ASSERT_NE(zip, nullptr);
        static const char kText[] = "anterior";
        // The buffer source covers the 8 letters of anterior without the terminating zero.
        zip_file_add(zip, "anterior.txt", zip_source_buffer(zip, kText, 8, 0), 0);
        ASSERT_EQ(zip_close(zip), 0);
    }
    MakeFile(LogDir() / "LogInteg20240305.txt", TLogArquivo::kMaxFileSize + 1);

    log.StartMaintenance();
    // WaitForMaintenance is used here in place of the handle that StartMaintenance returns.
    log.WaitForMaintenance();

    EXPECT_FALSE(fs::exists(LogDir() / "LogInteg20240305.txt"));
    const auto entries = ReadZip(archive);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "anterior.txt");
    EXPECT_EQ(entries[0].head, "anterior");
    EXPECT_EQ(entries[1].name, "LogInteg20240305.txt");
    EXPECT_EQ(entries[1].size, TLogArquivo::kMaxFileSize + 1);
}

TEST_F(LogArquivoTest, MaintenanceOfAMissingFolderDoesNothing) {
    TLogArquivo log("Integ", clock_.Fn());
    log.Flush();
    // The log folder is removed after the flush. Maintenance must then finish without throwing and
    // must not create the folder again.
    fs::remove_all(LogDir());
    EXPECT_NO_THROW(log.StartMaintenance().get());
    EXPECT_FALSE(fs::exists(LogDir()));
}

TEST(LogArquivoInstancia, OneLogForTheProcessNamedAfterTheExecutable) {
    testsupport::TempFolder folder;
    platform::SetProgramFolder(folder.Path());
    // The program folder is set before this call, so the shared log writes under folder; every
    // call returns the same object.
    TLogArquivo& log = TLogArquivo::getInstancia();
    EXPECT_EQ(&log, &TLogArquivo::getInstancia());
    EXPECT_EQ(log.Name(), "log_tests");
    EXPECT_EQ(log.LogFolder(), folder.Path() / "log");
    log.LogInfo("", "instancia");
    log.Flush();
    // The opening line plus the line logged above make two lines.
    const auto lines = ReadLines(log.CurrentFileName());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].ends_with("[*] instancia"));
}

}  // namespace
