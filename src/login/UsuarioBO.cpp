#include "login/UsuarioBO.h"

#include "data/UConexao.h"
#include "data/funcoes.h"
#include "login/UCadusuaDao.h"

#include <stdexcept>

TUsuarioBO& TUsuarioBO::getInstancia() {
    static TUsuarioBO instance;
    return instance;
}

std::unique_ptr<TCadusua> TUsuarioBO::buscarUsuario(const std::string& usuario) {
    // A name no CADUSUA row can hold is no user; the engine would only refuse the statement.
    if (!FitsColumn(usuario, kUsuarioColumnWidth)) return nullptr;
    try {
        TCadusuaDao dao(TConexao::getInstancia().GetConnection());
        return dao.buscar(usuario);
    } catch (const std::exception& e) {
        throw std::runtime_error("Falha ao buscar dados do usuário \"" + usuario + "\".\r" + e.what());
    }
}
