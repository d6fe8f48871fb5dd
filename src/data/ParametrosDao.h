#pragma once
// Readers of the parameter tables; only TParaDivDao also writes. Every DAO works on a
// connection it does not own; the caller owns what it returns.
#include "data/ParametrosModels.h"
#include "data/UGenericDAO.h"

#include <memory>
#include <string>

class TParanfDao : public TGenericDAO<TParanf> {
public:
    explicit TParanfDao(db::Connection& c) : TGenericDAO(c, "PARANF") {}
    // The first row.
    std::unique_ptr<TParanf> LoadParanf() { return Load(""); }
};

class TConfigBalancaDAO : public TGenericDAO<TConfigBalanca> {
public:
    explicit TConfigBalancaDAO(db::Connection& c) : TGenericDAO(c, "CONFIGBALANCA") {}
    // None, without a query, for a blank branch code.
    std::unique_ptr<TConfigBalanca> LoadForBranch(const std::string& codempresa);
};

class TPararentabilidadeDao {
public:
    explicit TPararentabilidadeDao(db::Connection& c) : connection_(c) {}
    // The first row; the condition, when given, is a further line after "Where 1=1".
    std::unique_ptr<TPararentabilidade> Load(const std::string& condition = {});

private:
    db::Connection& connection_;
};

class TParambalancadavDao {
public:
    explicit TParambalancadavDao(db::Connection& c) : connection_(c) {}
    std::unique_ptr<TParambalancadav> LoadForBranch(const std::string& codempresa);

private:
    db::Connection& connection_;
};

class TFormapagtodavDaoImpl {
public:
    explicit TFormapagtodavDaoImpl(db::Connection& c) : connection_(c) {}
    std::unique_ptr<TFormapagtodav> LoadForBranch(const std::string& codempresa);

private:
    db::Connection& connection_;
};

class TFormapgtoavistanodavDao {
public:
    explicit TFormapgtoavistanodavDao(db::Connection& c) : connection_(c) {}
    std::unique_ptr<TFormapgtoavistanodav> LoadForBranch(const std::string& codempresa);

private:
    db::Connection& connection_;
};

class TModelorelatoriodavDaoImpl {
public:
    explicit TModelorelatoriodavDaoImpl(db::Connection& c) : connection_(c) {}
    std::unique_ptr<TColModelorelatoriodav> LoadForBranch(const std::string& codempresa);

private:
    db::Connection& connection_;
};

class TUsuarioalteraprecodavDaoImpl {
public:
    explicit TUsuarioalteraprecodavDaoImpl(db::Connection& c) : connection_(c) {}
    std::unique_ptr<TColUsuarioalteraprecodav> LoadForBranch(const std::string& codempresa);

private:
    db::Connection& connection_;
};

class TTipodoctocontasreceberdavDao {
public:
    explicit TTipodoctocontasreceberdavDao(db::Connection& c) : connection_(c) {}
    std::unique_ptr<TTipodoctocontasreceberdav> LoadForBranch(const std::string& codempresa);

private:
    db::Connection& connection_;
};

class TOrdempesquisaprodutoDaoImpl {
public:
    explicit TOrdempesquisaprodutoDaoImpl(db::Connection& c) : connection_(c) {}
    std::unique_ptr<TColOrdempesquisaproduto> LoadForBranch(const std::string& codempresa);

private:
    db::Connection& connection_;
};

class TPrazoscontraentregaDao {
public:
    explicit TPrazoscontraentregaDao(db::Connection& c) : connection_(c) {}
    // None, without a query, for a blank branch code.
    std::unique_ptr<TColPrazoscontraentrega> LoadForBranch(const std::string& codempresa);

private:
    db::Connection& connection_;
};

class TParamdavDao : public TGenericDAO<TParamdav> {
public:
    explicit TParamdavDao(db::Connection& c);
    ~TParamdavDao() override;
    // The branch's record with its dependents, or none.
    std::unique_ptr<TParamdav> LoadForBranch(const std::string& codempresa);
    void LoadDependents(TParamdav& record);

private:
    struct Dependents;
    std::unique_ptr<Dependents> dependents_;  // created on first use, on the same connection
};

class TParaDivDao {
public:
    explicit TParaDivDao(db::Connection& c) : connection_(c) {}
    // Always a record; its fields stay empty when the row does not exist.
    std::unique_ptr<TParaDiv> Load(const std::string& idDescricao);
    // UPDATE OR INSERT on the key. An unset date is written as 30.12.1899 00:00:00, as the
    // suite's other programs expect.
    bool Save(const TParaDiv& record);

private:
    db::Connection& connection_;
};

class TParaDivEmpDao {
public:
    explicit TParaDivEmpDao(db::Connection& c) : connection_(c) {}
    std::unique_ptr<TParaDivEmp> Load(const std::string& codempresa, const std::string& idDescricao);

private:
    db::Connection& connection_;
};
