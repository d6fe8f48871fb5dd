/*
 * Maps MOVLOG rows to TMovlog and back with plain queries on the connection it was given. Load
 * fetches one matching row; Insert writes one row with every text cut to its column width. Both
 * report failures as exceptions.
 */
#include "movlog/MovlogDao.h"

#include "data/funcoes.h"
#include "db/Query.h"

#include <stdexcept>

std::unique_ptr<TMovlog> TMovlogDao::Load(const std::string& condition) {
    db::Query q(connection_);
    // First 1 limits the fetch to one row; with no ORDER BY, the database chooses which matching
    // row comes back.
    q.SetSql("Select First 1 Nometab, Chave, Acao, Usuario, Data, Hora, Sistema, Observacao From Movlog Where " +
             condition);
    q.Open();
    if (q.Eof()) return nullptr;
    auto m = std::make_unique<TMovlog>();
    m->Nometab = q.FieldByName("Nometab").AsString();
    m->Chave = q.FieldByName("Chave").AsString();
    m->Acao = q.FieldByName("Acao").AsString();
    m->Usuario = q.FieldByName("Usuario").AsString();
    // A null date leaves Data at the struct's default value.
    if (const auto d = q.FieldByName("Data").AsDateTime()) m->Data = *d;
    m->Hora = q.FieldByName("Hora").AsString();
    m->Sistema = q.FieldByName("Sistema").AsString();
    m->Observacao = q.FieldByName("Observacao").AsString();
    return m;
}

void TMovlogDao::Insert(const TMovlog& movlog) {
    try {
        db::Query q(connection_);
        q.SetSql("INSERT INTO Movlog (Nometab, Chave, Acao, Usuario, Data, Hora, Sistema, Observacao)\n"
                 "VALUES (:Nometab, :Chave, :Acao, :Usuario, :Data, :Hora, :Sistema, :Observacao)");
        // Widths are Nometab 30, Chave 50, Acao 20, Usuario 10, Hora 8, Sistema 3 and Observacao
        // 250; a 300-character note keeps its first 250.
        q.ParamByName("Nometab").SetString(Utf8Left(movlog.Nometab, 30));
        q.ParamByName("Chave").SetString(Utf8Left(movlog.Chave, 50));
        q.ParamByName("Acao").SetString(Utf8Left(movlog.Acao, 20));
        q.ParamByName("Usuario").SetString(Utf8Left(movlog.Usuario, 10));
        // Stored as its "dd.mm.yyyy hh:nn:ss" text gives it: whole seconds.
        db::DateTime data = movlog.Data;
        data.fraction = 0;
        q.ParamByName("Data").SetDateTime(data);
        q.ParamByName("Hora").SetString(Utf8Left(movlog.Hora, 8));
        q.ParamByName("Sistema").SetString(Utf8Left(movlog.Sistema, 3));
        q.ParamByName("Observacao").SetString(Utf8Left(movlog.Observacao, 250));
        q.ExecSql();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Ocorreu um erro ao tentar inserir os dados da TMovlogDao.\rMotivo: ") +
                                 e.what());
    }
}
