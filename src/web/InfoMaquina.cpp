/*
 * Finds a workstation serial on Linux. The device number of the program folder's filesystem leads,
 * through its sysfs block entry, to the whole disk. That disk's serial is read from sysfs, or else
 * from udev's data file for the disk. Failing both, the machine id's first 8 hex digits are used,
 * upper-cased. Sources lets every lookup root be redirected, and SerialDisco turns any exception
 * into an empty result.
 */
#include "web/InfoMaquina.h"

#include "platform/ProgramFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace fs = std::filesystem;

namespace {

std::string Trimmed(std::string s) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0 || c == 0; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && blank(static_cast<unsigned char>(s[b]))) ++b;
    return s.substr(b);
}

std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    // A file that cannot be opened leaves the line empty, so callers get "" rather than an error.
    std::getline(in, line);
    return Trimmed(line);
}

// The serial of the whole disk behind a block device's sysfs folder.
std::string DiskSerial(const fs::path& device, const TInfoMaquina::Sources& s) {
    std::error_code ec;
    fs::path disk = fs::canonical(device, ec);
    if (ec) return {};
    // A partition's folder holds a "partition" file and sits inside its disk's folder, so
    // .../sda/sda1 becomes .../sda.
    if (fs::exists(disk / "partition")) disk = disk.parent_path();
    for (const char* name : {"serial", "device/serial"}) {
        const std::string serial = FirstLine(disk / name);
        if (!serial.empty()) return serial;
    }
    const std::string dev = FirstLine(disk / "dev");  // "major:minor" of the disk
    if (dev.empty()) return {};
    // udev names its block-device data file "b" followed by major:minor, for example b8:0.
    std::ifstream udev(fs::path(s.udev) / ("b" + dev));
    std::string line;
    while (std::getline(udev, line))
        if (line.rfind("E:ID_SERIAL_SHORT=", 0) == 0) return Trimmed(line.substr(18));
    return {};
}

}  // namespace

TInfoMaquina& TInfoMaquina::get() {
    static TInfoMaquina instance;
    return instance;
}

std::string TInfoMaquina::SerialFor(const std::string& folder, const Sources& s) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        // For example, device 8:1 looks up <sysfs>/dev/block/8:1, which canonical then resolves to
        // the real device folder.
        const std::string id = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
        const std::string serial = DiskSerial(fs::path(s.sysfs) / "dev/block" / id, s);
        if (!serial.empty()) return serial;
    }
    std::string machine = FirstLine(s.machineId);
    // Used only when the first 8 characters are all hex digits; otherwise the result is empty.
    if (machine.size() >= 8 && std::all_of(machine.begin(), machine.begin() + 8,
                                           [](unsigned char c) { return std::isxdigit(c) != 0; })) {
        machine.resize(8);
        std::transform(machine.begin(), machine.end(), machine.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return machine;
    }
    return {};
}

std::string TInfoMaquina::SerialDisco() const {
    try {
        return SerialFor(platform::ProgramFolder().string(), Sources{});
    } catch (...) {
        return {};
    }
}
