#pragma once
// The entry to the branch records on the shared connection.
#include "data/UFiliais.h"

#include <memory>
#include <string>

class TFilialBO {
public:
    static TFilialBO& getInstancia();

    // None when the branch does not exist; failures come back as
    // "Falha ao buscar dados da Filial "CODE".\r" + the reason.
    std::unique_ptr<TFiliais> FindBranch(const std::string& code);
    // Condition and order: program-written SQL fragments (see TFiliaisDao::ListBranches).
    // Failures: "Falha ao buscar lista de filiais.\r" + the reason.
    std::unique_ptr<TColFiliais> ListBranchRecords(const std::string& condition, const std::string& order);

private:
    TFilialBO() = default;
};
