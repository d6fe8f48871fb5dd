#pragma once
// The suite's technical log: one text file per day in the program folder's log/ folder,
// in Windows-1252 like the suite's other files. One background writer appends the lines in
// call order, so a caller never waits for the disk.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>

class TLogArquivo {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // StartMaintenance archives the log files larger than this.
    static constexpr std::uintmax_t kMaxFileSize = 10'485'760;

    // The log of the process, named after the executable. Created on first use; when the
    // process exits its closing line is written and every queued line reaches the file.
    static TLogArquivo& getInstancia();

    // A log of its own in <program folder>/log/ (created when missing). An empty name takes
    // the executable's file name without extension. The clock decides the day's file and the
    // time stamps; the system clock when empty.
    explicit TLogArquivo(std::string name = {}, Clock clock = {});
    // Writes the closing line, then waits for the queue and any maintenance run.
    ~TLogArquivo();
    TLogArquivo(const TLogArquivo&) = delete;
    TLogArquivo& operator=(const TLogArquivo&) = delete;

    // One line at that level; they return at once and never throw. `sender` is the class
    // name of the object the line is written for; empty shows as "*". A message of several
    // lines (CR, LF or CR LF between them) gives one log line each, every one with the full
    // prefix; other control characters are written as "\xNN" (tabs stay).
    void LogWarning(std::string_view sender, std::string_view message);
    void LogDebug(std::string_view sender, std::string_view message);
    void LogError(std::string_view sender, std::string_view message);
    void LogInfo(std::string_view sender, std::string_view message);
    void WriteEntry(std::string_view sender, std::string_view level, std::string_view message);

    // Today's file: <log folder>/Log<name><yyyymmdd>.txt, following the clock past midnight.
    std::filesystem::path CurrentFileName();
    const std::filesystem::path& LogFolder() const;
    const std::string& Name() const;

    // Archives, in the background, every "*.txt*" file of the log folder larger than
    // kMaxFileSize into <log folder>/<file name without extension>-<yyyy-mm-dd>.zip and
    // deletes it once the archive is written. Returns at once; errors are swallowed.
    std::shared_future<void> StartMaintenance();
    // Waits for every maintenance run started so far.
    void WaitForMaintenance();
    // Waits until every line queued so far is in its file.
    void Flush();

private:
    struct Impl;
    void Close();

    std::unique_ptr<Impl> impl_;
};
