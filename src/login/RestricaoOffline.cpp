/*
 * Clears the restriction flag on every call. Only for FAT on a qualifying offline server does it
 * set the flag and rewrite the form table, keeping FPDVNFISC's level and setting every other form
 * to "1".
 */
#include "login/RestricaoOffline.h"

#include "data/ClassTratamentoOffline.h"

void AplicarRestricaoOffline(db::Connection& connection, const std::string& sistema, const std::string& codFilial,
                             const std::function<FormNivelTable&()>& tabela) {
    TTratamentoOffline::SetRestrictedAccess(0);
    if (sistema != "FAT") return;
    TTratamentoOffline offline(connection);
    if (!offline.UsesOfflineIntegration() || !offline.IsOfflineServer() || !offline.IsRegisteredMachine(codFilial) ||
        offline.UsesCentralBranchRegistry())
        return;
    TTratamentoOffline::SetRestrictedAccess(1);
    FormNivelTable& t = tabela();
    // Copied first because Clear empties the vector Rows refers to; rows go back in their original
    // order.
    std::vector<FormNivelTable::Row> rows = t.Rows();
    t.Clear();
    for (auto& r : rows) t.Append(r.Form, r.Form == "FPDVNFISC" ? r.Nivel : "1");
}
