/*
 * Holds the process's one session in a unique_ptr slot that getInstancia fills on first use and
 * ResetForTests empties. The setters for branch, branches and user fetch their records through the
 * business objects, and the server time is read on the shared connection. Failures come back as
 * runtime_error with the session's own message first. The getters for an unset branch or user
 * throw instead of returning empty.
 */
#include "login/USessao.h"

#include "data/FilialBO.h"
#include "data/UConexao.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "login/UsuarioBO.h"

#include <stdexcept>

namespace {
// Declared ahead so getInstancia can use it before its definition further down.
std::unique_ptr<TSessao>& Slot();
}

TSessao& TSessao::getInstancia() {
    auto& slot = Slot();
    if (!slot) slot.reset(new TSessao());
    return *slot;
}

void TSessao::ResetForTests() { Slot().reset(); }

namespace {
std::unique_ptr<TSessao>& Slot() {
    static std::unique_ptr<TSessao> session;
    return session;
}

std::runtime_error Wrapped(const char* first, const std::exception& e) {
    return std::runtime_error(std::string(first) + "\r" + e.what());
}
}  // namespace

void TSessao::setFilialLogada(const std::string& codigo) {
    // Cleared first, so after a failed lookup getFilialLogada throws rather than keep the previous
    // branch.
    filialLogada_.reset();
    try {
        filialLogada_ = TFilialBO::getInstancia().FindBranch(codigo);
    } catch (const std::exception& e) {
        throw Wrapped("Falha ao definir a filial logada.", e);
    }
}

const TFiliais& TSessao::getFilialLogada() const {
    if (!filialLogada_) throw std::runtime_error("Filial Logada não definida.");
    return *filialLogada_;
}

void TSessao::setFiliais() {
    filiais_.reset();
    try {
        filiais_ = TFilialBO::getInstancia().ListBranchRecords("", "");
    } catch (const std::exception& e) {
        throw Wrapped("Falha ao definir a coleção de filial.", e);
    }
}

void TSessao::setUsuarioLogado(const std::string& usuario) {
    try {
        // Not cleared first: a failure keeps the previous user, while a name buscarUsuario does
        // not find leaves no user, so getUsuarioLogado then throws.
        usuarioLogado_ = TUsuarioBO::getInstancia().buscarUsuario(usuario);
    } catch (const std::exception& e) {
        throw Wrapped("Falha ao definir usuário logado.", e);
    }
}

const TCadusua& TSessao::getUsuarioLogado() const {
    if (!usuarioLogado_) throw std::runtime_error("Usuário logado não definido.");
    return *usuarioLogado_;
}

db::DateTime TSessao::getDataHoraServidor() const {
    try {
        db::Query q(TConexao::getInstancia().GetConnection());
        q.SetSql("SELECT CURRENT_TIMESTAMP DATASERVIDOR FROM RDB$DATABASE");
        q.Open();
        return q.FieldByName("DATASERVIDOR").AsDateTime().value();
    } catch (const std::exception&) {
        // The underlying message is dropped; only this fixed text reaches the caller.
        throw std::runtime_error("Falha ao buscar data/hora do servidor.");
    }
}

void TSessao::setSistema(const std::string&) { sistema_ = kSistemaDesconhecido; }

std::string TSessao::getSistema() const { return {}; }

const std::string& TSessao::getNomeMaquina() {
    if (!nomeMaquina_) nomeMaquina_ = LocalComputerName();
    return *nomeMaquina_;
}

void TSessao::setNivelAcesso(const std::string& nivel, const std::string& form) {
    if (!niveis_) niveis_ = std::make_unique<TColNivelAcesso>();
    niveis_->Set(form, NivelFromText(nivel));
}
