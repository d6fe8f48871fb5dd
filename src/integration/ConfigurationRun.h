#pragma once
// One run that changes the set-up (upgrade, table selection, settings save) at a time on a
// database, across every workstation. The claim is a row lock held by an open transaction on
// an attachment of its own: it dies with the process, so a killed run leaves no stale lock.
// Claims nest inside one process (the settings save applies the table selection).
#include "db/Connection.h"

#include <chrono>
#include <cstdint>
#include <string>

class ConfigurationRun {
public:
    // Waits up to Wait() for another run to end, then throws the Portuguese refusal naming the
    // workstation and the time the other run started.
    explicit ConfigurationRun(db::Connection& connection);
    ~ConfigurationRun();
    ConfigurationRun(const ConfigurationRun&) = delete;
    ConfigurationRun& operator=(const ConfigurationRun&) = delete;

    // 10 seconds unless QUORVEL_ESPERA_CONFIGURACAO gives other seconds (tests).
    static std::chrono::milliseconds Wait();
    // The attachment holding this process's claim (0 without one): not one of "the others".
    static std::int64_t ClaimAttachment();
    // The table of the claim; never offered for capture.
    static constexpr const char* kTable = "INTEGCONFIGEXEC";
};
