#include "log/LogArquivo.h"

#include "platform/ProgramFolder.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fmt/format.h>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSelf = "TLogArquivo";
constexpr int kOpenAttempts = 16;

struct Entry {
    fs::path file;
    std::tm time{};
    std::uint32_t thread = 0;
    std::string level;
    std::string sender;
    std::string message;
};

std::tm LocalTime(std::chrono::system_clock::time_point t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

int DayKey(const std::tm& tm) {
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

std::string ExecutableName() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) return exe.stem().string();
    return fs::path(program_invocation_short_name).stem().string();
}

std::size_t Utf8SequenceLength(std::string_view s, std::size_t at) {
    const auto lead = static_cast<unsigned char>(s[at]);
    std::size_t want = 1;
    if ((lead & 0xE0) == 0xC0) want = 2;
    else if ((lead & 0xF0) == 0xE0) want = 3;
    else if ((lead & 0xF8) == 0xF0) want = 4;
    std::size_t len = 1;
    while (len < want && at + len < s.size() &&
           (static_cast<unsigned char>(s[at + len]) & 0xC0) == 0x80)
        ++len;
    return len;
}

// Unlike everywhere else in the program, a character Windows-1252 cannot hold becomes '?'
// here: losing a log line over one character would hide the very event being logged.
std::string ToWin1252ForLog(std::string_view utf8) {
    try {
        return platform::Utf8ToWin1252(utf8);
    } catch (...) {
    }
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t len = Utf8SequenceLength(utf8, at);
        try {
            out += platform::Utf8ToWin1252(utf8.substr(at, len));
        } catch (...) {
            out += '?';
        }
        at += len;
    }
    return out;
}

// One line per line of the message, each with the whole prefix: a line break inside a message
// (the suite's texts use "\r" for one; a value from outside may hold any) never starts a line
// without its time stamp. Other control characters are written as visible escapes.
std::string BuildLines(const Entry& e) {
    const std::tm& t = e.time;
    // A class name is padded to 32 characters (never cut); no sender is a lone "*".
    const std::string sender = e.sender.empty() ? "*" : fmt::format("{:<32}", e.sender);
    const std::string prefix = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} {:08X} {} : [{}] ", t.tm_year + 1900,
                                           t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, e.thread, e.level,
                                           sender);
    std::string_view message = e.message;
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n')) message.remove_suffix(1);
    std::string out;
    for (;;) {
        const std::size_t end = message.find_first_of("\r\n");
        out += prefix;
        out += platform::EscapeControlCharacters(message.substr(0, end), "\t");
        out += "\r\n";
        if (end == std::string_view::npos) break;
        const std::size_t next = message.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
        message.remove_prefix(next);
    }
    return out;
}

void RandomPause() {
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> ms(1, 16);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms(random)));
}

// Opens for append (creating the file) and closes again, so the log never holds its file.
// Another writer may hold the file for a moment: retried with a random pause, and after the
// last attempt the text is given up without telling anyone.
void AppendWithRetry(const fs::path& file, std::string_view text) {
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            std::string_view rest = text;
            while (!rest.empty()) {
                const ssize_t n = ::write(fd, rest.data(), rest.size());
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                rest.remove_prefix(static_cast<std::size_t>(n));
            }
            ::close(fd);
            return;
        }
        if (attempt < kOpenAttempts) RandomPause();
    }
}

// Consecutive lines for one file go out in one open/write/close.
void WriteBatch(const std::vector<Entry>& batch, std::mutex& disk) {
    for (std::size_t i = 0; i < batch.size();) {
        std::string text;
        std::size_t j = i;
        for (; j < batch.size() && batch[j].file == batch[i].file; ++j)
            text += ToWin1252ForLog(BuildLines(batch[j]));
        std::lock_guard lock(disk);
        AppendWithRetry(batch[i].file, text);
        i = j;
    }
}

bool NameMatchesTxt(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(".txt") != std::string::npos;  // the wildcard "*.txt*"
}

bool AddToZip(const fs::path& file, const fs::path& archive) {
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE, &error);
    if (!zip) return false;
    zip_source_t* source = zip_source_file(zip, file.c_str(), 0, -1);
    if (!source) {
        zip_discard(zip);
        return false;
    }
    const std::string entryName = file.filename().string();
    if (zip_file_add(zip, entryName.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        zip_discard(zip);
        return false;
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return false;
    }
    return true;
}

void ArchiveLargeFiles(const fs::path& folder, const std::tm& today, std::mutex& disk) noexcept {
    try {
        const std::string date =
            fmt::format("{:04}-{:02}-{:02}", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
        // Listed first: the archives created below land in the same folder.
        std::vector<fs::path> large;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code entryError;
            if (!NameMatchesTxt(it->path().filename().string())) continue;
            if (!it->is_regular_file(entryError) || entryError) continue;
            const auto size = it->file_size(entryError);
            if (!entryError && size > TLogArquivo::kMaxFileSize) large.push_back(it->path());
        }
        for (const fs::path& file : large) {
            const fs::path archive = folder / (file.stem().string() + "-" + date + ".zip");
            // Held from reading to deleting, so no line of ours lands in between and is lost.
            std::lock_guard lock(disk);
            if (AddToZip(file, archive)) fs::remove(file, ec);
        }
    } catch (...) {
    }
}

}  // namespace

struct TLogArquivo::Impl {
    std::string name;
    fs::path folder;
    Clock clock;

    std::mutex dayMutex;
    int day = 0;
    fs::path fileName;

    std::mutex queueMutex;
    std::condition_variable queued;
    std::condition_variable written;
    std::vector<Entry> queue;
    std::uint64_t enqueuedCount = 0;
    std::uint64_t writtenCount = 0;
    bool stopping = false;
    bool closed = false;
    std::thread writer;

    // Serialises our appends with the archiving of a file.
    std::mutex disk;

    std::mutex maintenanceMutex;
    std::vector<std::shared_future<void>> maintenance;

    fs::path FileNameFor(const std::tm& now) {
        std::lock_guard lock(dayMutex);
        if (const int key = DayKey(now); key != day) {
            day = key;
            fileName = folder / fmt::format("Log{}{}.txt", name, key);
        }
        return fileName;
    }

    void WriterLoop() {
        std::unique_lock lock(queueMutex);
        for (;;) {
            queued.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty()) return;  // stopping, and everything is written
            std::vector<Entry> batch;
            batch.swap(queue);
            lock.unlock();
            try {
                WriteBatch(batch, disk);
            } catch (...) {
            }
            lock.lock();
            writtenCount += batch.size();
            written.notify_all();
        }
    }
};

TLogArquivo& TLogArquivo::getInstancia() {
    // Never deleted: code that runs later in the exit sequence may still log; once closed,
    // its lines are written directly instead of through the stopped writer.
    static TLogArquivo* const instance = [] {
        auto* log = new TLogArquivo();
        std::atexit([] { getInstancia().Close(); });
        return log;
    }();
    return *instance;
}

TLogArquivo::TLogArquivo(std::string name, Clock clock) : impl_(std::make_unique<Impl>()) {
    impl_->name = name.empty() ? ExecutableName() : std::move(name);
    impl_->folder = platform::ProgramFolder() / "log";
    impl_->clock = clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); });
    std::error_code ec;
    fs::create_directories(impl_->folder, ec);
    impl_->writer = std::thread([impl = impl_.get()] { impl->WriterLoop(); });
    LogInfo(kSelf, "**** Log iniciado ****");
}

TLogArquivo::~TLogArquivo() {
    Close();
    WaitForMaintenance();
}

void TLogArquivo::Close() {
    {
        std::lock_guard lock(impl_->queueMutex);
        if (impl_->closed || impl_->stopping) return;
    }
    LogInfo(kSelf, "**** Log finalizado ****");
    {
        std::lock_guard lock(impl_->queueMutex);
        impl_->stopping = true;
    }
    impl_->queued.notify_all();
    impl_->writer.join();
    {
        std::lock_guard lock(impl_->queueMutex);
        impl_->closed = true;
    }
    impl_->written.notify_all();
    WaitForMaintenance();
}

void TLogArquivo::LogWarning(std::string_view sender, std::string_view message) {
    WriteEntry(sender, "ALERTA", message);
}

void TLogArquivo::LogDebug(std::string_view sender, std::string_view message) {
    WriteEntry(sender, "DEBUG", message);
}

void TLogArquivo::LogError(std::string_view sender, std::string_view message) {
    WriteEntry(sender, "ERRO", message);
}

void TLogArquivo::LogInfo(std::string_view sender, std::string_view message) {
    WriteEntry(sender, "INFO", message);
}

void TLogArquivo::WriteEntry(std::string_view sender, std::string_view level,
                             std::string_view message) {
    try {
        // The time stamp is the call's, read with the same clock reading that picks the
        // file, so a line's date always matches the file it lands in.
        const std::tm now = LocalTime(impl_->clock());
        Entry entry{impl_->FileNameFor(now), now, static_cast<std::uint32_t>(::gettid()),
                    std::string(level), std::string(sender), std::string(message)};
        std::unique_lock lock(impl_->queueMutex);
        if (impl_->stopping) {
            // The writer is stopping (process exit): once it has drained the queue, write on
            // the caller's thread, keeping the call order.
            impl_->written.wait(lock, [&] { return impl_->closed; });
            lock.unlock();
            WriteBatch({std::move(entry)}, impl_->disk);
            return;
        }
        impl_->queue.push_back(std::move(entry));
        ++impl_->enqueuedCount;
        lock.unlock();
        impl_->queued.notify_one();
    } catch (...) {
    }
}

fs::path TLogArquivo::CurrentFileName() {
    return impl_->FileNameFor(LocalTime(impl_->clock()));
}

const fs::path& TLogArquivo::LogFolder() const {
    return impl_->folder;
}

const std::string& TLogArquivo::Name() const {
    return impl_->name;
}

std::shared_future<void> TLogArquivo::StartMaintenance() {
    const std::tm today = LocalTime(impl_->clock());
    std::shared_future<void> run =
        std::async(std::launch::async, [folder = impl_->folder, today, &disk = impl_->disk] {
            ArchiveLargeFiles(folder, today, disk);
        }).share();
    std::lock_guard lock(impl_->maintenanceMutex);
    std::erase_if(impl_->maintenance, [](const std::shared_future<void>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    impl_->maintenance.push_back(run);
    return run;
}

void TLogArquivo::WaitForMaintenance() {
    std::vector<std::shared_future<void>> runs;
    {
        std::lock_guard lock(impl_->maintenanceMutex);
        runs = impl_->maintenance;
    }
    for (const auto& run : runs) run.wait();
}

void TLogArquivo::Flush() {
    std::unique_lock lock(impl_->queueMutex);
    const std::uint64_t target = impl_->enqueuedCount;
    impl_->written.wait(lock, [&] { return impl_->closed || impl_->writtenCount >= target; });
}
