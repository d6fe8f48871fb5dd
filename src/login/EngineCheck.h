#pragma once
// The login's engine compatibility checks: the server engine's version (E), the database's
// on-disk structure (O) and the version of this workstation's own engine (L).
#include "db/Connection.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct EngineVersions {
    std::string servidor;  // E
    std::string ods;       // O, "major.minor"
    std::string local;     // L, "a.b.c.d" or empty
};

struct EngineVerdict {
    enum class Kind { Warning, Error };
    struct Message {
        Kind kind;
        std::string text;
    };
    std::vector<Message> messages;
    bool encerra = false;  // the program must end
};

// The version this workstation's server program prints with -z, asked once per process:
// /usr/sbin/firebird or the program QUORVEL_FIREBIRD_LOCAL names. Empty when the program is
// missing, fails, prints nothing recognisable or has not answered within 5 s.
std::string FVersaoFirebirdLocal();
// Tests: a fixed answer instead of the program (nullopt asks the program again).
void SetVersaoFirebirdLocalForTests(std::optional<std::string> version);
// One run of a server program with -z, without the process-wide cache.
std::string AskFirebirdLocalVersion(const std::string& program, std::chrono::milliseconds limit);
// The "a.b.c.d" part of the server program's banner, or empty.
std::string ParseFirebirdBanner(const std::string& banner);

// E and O by the login's queries, L by FVersaoFirebirdLocal.
EngineVersions ReadEngineVersions(db::Connection& connection);

// Checks A to D in their order. A, B (11.2 with a local 2.1), C (11.2 with a server 2.1) and
// D end the program; B and C for structure 11.1 with 2.5 only warn. D refuses engines this
// build cannot serve: older than 2.5 or newer than 5.x.
EngineVerdict CheckEngines(const EngineVersions& v);

inline constexpr const char* kEngineA =
    "O Firebird instalado neste computador, é incompatível com o Firebird instalado no servidor!\r"
    "Solicitamos que entre em contato com o suporte para adequação do sistema.";
inline constexpr const char* kEngineB =
    "O Firebird instalado neste computador, é incompatível com a versão do banco de dados!\r"
    "Solicitamos que entre em contato com o suporte para adequação do sistema.";
inline constexpr const char* kEngineC =
    "O Firebird instalado no servidor, é incompatível com a versão do banco de dados!\r"
    "Solicitamos que entre em contato com o suporte para adequação do sistema.";
inline constexpr const char* kEngineD =
    "A versão instalada do Firebird é incompatível com o sistema.\rEntre em contato com o Suporte Técnico.";
