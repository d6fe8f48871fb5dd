#pragma once
// The session of the logged user: branch, branches, user, date, system and access levels.
// One per process, filled by the login.
#include "data/UFiliais.h"
#include "db/DateTime.h"
#include "login/UCadusua.h"
#include "login/UNivelAcesso.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Kept with the session for the suite's other programs; this program does not use it.
struct TProcessos {
    int Contador = 0;
    std::vector<std::string> Lista;
};

class TSessao {
public:
    static TSessao& getInstancia();

    void setFilialLogada(const std::string& codigo);
    const TFiliais& getFilialLogada() const;
    void setFiliais();
    // None before the first setFiliais or when FILIAIS is empty.
    const TColFiliais* getFiliais() const { return filiais_.get(); }
    void setEmpresa(const std::string& nome) { empresa_ = nome; }
    const std::string& getEmpresa() const { return empresa_; }
    void setData(const db::DateTime& data) { data_ = data; }
    const db::DateTime& getData() const { return data_; }
    void setUsuarioLogado(const std::string& usuario);
    const TCadusua& getUsuarioLogado() const;
    db::DateTime getDataHoraServidor() const;
    void setSistema(const std::string& codigo);
    std::string getSistema() const;
    void setVersao(const std::string& versao) { versao_ = versao; }
    const std::string& getVersao() const { return versao_; }
    const std::string& getNomeMaquina();
    void setNivelAcesso(const std::string& nivel, const std::string& form);
    void limparNiveisAcesso() { niveis_.reset(); }
    // None before the first setNivelAcesso after a clearing.
    const TColNivelAcesso* getNiveisAcesso() const { return niveis_.get(); }
    TProcessos& getProcessos() { return processos_; }

    // A fresh session (tests; the program keeps one for its whole life).
    static void ResetForTests();

private:
    TSessao() = default;

    std::unique_ptr<TFiliais> filialLogada_;
    std::unique_ptr<TColFiliais> filiais_;
    std::string empresa_;
    db::DateTime data_;
    std::unique_ptr<TCadusua> usuarioLogado_;
    std::unique_ptr<TColNivelAcesso> niveis_;
    std::uint8_t sistema_ = kSistemaDesconhecido;
    std::string versao_;
    std::optional<std::string> nomeMaquina_;
    TProcessos processos_;

    // The suite's module codes belong to its other programs; every code this program
    // meets, its own "INT" included, is the unknown module, which reads back empty.
    static constexpr std::uint8_t kSistemaDesconhecido = 20;
};
