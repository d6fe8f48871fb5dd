/*
 * Loads PARAMDAV with its dependent tables, along with the PARADIV and PARADIVEMP key-value rows.
 * Generic rows are mapped onto records through each model's property list, which requires every
 * column except one named newer column. A branch's PARAMDAV load then fills each dependent record
 * through a set of DAOs built once on the same connection.
 */
#include "data/ParametrosDao.h"

#include "data/funcoes.h"
#include "data/uFuncoesBD.h"

#include <cstring>

namespace {

// A record from the current row, every column read by name; the newer column, when named,
// only when the result set has it.
template <class M>
std::unique_ptr<M> FromRow(const db::Query& q, const char* newerColumn = nullptr) {
    auto record = std::make_unique<M>();
    for (const auto& p : M::Properties()) {
        // Every property except the newer one is read through Required, so a result set missing
        // any of those columns fails. The newer one is matched by property name and skipped when
        // the result set lacks it.
        if (newerColumn && std::strcmp(p.name, newerColumn) == 0) {
            if (const db::Field* f = q.FindField(p.Column())) model::Assign(*record, p, *f);
        } else {
            model::Assign(*record, p, model::Required(q, p.Column()));
        }
    }
    return record;
}

// The first row of a branch's select, or none.
template <class M>
std::unique_ptr<M> SingleForBranch(db::Connection& c, const std::string& sql, const std::string& codempresa,
                                   const char* newerColumn = nullptr) {
    db::Query q(c);
    q.SetSql(sql);
    q.ParamByName("CODEMPRESA").SetString(codempresa);
    q.Open();
    // Only the first row is read; any further rows for the branch are ignored.
    if (q.Eof()) return nullptr;
    return FromRow<M>(q, newerColumn);
}

// One item per row in the order returned; none for no rows.
template <class List, class M>
std::unique_ptr<List> ListFrom(db::Query& q) {
    q.Open();
    // No rows give a null list, not an empty one, so callers must check for null.
    if (q.Eof()) return nullptr;
    auto list = std::make_unique<List>();
    for (; !q.Eof(); q.Next()) list->Add(FromRow<M>(q));
    return list;
}

template <class List, class M>
std::unique_ptr<List> ListForBranch(db::Connection& c, const std::string& sql, const std::string& codempresa) {
    db::Query q(c);
    q.SetSql(sql);
    q.ParamByName("CODEMPRESA").SetString(codempresa);
    return ListFrom<List, M>(q);
}

}  // namespace

std::unique_ptr<TConfigBalanca> TConfigBalancaDAO::LoadForBranch(const std::string& codempresa) {
    // A blank code returns null without running any query.
    if (TrimText(codempresa).empty()) return nullptr;
    return Load("Where Codempresa = " + QuotedStr(codempresa));
}

std::unique_ptr<TPararentabilidade> TPararentabilidadeDao::Load(const std::string& condition) {
    db::Query q(connection_);
    // "Where 1=1" lets a condition, when given, follow on a new line. Without a condition, the
    // first row of the whole table is used.
    q.SetSql("Select * From Pararentabilidade Where 1=1" + (condition.empty() ? std::string() : "\n" + condition));
    q.Open();
    if (q.Eof()) return nullptr;
    return FromRow<TPararentabilidade>(q);
}

std::unique_ptr<TParambalancadav> TParambalancadavDao::LoadForBranch(const std::string& codempresa) {
    return SingleForBranch<TParambalancadav>(
        connection_, "Select * From Parambalancadav Where Codempresa = :CODEMPRESA", codempresa);
}

std::unique_ptr<TFormapagtodav> TFormapagtodavDaoImpl::LoadForBranch(const std::string& codempresa) {
    // CarteiraDigital is read only when the result set has it, so databases without that column
    // still load.
    return SingleForBranch<TFormapagtodav>(connection_, "Select * From Formapagtodav Where Codempresa = :CODEMPRESA",
                                           codempresa, "CarteiraDigital");
}

std::unique_ptr<TFormapgtoavistanodav> TFormapgtoavistanodavDao::LoadForBranch(const std::string& codempresa) {
    return SingleForBranch<TFormapgtoavistanodav>(
        connection_, "Select * From Formapgtoavistanodav Where Codempresa = :CODEMPRESA", codempresa);
}

std::unique_ptr<TColModelorelatoriodav> TModelorelatoriodavDaoImpl::LoadForBranch(const std::string& codempresa) {
    // Only two columns are selected, and FromRow requires the column of each property, so every
    // property of the model must be one of these two.
    return ListForBranch<TColModelorelatoriodav, TModelorelatoriodav>(
        connection_, "Select Codempresa, Nomemodelorelatorio From Modelorelatoriodav Where Codempresa = :CODEMPRESA",
        codempresa);
}

std::unique_ptr<TColUsuarioalteraprecodav> TUsuarioalteraprecodavDaoImpl::LoadForBranch(
    const std::string& codempresa) {
    return ListForBranch<TColUsuarioalteraprecodav, TUsuarioalteraprecodav>(
        connection_, "Select * From Usuarioalteraprecodav Where Codempresa = :CODEMPRESA", codempresa);
}

std::unique_ptr<TTipodoctocontasreceberdav> TTipodoctocontasreceberdavDao::LoadForBranch(
    const std::string& codempresa) {
    // As with the report models, each property of the record needs to be one of these five
    // selected columns.
    return SingleForBranch<TTipodoctocontasreceberdav>(
        connection_,
        "Select Codempresa, tipodocpgreceber, tipodocpgconvenio, tipodocpgcartao, tipodocpgfinanceira\n"
        "  From Tipodoctocontasreceberdav Where Codempresa = :CODEMPRESA",
        codempresa);
}

std::unique_ptr<TColOrdempesquisaproduto> TOrdempesquisaprodutoDaoImpl::LoadForBranch(
    const std::string& codempresa) {
    db::Query q(connection_);
    // The parameter is named CodEmpresa here, and rows come ordered by OrdemPesq.
    q.SetSql("Select * From Ordempesquisaproduto Where CodEmpresa = :CodEmpresa Order By OrdemPesq");
    q.ParamByName("CodEmpresa").SetString(codempresa);
    return ListFrom<TColOrdempesquisaproduto, TOrdempesquisaproduto>(q);
}

std::unique_ptr<TColPrazoscontraentrega> TPrazoscontraentregaDao::LoadForBranch(const std::string& codempresa) {
    if (TrimText(codempresa).empty()) return nullptr;
    db::Query q(connection_);
    // The code goes into the SQL text through QuotedStr rather than as a parameter; rows come
    // ordered by the first two columns.
    q.SetSql("Select * From Prazoscontraentrega Where Codempresa = " + QuotedStr(codempresa) + "Order By 1,2");
    return ListFrom<TColPrazoscontraentrega, TPrazoscontraentrega>(q);
}

// Holds one DAO per dependent table, all on the TParamdavDao's connection. It is built on the
// first dependents load and reused for later branches.
struct TParamdavDao::Dependents {
    explicit Dependents(db::Connection& c)
        : rentabilidade(c), balanca(c), formapagto(c), avista(c), modelos(c), usuarios(c), tipodocto(c),
          ordem(c), prazos(c), configBalanca(c) {}
    TPararentabilidadeDao rentabilidade;
    TParambalancadavDao balanca;
    TFormapagtodavDaoImpl formapagto;
    TFormapgtoavistanodavDao avista;
    TModelorelatoriodavDaoImpl modelos;
    TUsuarioalteraprecodavDaoImpl usuarios;
    TTipodoctocontasreceberdavDao tipodocto;
    TOrdempesquisaprodutoDaoImpl ordem;
    TPrazoscontraentregaDao prazos;
    TConfigBalancaDAO configBalanca;
};

TParamdavDao::TParamdavDao(db::Connection& c) : TGenericDAO(c, "PARAMDAV") {}
TParamdavDao::~TParamdavDao() = default;

std::unique_ptr<TParamdav> TParamdavDao::LoadForBranch(const std::string& codempresa) {
    // Dependents are loaded only when a PARAMDAV row was found; otherwise null is returned as it
    // is.
    auto record = Load("CODEMPRESA = " + QuotedStr(codempresa));
    if (record) LoadDependents(*record);
    return record;
}

void TParamdavDao::LoadDependents(TParamdav& r) {
    if (!dependents_) dependents_ = std::make_unique<Dependents>(connection_);
    Dependents& d = *dependents_;
    // The branch code is taken from the loaded record. Each call below replaces the matching
    // member, which is null when that table has no rows for the branch.
    const std::string& branch = r.Codempresa;
    // Loaded without a condition, so the first row of Pararentabilidade serves every branch.
    r.Pararentabilidade = d.rentabilidade.Load();
    r.Parambalancadav = d.balanca.LoadForBranch(branch);
    r.Formapagtodav = d.formapagto.LoadForBranch(branch);
    r.Formapgtoavistanodav = d.avista.LoadForBranch(branch);
    r.Modelorelatoriodav = d.modelos.LoadForBranch(branch);
    r.Usuarioalteraprecodav = d.usuarios.LoadForBranch(branch);
    r.Tipodoctocontasreceberdav = d.tipodocto.LoadForBranch(branch);
    r.Ordempesquisaproduto = d.ordem.LoadForBranch(branch);
    // Newer tables: older databases load without them.
    if (TFuncoesBD::UserTableExists(connection_, "PRAZOSCONTRAENTREGA"))
        r.Prazoscontraentrega = d.prazos.LoadForBranch(branch);
    // Table existence is checked on every load; when a table is missing, its member is left as it
    // was.
    if (TFuncoesBD::UserTableExists(connection_, "CONFIGBALANCA"))
        r.ConfigBalanca = d.configBalanca.LoadForBranch(branch);
}

namespace {
void FillParaDiv(TParaDiv& r, const db::Query& q) {
    // All eight columns are required by name, and a null date becomes the zero date.
    r.SetId_descricao(q.FieldByName("ID_DESCRICAO").AsString());
    r.Tipo = q.FieldByName("TIPO").AsString();
    r.CampoString = q.FieldByName("CAMPOSTRING").AsString();
    r.CampoChar = q.FieldByName("CAMPOCHAR").AsString();
    r.CampoDate = q.FieldByName("CAMPODATE").AsDateTime().value_or(db::DateTime{});
    r.CampoInteger = static_cast<int>(q.FieldByName("CAMPOINTEGER").AsInteger());
    r.CampoFloat = q.FieldByName("CAMPOFLOAT").AsDouble();
    r.CampoBlob = q.FieldByName("CAMPOBLOB").AsString();
}
}  // namespace

std::unique_ptr<TParaDiv> TParaDivDao::Load(const std::string& idDescricao) {
    db::Query q(connection_);
    q.SetSql("SELECT ID_DESCRICAO, TIPO, CAMPOSTRING, CAMPOCHAR, CAMPODATE, CAMPOINTEGER, CAMPOFLOAT, CAMPOBLOB\n"
             "  FROM PARADIV\n WHERE ID_DESCRICAO = :ID_DESCRICAO");
    q.ParamByName("ID_DESCRICAO").SetString(idDescricao);
    q.Open();
    auto record = std::make_unique<TParaDiv>();
    // With no row, the record keeps its empty fields rather than being null, which GetParameter
    // relies on.
    if (!q.Eof()) FillParaDiv(*record, q);
    return record;
}

bool TParaDivDao::Save(const TParaDiv& r) {
    try {
        db::Query q(connection_);
        // UPDATE OR INSERT updates the row with the same primary key or inserts a new one. Every
        // column is written, so the fields the type does not use are stored with their defaults.
        q.SetSql("UPDATE OR INSERT INTO PARADIV\n"
                 "  (ID_DESCRICAO, TIPO, CAMPOSTRING, CAMPOCHAR, CAMPODATE, CAMPOINTEGER, CAMPOFLOAT, CAMPOBLOB)\n"
                 "VALUES\n"
                 "  (:ID_DESCRICAO, :TIPO, :CAMPOSTRING, :CAMPOCHAR, :CAMPODATE, :CAMPOINTEGER, :CAMPOFLOAT, "
                 ":CAMPOBLOB)");
        q.ParamByName("ID_DESCRICAO").SetString(r.Id_descricao());
        q.ParamByName("TIPO").SetString(r.Tipo);
        q.ParamByName("CAMPOSTRING").SetString(r.CampoString);
        q.ParamByName("CAMPOCHAR").SetString(r.CampoChar);
        q.ParamByName("CAMPODATE").SetString(DateParameterText(r.CampoDate));
        q.ParamByName("CAMPOINTEGER").SetInteger(r.CampoInteger);
        q.ParamByName("CAMPOFLOAT").SetDouble(r.CampoFloat);
        q.ParamByName("CAMPOBLOB").SetString(r.CampoBlob);
        q.ExecSql();
    } catch (const std::exception& e) {
        throw std::runtime_error(
            std::string("Ocorreu um erro ao tentar inserir ou atualizar os dados da TParaDivDao.\rMotivo: ") +
            e.what());
    }
    // Failures raise instead of returning, so the result is always true.
    return true;
}

std::unique_ptr<TParaDivEmp> TParaDivEmpDao::Load(const std::string& codempresa, const std::string& idDescricao) {
    db::Query q(connection_);
    q.SetSql("SELECT * FROM PARADIVEMP WHERE ID_CODEMPRESA = :ID_CODEMPRESA AND ID_DESCRICAO = :ID_DESCRICAO");
    q.ParamByName("ID_CODEMPRESA").SetString(codempresa);
    q.ParamByName("ID_DESCRICAO").SetString(idDescricao);
    q.Open();
    // Unlike PARADIV, a missing row gives null here.
    if (q.Eof()) return nullptr;
    auto record = std::make_unique<TParaDivEmp>();
    // SELECT * brings the eight PARADIV columns that FillParaDiv requires, plus the branch code.
    FillParaDiv(*record, q);
    record->Id_CodEmpresa = q.FieldByName("ID_CODEMPRESA").AsString();
    // LEGENDA and UTILIZA_PAINEL_REGRAS are optional columns; when they are absent, the record
    // keeps its defaults.
    if (const db::Field* f = q.FindField("LEGENDA")) record->Legenda = f->AsString();
    if (const db::Field* f = q.FindField("UTILIZA_PAINEL_REGRAS"))
        record->Utiliza_Painel_Regras = static_cast<int>(f->AsInteger());
    return record;
}
