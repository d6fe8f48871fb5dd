/*
 * Reads FILIAIS rows into TFiliais records, each owning its own copy of its city and state record.
 * ListBranches opens the list, resolves each property's field once in Columns, has Lookups read
 * all needed cities and states in two statements, then builds one record per row; a guard empties
 * that cache on every way out. LoadBranch empties the cache first, so its lookups query one code
 * at a time and remember each answer. Codes are compared with trailing blanks removed, and a null
 * cache entry records a code known to have no row.
 */
#include "data/UFiliais.h"

#include "data/funcoes.h"

namespace {

using P = model::Property<TFiliais>;
const P kRequired[] = {
    {"Codempresa", &TFiliais::Codempresa},
    {"Nomeempresa", &TFiliais::Nomeempresa},
    {"Cgc", &TFiliais::Cgc},
    {"Inscest", &TFiliais::Inscest},
    {"Endereco", &TFiliais::Endereco},
    {"Bairro", &TFiliais::Bairro},
    {"Estado", &TFiliais::Estado},
    {"Cep", &TFiliais::Cep},
    {"Codcidade", &TFiliais::Codcidade},
    {"Razaosocial", &TFiliais::Razaosocial},
    {"Telefone", &TFiliais::Telefone},
    {"Mascaractb", &TFiliais::Mascaractb},
    {"Abertoinicio", &TFiliais::Abertoinicio},
    {"Abertofim", &TFiliais::Abertofim},
    {"Lancinicio", &TFiliais::Lancinicio},
    {"Lancfim", &TFiliais::Lancfim},
    {"Numeroap", &TFiliais::Numeroap},
    {"Demonstraresucxa", &TFiliais::Demonstraresucxa},
    {"Seriefiliais", &TFiliais::Seriefiliais},
    {"Abertoinifisc", &TFiliais::Abertoinifisc},
    {"Abertofimfisc", &TFiliais::Abertofimfisc},
    {"Email", &TFiliais::Email},
    {"Seriesintegra", &TFiliais::Seriesintegra},
    {"Usaripi", &TFiliais::Usaripi},
    {"Especienf", &TFiliais::Especienf},
    {"Seriesintegrad", &TFiliais::Seriesintegrad},
    {"Registrojunta", &TFiliais::Registrojunta},
    {"Ordemlivroent", &TFiliais::Ordemlivroent},
    {"Ordemlivrosaida", &TFiliais::Ordemlivrosaida},
    {"Ordemlivroregicms", &TFiliais::Ordemlivroregicms},
    {"Ordemdiario", &TFiliais::Ordemdiario},
    {"Ordemrazao", &TFiliais::Ordemrazao},
    {"Contador", &TFiliais::Contador},
    {"Crc", &TFiliais::Crc},
    {"Inscmunicipal", &TFiliais::Inscmunicipal},
    {"Ordemlivroentserv", &TFiliais::Ordemlivroentserv},
    {"Observacaonf", &TFiliais::Observacaonf},
    {"Dadosadicnf", &TFiliais::Dadosadicnf},
    {"Filialativa", &TFiliais::Filialativa},
    {"Nire", &TFiliais::Nire},
    {"Socioprincipal", &TFiliais::Socioprincipal},
    {"Cpfprincipal", &TFiliais::Cpfprincipal},
    {"Nomecontadorprincipal", &TFiliais::Nomecontadorprincipal},
    {"Crcprincipal", &TFiliais::Crcprincipal},
    {"Geraarqecf", &TFiliais::Geraarqecf},
    {"Caminhotxtecf", &TFiliais::Caminhotxtecf},
    {"Numero", &TFiliais::Numero},
    {"Complemento", &TFiliais::Complemento},
    {"Codcnae", &TFiliais::Codcnae},
    {"Logofilial", &TFiliais::Logofilial},
    {"Seriefiliaisservico", &TFiliais::Seriefiliaisservico},
    {"Cfopnotaseried", &TFiliais::Cfopnotaseried},
    {"Sigla", &TFiliais::Sigla},
    {"Codcaps", &TFiliais::Codcaps},
    {"Fax", &TFiliais::Fax},
    {"Cpfcontador", &TFiliais::Cpfcontador},
    {"Cnpjcontador", &TFiliais::Cnpjcontador},
    {"Cepcontador", &TFiliais::Cepcontador},
    {"Enderecocontador", &TFiliais::Enderecocontador},
    {"Numendcontador", &TFiliais::Numendcontador},
    {"Complendcontador", &TFiliais::Complendcontador},
    {"Bairrocontador", &TFiliais::Bairrocontador},
    {"Fonecontador", &TFiliais::Fonecontador},
    {"Faxcontador", &TFiliais::Faxcontador},
    {"Emailcontador", &TFiliais::Emailcontador},
    {"Codcidadecontador", &TFiliais::Codcidadecontador},
    {"Cod_filial_java", &TFiliais::Cod_filial_java},
    {"Contaredutesouraria", &TFiliais::Contaredutesouraria},
    {"Regimetributario", &TFiliais::Regimetributario},
    {"Formaapuracaolpresumido", &TFiliais::Formaapuracaolpresumido},
    {"Version", &TFiliais::Version},
    {"Idfilialjava", &TFiliais::Idfilialjava},
    {"CadEspInss_Cei", &TFiliais::CadEspInss_Cei},
};
// Columns not every result set carries; BranchFromRow assigns each only when present, otherwise
// the member keeps its default, such as 99 for Caracteristica_Tributaria.
const P kOptional[] = {
    {"GeraRetencaoISS", &TFiliais::GeraRetencaoISS},
    {"CST_Padrao_SN", &TFiliais::CST_Padrao_SN},
    {"CSOSN_Padrao_SN", &TFiliais::CSOSN_Padrao_SN},
    {"UtilizaquorvelCheckout", &TFiliais::UtilizaquorvelCheckout},
    {"CodVertical", &TFiliais::CodVertical},
    {"INDEXIGIBILIDADEISS", &TFiliais::INDEXIGIBILIDADEISS},
    {"INDINCENTIVOFISCAL", &TFiliais::INDINCENTIVOFISCAL},
    {"TransitoJulgado", &TFiliais::TransitoJulgado},
    {"OrigemProcessoC111", &TFiliais::OrigemProcessoC111},
    {"IdentificacaoProcessoC111", &TFiliais::IdentificacaoProcessoC111},
    {"Excesso_Sublimite_Rec_Bruta", &TFiliais::Excesso_Sublimite_Rec_Bruta},
    {"UtilizavaECF", &TFiliais::UtilizavaECF},
    {"Empresa_Emissao_Fiscal_CAPS", &TFiliais::Empresa_Emissao_Fiscal_CAPS},
    {"Client_Id_CAPS", &TFiliais::Client_Id_CAPS},
    {"Caracteristica_Tributaria", &TFiliais::Caracteristica_Tributaria},
    {"Logo_Principal", &TFiliais::Logo_Principal},
    {"FraseISSDigital", &TFiliais::FraseISSDigital},
    {"SenhaISSDigital", &TFiliais::SenhaISSDigital},
    {"Token_AutoCenter", &TFiliais::Token_AutoCenter},
    {"ICMSIncideSobreDIFAL", &TFiliais::ICMSIncideSobreDIFAL},
    {"EnvXML_Data_Ult_Disparo", &TFiliais::EnvXML_Data_Ult_Disparo},
    {"EnvXML_Usuario_Disparo", &TFiliais::EnvXML_Usuario_Disparo},
    {"EnvXML_EmProcessamento", &TFiliais::EnvXML_EmProcessamento},
    {"UsuarioSmartTEF", &TFiliais::UsuarioSmartTEF, "USUARIO_SMART_TEF"},
    {"SenhaSmartTEF", &TFiliais::SenhaSmartTEF, "SENHA_SMART_TEF"},
    {"ChaveSmartTEF", &TFiliais::ChaveSmartTEF, "CHAVE_SMART_TEF"},
};

// SQL compares texts without their trailing blanks; so do the lookups.
std::string Key(const std::string& code) {
    // Only spaces are stripped: "SP  " becomes "SP", and a code made only of blanks becomes the
    // empty key.
    const auto end = code.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : code.substr(0, end + 1);
}

}  // namespace

std::span<const P> TFiliais::Required() { return kRequired; }
std::span<const P> TFiliais::Optional() { return kOptional; }

// complete_ is true only between Preload and Forget; in that window a code missing from the maps
// means no row, rather than not yet read.
class TFiliaisDao::Lookups {
public:
    explicit Lookups(db::Connection& c) : connection_(c) {}

    // Reads every city and state the branches of the condition name, in two statements. The
    // condition stays inside the derived table, where only FILIAIS is in scope; the join then
    // finds each city by its key.
    void Preload(const std::string& where) {
        // Cleared first so entries from an earlier list or single load cannot survive into this
        // one.
        cities_.clear();
        states_.clear();
        {
            db::Query q(connection_);
            // The derived table yields each city code once, so a city shared by many branches is
            // read once.
            q.SetSql("SELECT C.* FROM (SELECT DISTINCT CODCIDADE FROM FILIAIS" + where +
                     ") F JOIN CIDADES C ON C.CODCIDADE = F.CODCIDADE");
            for (q.Open(); !q.Eof(); q.Next()) {
                auto c = TCidades::FromRow(q);
                // The key comes from the column itself, trimmed the same way City trims its
                // argument, so both meet in the map.
                const std::string key = Key(q.FieldByName("CODCIDADE").AsString());
                cities_[key] = std::move(c);
            }
        }
        {
            db::Query q(connection_);
            q.SetSql("SELECT E.* FROM (SELECT DISTINCT ESTADO FROM FILIAIS" + where +
                     ") F JOIN ESTADOS E ON E.ESTADO = F.ESTADO");
            for (q.Open(); !q.Eof(); q.Next()) {
                auto e = TEstados::FromRow(q);
                const std::string key = Key(q.FieldByName("ESTADO").AsString());
                states_[key] = std::move(e);
            }
        }
        // From here on City and State stop querying; a code absent from the maps is answered with
        // null.
        complete_ = true;
    }
    // Back to per-code mode: later lookups query the database and cache each answer, null
    // included.
    void Forget() {
        cities_.clear();
        states_.clear();
        complete_ = false;
    }

    // On a miss outside a preload, the one city is loaded and stored even when null, so a
    // nonexistent code is queried only once. The caller gets a fresh copy, because each branch
    // owns its sub-record while the cached one must stay for the next branch.
    std::unique_ptr<TCidades> City(const std::string& code) {
        const std::string key = Key(code);
        auto it = cities_.find(key);
        if (it == cities_.end()) {
            if (complete_) return nullptr;
            it = cities_.emplace(key, TCidadesDao(connection_).LoadCity(code)).first;
        }
        return it->second ? std::make_unique<TCidades>(*it->second) : nullptr;
    }
    // Same rules as City, applied to states and TEstadosDao.
    std::unique_ptr<TEstados> State(const std::string& uf) {
        const std::string key = Key(uf);
        auto it = states_.find(key);
        if (it == states_.end()) {
            if (complete_) return nullptr;
            it = states_.emplace(key, TEstadosDao(connection_).LoadState(uf)).first;
        }
        return it->second ? std::make_unique<TEstados>(*it->second) : nullptr;
    }

private:
    db::Connection& connection_;
    // None stands for a code known to have no row.
    std::map<std::string, std::unique_ptr<TCidades>> cities_;
    std::map<std::string, std::unique_ptr<TEstados>> states_;
    // Set only by Preload and cleared by Forget.
    bool complete_ = false;
};

TFiliaisDao::TFiliaisDao(db::Connection& connection)
    : lookups_(std::make_unique<Lookups>(connection)), connection_(connection) {}
TFiliaisDao::~TFiliaisDao() = default;

// ListSql("ESTADO = 'SP'", "") gives "SELECT * FROM FILIAIS \n WHERE ESTADO = 'SP'\n ORDER BY
// FILIAIS.CODEMPRESA "; an empty condition omits the WHERE.
std::string TFiliaisDao::ListSql(const std::string& condition, const std::string& order) {
    std::string sql = "SELECT * FROM FILIAIS ";
    if (!condition.empty()) sql += "\n WHERE " + condition;
    sql += order.empty() ? "\n ORDER BY FILIAIS.CODEMPRESA " : "\n ORDER BY " + order;
    return sql;
}

// The fields of a result set for each property, found once per result set rather than per row.
struct TFiliaisDao::Columns {
    // Fields are found by column name, and the vectors keep the order of kRequired and kOptional,
    // so index i pairs with entry i in BranchFromRow.
    explicit Columns(const db::Query& q) : estado(&model::Required(q, "ESTADO")) {
        for (const auto& p : kRequired) required.push_back(&model::Required(q, p.Column()));
        for (const auto& p : kOptional) optional.push_back(q.FindField(p.Column()));
    }
    std::vector<const db::Field*> required, optional;  // optional: none when absent
    const db::Field* estado;
};

std::unique_ptr<TFiliais> TFiliaisDao::BranchFromRow(const db::Query& row) {
    // No record when the query was never opened or has no current row; otherwise the columns are
    // resolved for this single row.
    if (!row.Active() || row.Eof()) return nullptr;
    return BranchFromRow(Columns(row));
}

std::unique_ptr<TFiliais> TFiliaisDao::BranchFromRow(const Columns& columns) {
    auto b = std::make_unique<TFiliais>();
    // Properties are assigned in kRequired order so the city lookup can run right after Codcidade
    // holds its code.
    for (std::size_t i = 0; i < std::size(kRequired); ++i) {
        model::Assign(*b, kRequired[i], *columns.required[i]);
        // Cidade is replaced by the lookup's copy, so it becomes null when the city does not
        // exist.
        if (std::string_view(kRequired[i].name) == "Codcidade") b->Cidade = lookups_->City(b->Codcidade);
    }
    // The state is found from the ESTADO field rather than a member, and is null when no ESTADOS
    // row matches.
    b->UF = lookups_->State(columns.estado->AsString());
    // An optional property whose column is absent is skipped, leaving its member at its default.
    for (std::size_t i = 0; i < std::size(kOptional); ++i)
        if (columns.optional[i]) model::Assign(*b, kOptional[i], *columns.optional[i]);
    return b;
}

std::unique_ptr<TColFiliais> TFiliaisDao::ListBranches(const std::string& condition, const std::string& order) {
    db::Query q(connection_);
    q.SetSql(ListSql(condition, order));
    q.Open();
    // An empty result returns null without reading any city or state.
    if (q.Eof()) return nullptr;
    // The destructor runs Forget on every way out, exceptions included, so this list's preloaded
    // answers never serve a later LoadBranch or single-row read.
    struct Reset {
        Lookups& l;
        ~Reset() { l.Forget(); }
    } reset{*lookups_};
    // Built before Preload, from this query's fields, and reused for every row.
    const Columns columns(q);
    // Preload has to run before the loop. The same condition selects the branches inside its
    // derived tables, and complete_ then lets every row's lookups be answered from memory. Its
    // statements run while q still has rows to fetch.
    lookups_->Preload(condition.empty() ? std::string() : " WHERE " + condition);
    auto list = std::make_unique<TColFiliais>();
    for (; !q.Eof(); q.Next()) list->Add(BranchFromRow(columns));
    return list;
}

std::unique_ptr<TFiliais> TFiliaisDao::LoadBranch(const std::string& code) {
    db::Query q(connection_);
    q.SetSql("SELECT * FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA ");
    q.ParamByName("CODEMPRESA").SetString(code);
    q.Open();
    // Emptied before reading so this branch's city and state come from the database rather than an
    // earlier load; the answers stay cached until the next Forget or Preload.
    lookups_->Forget();
    return BranchFromRow(q);
}

std::string TFiliaisDao::GetBranchCnpj(const std::string& code) {
    db::Query q(connection_);
    q.SetSql("SELECT CGC FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA ");
    q.ParamByName("CODEMPRESA").SetString(code);
    q.Open();
    // Empty text when no branch has this code.
    return q.Eof() ? std::string() : q.FieldByName("CGC").AsString();
}
