#pragma once
// Branch records of table FILIAIS with their city and state, the owning list and the reader.
#include "data/ModelProperty.h"
#include "data/UCidades.h"
#include "data/UEstados.h"
#include "db/Connection.h"

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct TFiliais {
    // Owned; none when the branch's city or state does not exist.
    std::unique_ptr<TCidades> Cidade = std::make_unique<TCidades>();
    std::unique_ptr<TEstados> UF = std::make_unique<TEstados>();

    std::string Codempresa;
    std::string Nomeempresa;
    std::string Cgc;
    std::string Inscest;
    std::string Endereco;
    std::string Bairro;
    std::string Estado;
    std::string Cep;
    std::string Codcidade;
    std::string Razaosocial;
    std::string Telefone;
    std::string Mascaractb;
    db::DateTime Abertoinicio;
    db::DateTime Abertofim;
    db::DateTime Lancinicio;
    db::DateTime Lancfim;
    std::string Numeroap;
    std::string Demonstraresucxa;
    std::string Seriefiliais;
    db::DateTime Abertoinifisc;
    db::DateTime Abertofimfisc;
    std::string Email;
    std::string Seriesintegra;
    std::string Usaripi;
    std::string Especienf;
    std::string Seriesintegrad;
    std::string Registrojunta;
    int Ordemlivroent = 0;
    int Ordemlivrosaida = 0;
    int Ordemlivroregicms = 0;
    int Ordemdiario = 0;
    int Ordemrazao = 0;
    std::string Contador;
    std::string Crc;
    std::string Inscmunicipal;
    int Ordemlivroentserv = 0;
    std::string Observacaonf;
    std::string Dadosadicnf;
    std::string Filialativa;
    std::string Nire;
    std::string Socioprincipal;
    std::string Cpfprincipal;
    std::string Nomecontadorprincipal;
    std::string Crcprincipal;
    std::string Geraarqecf;
    std::string Caminhotxtecf;
    std::string Numero;
    std::string Complemento;
    std::string Codcnae;
    std::string Logofilial;
    std::string Seriefiliaisservico;
    std::string Cfopnotaseried;
    std::string Sigla;
    int Codcaps = 0;
    std::string Fax;
    std::string Cpfcontador;
    std::string Cnpjcontador;
    std::string Cepcontador;
    std::string Enderecocontador;
    std::string Numendcontador;
    std::string Complendcontador;
    std::string Bairrocontador;
    std::string Fonecontador;
    std::string Faxcontador;
    std::string Emailcontador;
    std::string Codcidadecontador;
    std::string Cod_filial_java;
    int Contaredutesouraria = 0;
    std::string Regimetributario;
    int Formaapuracaolpresumido = 0;
    db::DateTime Version;
    int Idfilialjava = 0;
    std::string CadEspInss_Cei;
    int GeraRetencaoISS = 0;
    std::string CST_Padrao_SN;
    std::string CSOSN_Padrao_SN;
    int UtilizaquorvelCheckout = 0;
    int CodVertical = 0;
    int INDEXIGIBILIDADEISS = 0;
    int INDINCENTIVOFISCAL = 0;
    int TransitoJulgado = 0;
    int OrigemProcessoC111 = 0;
    std::string IdentificacaoProcessoC111;
    int Excesso_Sublimite_Rec_Bruta = 0;
    int UtilizavaECF = 0;
    int Empresa_Emissao_Fiscal_CAPS = 0;
    std::string Client_Id_CAPS;
    int Caracteristica_Tributaria = 99;
    std::string Logo_Principal;
    std::string FraseISSDigital;
    std::string SenhaISSDigital;
    std::string Token_AutoCenter;
    int ICMSIncideSobreDIFAL = 0;
    db::DateTime EnvXML_Data_Ult_Disparo;
    std::string EnvXML_Usuario_Disparo;
    std::string EnvXML_EmProcessamento;
    std::string UsuarioSmartTEF;
    std::string SenhaSmartTEF;
    std::string ChaveSmartTEF;

    // The columns every database has, in reading order (the city and state sub-records are
    // read beside CODCIDADE and after the last one), and the newer optional ones.
    static std::span<const model::Property<TFiliais>> Required();
    static std::span<const model::Property<TFiliais>> Optional();
};

// Owns its branches.
class TColFiliais {
public:
    void Add(std::unique_ptr<TFiliais> branch) { items_.push_back(std::move(branch)); }
    std::size_t Count() const { return items_.size(); }
    TFiliais& operator[](std::size_t i) const { return *items_.at(i); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<TFiliais>> items_;
};

class TFiliaisDao {
public:
    explicit TFiliaisDao(db::Connection& connection);
    ~TFiliaisDao();

    // Condition and order are program-written SQL fragments, never user text: values go in
    // them as QuotedStr literals. None when no branch matches.
    std::unique_ptr<TColFiliais> ListBranches(const std::string& condition, const std::string& order);
    std::unique_ptr<TFiliais> LoadBranch(const std::string& code);
    std::string GetBranchCnpj(const std::string& code);
    // The branch of the current row; none on an empty result.
    std::unique_ptr<TFiliais> BranchFromRow(const db::Query& row);

    static std::string ListSql(const std::string& condition, const std::string& order);

private:
    // Cities and states read once per list: one statement for all the cities a list needs,
    // one for the states, and equal codes share one answer.
    class Lookups;
    struct Columns;
    std::unique_ptr<TFiliais> BranchFromRow(const Columns& columns);
    std::unique_ptr<Lookups> lookups_;
    db::Connection& connection_;
};
