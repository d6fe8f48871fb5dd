#pragma once
// The idle time a login arms, from the user's CadUsua.TempoOcioso minutes.
#include <cstdint>
#include <optional>
#include <string>

namespace db {
class Connection;
}

// The longest interval the watcher's timer takes.
inline constexpr std::uint32_t kMaiorIntervaloOcioso = 2147483647u;

// Minutes to milliseconds, capped at the timer's longest interval; none, zero or negative: 0
// (no lock).
std::uint32_t IntervaloOcioso(std::optional<std::int64_t> minutos);

// The interval for the user (name as the login field holds it): 0 when the column is missing,
// NULL or not positive; none when the user has no row.
std::optional<std::uint32_t> TempoOciosoDoUsuario(db::Connection& connection, const std::string& usuario);
