/*
 * Holds one CADUSUA row as plain fields, with a column table that tells TCadusuaDao::buscar how to
 * fill each one. Required columns must be in the result set, newer ones are copied only when
 * present, and the rest are skipped. A field that is skipped or absent keeps the initializer
 * declared here.
 */
#pragma once
// The user record of table CADUSUA.
#include "data/ModelProperty.h"
#include "db/DateTime.h"

#include <span>
#include <string>

// Senha holds the stored password code: never log, print or show it.
struct TCadusua {
    std::string Usuario;
    std::string Senha;
    std::string Nome;
    std::string Lotacao;
    std::string Cargo;
    std::string Re;
    std::string Ramal;
    std::string Departamento;
    std::string Impressora;
    std::string Alfa;
    std::string Equipamento;
    std::string Podemexerdata;
    std::string Codvendedor;
    std::string Codempresa;
    std::string Codcomprador;
    std::string Autorizaoc;
    std::string Autorizasolic;
    std::string Autorizadireta;
    std::string Alteraprecoorc;
    double Percdescmax = 0;
    double Percdescmaxcart = 0;
    int Prazomediomax = 0;
    // "S" marks a manager; SenhaAlcadaCheck approves only with that value.
    std::string Gerente;
    std::string Tipospedidocancela;
    std::string Codopercautorizados;
    std::string Usuariosdescliq;
    std::string Liberatroca;
    std::string Autorizalimcli;
    double Percmaxdescliq = 0;
    std::string Podebaixarcheque;
    std::string Podeestornarcheque;
    std::string Podealterarnumerodovoid;
    int Tempoocioso = 0;
    std::string Precosaalterar;
    std::string Codperfilce;
    std::string Tpvendaautorizados;
    // SenhaAlcadaCheck treats only "S" as active.
    std::string Ativo;
    std::string Acessasomatoria;
    std::string Alteraprecolaudoassis;
    std::string Alteradescprodorc;
    std::string Digital1;
    std::string Digital2;
    std::string Digital3;
    std::string Imprimevendaaprazo;
    std::string Tpvendaautorizadosorc;
    int Aprovaconferenciaoc = 0;
    std::string Naoalteraouexclui;
    std::string Exibetelaboasvindas;
    // "S" turns on sorting of the menus; UsuarioOrdenaMenu tests for exactly that value.
    std::string Ordenamenu;
    db::DateTime Version;
    int HabilitaPrecodeCustoOrdProd = 0;
    int CancelaFaturamentoAposPrazo = 0;
    int IdUsuarioJava = 0;
    int PermissaoListaClientes = 0;
    int CodigoAleatorio = 0;
    int NivelPermissaoPesquisa = 0;
    double PercMaxDescCheckout = 0;
    bool ExcluirItemDAV = false;
    bool FaturarDAV = false;
    bool GravarDAV = false;
    bool PesqClienteCPFCNPJ = false;
    int AlteraPrecoCustoVendaManual = 0;
    bool AlteraTPOImpostosPrevenda = false;
    bool BaixaNegativacaoCliente = false;
    bool Consultaclienteporcpfcnpj = false;
    int Liberanfdevolucaocomdiferenca = 0;
    bool PermissaoAbaPreco = false;
    // Defaults to 1, not 0, when the column is not read.
    int ImprimeRelOutrasFiliais = 1;
    std::string TpvendaAutCheckout;
    std::string TpLancBancario;
    bool EstornaPagtoDigital = false;
    int Baixa_Credito_Fornecedor = 0;
    int Estorna_Credito_Fornecedor = 0;
    int AlteraTipoDocReceberPrevenda = 0;
    // Defaults to true when not read, as do both ConsultaPedidos fields below.
    bool InformaTaxaJurosPrevenda = true;
    bool AcessarRentabilidadePrevenda = false;
    bool ConsultaPedidosFaturados = true;
    bool ConsultaPedidosNaoFaturados = true;
    int Alerta_Devolucao_Entrega = 0;
    bool ExibeStatusBackupNow = false;
    bool AgendaEnvioXML = false;
    bool DisparaEnvioXML = false;
    int AlteraOperacaoPreVenda = 0;

    // Always columns go through model::Required, WhenPresent ones through FindField, and the
    // reader never touches NotRead ones.
    enum class Read { Always, WhenPresent, NotRead };
    struct Column {
        model::Property<TCadusua> property;
        Read read;
    };
    // Every property in the table's order, with how the reader fills it.
    static std::span<const Column> Columns();
};
