/*
 * Writes and looks up movement-log rows through TMovlogDao on the application's shared connection.
 * RegisterMovement fills a row from the session (server date, logged user, system) plus the local
 * clock's time. Both methods turn any failure into one runtime_error with a Portuguese prefix.
 */
#include "movlog/LogBO.h"

#include "data/UConexao.h"
#include "data/funcoes.h"
#include "movlog/MovlogDao.h"
#include "login/USessao.h"

#include <fmt/format.h>

#include <array>
#include <ctime>
#include <stdexcept>

TLogBO& TLogBO::getInstancia() {
    static TLogBO instance;
    return instance;
}

std::string TLogBO::ActionText(int actionCode) {
    // Indexed by action code: 0 is "Inclusão", 13 "Erro", 14 "Conferência Cega".
    static const std::array<const char*, 15> texts = {
        "Inclusão",    "Exclusão", "Alteração", "Desativou",     "Liquidação", "Protesto",
        "Prorrogação", "Transferência", "Estorno", "Liberação", "Recusa",     "Reimpressao",
        "Acesso Remoto", "Erro",   "Conferência Cega"};
    if (actionCode < 0 || actionCode >= static_cast<int>(texts.size())) return {};
    return texts[static_cast<std::size_t>(actionCode)];
}

std::string TLogBO::StoredTableName(const std::string& tableName) { return Utf8Left(UpperText(tableName), 30); }

namespace {

std::string NowTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The time comes from this machine's clock, while Data comes from the server through the
    // session, so the two can disagree.
    localtime_r(&now, &local);
    return fmt::format("{:02}:{:02}:{:02}", local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

bool TLogBO::RegisterMovement(const std::string& tableName, const std::string& key, const std::string& note,
                              int actionCode) {
    try {
        TMovlogDao dao(TConexao::getInstancia().GetConnection());
        TMovlog m;
        auto& sessao = TSessao::getInstancia();
        m.Acao = ActionText(actionCode);
        m.Hora = NowTime();
        m.Data = sessao.getDataHoraServidor();
        m.Nometab = StoredTableName(tableName);
        m.Chave = key;
        m.Usuario = sessao.getUsuarioLogado().Usuario;
        m.Sistema = sessao.getSistema();
        m.Observacao = note;
        dao.Insert(m);
        // Never false: a failure throws instead.
        return true;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Falha ao registrar Log da movimentação.\r") + e.what());
    }
}

bool TLogBO::MovementExists(const std::string& condition) {
    if (condition.empty()) return false;
    try {
        return TMovlogDao(TConexao::getInstancia().GetConnection()).Load(condition) != nullptr;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Falha ao verificar existência de Log.\r") + e.what());
    }
}
