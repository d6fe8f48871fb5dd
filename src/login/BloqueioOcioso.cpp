/*
 * Turns the minutes in CadUsua.TempoOcioso into the idle timer's interval in milliseconds, capped
 * at the timer's limit.
 */
#include "login/BloqueioOcioso.h"

#include "data/funcoes.h"
#include "db/Query.h"

#include <algorithm>

std::uint32_t IntervaloOcioso(std::optional<std::int64_t> minutos) {
    if (!minutos || *minutos <= 0) return 0;
    // Computed wide: 71,583 minutes or more would wrap in 32 bits to a tiny interval.
    const std::int64_t limite = kMaiorIntervaloOcioso / 60000 + 1;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(std::min(*minutos, limite) * 60000, kMaiorIntervaloOcioso));
}

std::optional<std::uint32_t> TempoOciosoDoUsuario(db::Connection& connection, const std::string& usuario) {
    db::Query q(connection);
    q.SetSql("Select * from CadUsua\nWhere Usuario = :PUsuario");
    q.ParamByName("PUsuario").SetString(usuario);
    q.Open();
    if (q.Eof()) return std::nullopt;
    // The column is looked up by its upper-cased name, so a table without it yields 0 rather than
    // an error.
    for (std::size_t i = 0; i < q.FieldCount(); ++i) {
        const auto& f = q.FieldAt(i);
        if (UpperText(f.Name()) == "TEMPOOCIOSO")
            return IntervaloOcioso(f.IsNull() ? std::nullopt : std::optional<std::int64_t>(f.AsInteger()));
    }
    return 0;
}
