/*
 * Gives one shared entry to branch records. Each call builds a new DAO on the shared connection
 * and re-raises any error with a message naming what was sought.
 */
#include "data/FilialBO.h"

#include "data/UConexao.h"

#include <stdexcept>

TFilialBO& TFilialBO::getInstancia() {
    // Built on first use and kept until the program ends.
    static TFilialBO instance;
    return instance;
}

std::unique_ptr<TFiliais> TFilialBO::FindBranch(const std::string& code) {
    try {
        TFiliaisDao dao(TConexao::getInstancia().GetConnection());
        return dao.LoadBranch(code);
    } catch (const std::exception& e) {
        throw std::runtime_error("Falha ao buscar dados da Filial \"" + code + "\".\r" + e.what());
    }
}

std::unique_ptr<TColFiliais> TFilialBO::ListBranchRecords(const std::string& condition, const std::string& order) {
    try {
        TFiliaisDao dao(TConexao::getInstancia().GetConnection());
        return dao.ListBranches(condition, order);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Falha ao buscar lista de filiais.\r") + e.what());
    }
}
