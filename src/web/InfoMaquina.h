#pragma once
// The workstation's identity for the version registry: the serial of the disk holding the
// program folder, else the machine id's first 8 hexadecimal digits, else empty.
#include <string>

class TInfoMaquina {
public:
    static TInfoMaquina& get();
    std::string SerialDisco() const;

    // Tests: where the lookups start (sysfs root, udev data folder, machine-id file).
    struct Sources {
        std::string sysfs = "/sys", udev = "/run/udev/data", machineId = "/etc/machine-id";
    };
    static std::string SerialFor(const std::string& folder, const Sources& sources);
};
