/*
 * Declares the plain parameter records read from the parameter tables, a small owning list used
 * for their multi-row dependents, and the key/value records of PARADIV and PARADIVEMP. Each record
 * pairs public members with a static Properties() table defined in the matching source file, so a
 * new member is read only once it is also listed there. TParamdav, the branch record, also owns
 * optional pointers to the other records, which are filled apart from its own columns. Numeric
 * members start at zero and strings start empty, and a record keeps those values for any member
 * the reader leaves alone.
 */
#pragma once
// The parameter records of the suite: one member per column, described once as data
// (Properties) so the generic reader fills them by name.
#include "data/ModelProperty.h"
#include "data/funcoes.h"
#include "db/DateTime.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

// A list that owns its items.
template <class T>
class OwnedList {
public:
    // Takes ownership by move, which leaves the caller's pointer empty. The list destroys the item
    // together with itself, and items keep the order in which they were added.
    void Add(std::unique_ptr<T> item) { items_.push_back(std::move(item)); }
    std::size_t Count() const { return items_.size(); }
    // Bounds-checked through vector::at, so an index equal to or past Count() throws
    // std::out_of_range instead of reading past the end. The returned reference stays valid while
    // the list holds the item.
    const T& operator[](std::size_t i) const { return *items_.at(i); }
    // Iteration yields the owning unique_ptr elements, not the items themselves, so loops reach
    // fields through ->, as ContainsUser does.
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    // The unique_ptr elements make the list move-only, so copying an OwnedList, or any record that
    // holds one by value, does not compile.
    std::vector<std::unique_ptr<T>> items_;
};

// Declares the static table accessor inside a record. Its definition in the source file decides
// which members the reader fills.
#define QUORVEL_PROPERTIES(T) static std::span<const model::Property<T>> Properties()

// Holds no branch member; TPararentabilidadeDao loads the first row, optionally narrowed by an
// extra condition.
struct TPararentabilidade {
    double Custooperacional = 0, Custosvenda = 0, Custosfinanceiros = 0, Percrentdesejado = 0;
    std::string Ativarentabilidade, Excluirclientes, Excluirvendedores;
    int Tipocusto = 0, Tipocomissao = 0;
    QUORVEL_PROPERTIES(TPararentabilidade);
};

struct TParambalancadav {
    std::string Codempresa, Idenbalancacodbarra;
    int Digsrefcodbarra = 0;
    std::string Tipocodbarra;
    int Digsvalorcodbarra = 0, Decimaiscodbarra = 0, Digsprbalanca = 0, Tamcodenvio = 0;
    std::string Tipobalanca, Portabalanca;
    bool Modelobalancadav = false;
    QUORVEL_PROPERTIES(TParambalancadav);
};

struct TFormapagtodav {
    std::string Codempresa, Dinheiro, Cheque, Receber, Convenio, Ticket, Cartao, Financeira, Creditos, Depositos;
    int CarteiraDigital = 0;  // newer column, read when present
    QUORVEL_PROPERTIES(TFormapagtodav);
};

// The same payment columns as TFormapagtodav, minus CarteiraDigital, with Depositos declared
// before Financeira. The two are unrelated types, so one cannot be assigned to the other.
struct TFormapgtoavistanodav {
    std::string Codempresa, Dinheiro, Cheque, Receber, Convenio, Ticket, Cartao, Depositos, Financeira, Creditos;
    QUORVEL_PROPERTIES(TFormapgtoavistanodav);
};

struct TModelorelatoriodav {
    std::string Codempresa, Nomemodelorelatorio;
    QUORVEL_PROPERTIES(TModelorelatoriodav);
};
using TColModelorelatoriodav = OwnedList<TModelorelatoriodav>;

struct TTipodoctocontasreceberdav {
    std::string Codempresa, TipoDocpgreceber, TipoDocpgconvenio, TipoDocpgcartao, TipoDocpgfinanceira;
    QUORVEL_PROPERTIES(TTipodoctocontasreceberdav);
};

struct TUsuarioalteraprecodav {
    std::string Codempresa, Usuario;
    QUORVEL_PROPERTIES(TUsuarioalteraprecodav);
};
// Derives from OwnedList only to add the lookup and adds no data, so it stores, iterates and owns
// its items exactly as OwnedList does.
class TColUsuarioalteraprecodav : public OwnedList<TUsuarioalteraprecodav> {
public:
    // Branch and user compared after trimming blanks, letter case kept.
    bool ContainsUser(const std::string& codempresa, const std::string& usuario) const;
};
// An absent list counts as empty.
bool ContainsUser(const TColUsuarioalteraprecodav* list, const std::string& codempresa, const std::string& usuario);

struct TOrdempesquisaproduto {
    std::string Codempresa;
    int Codpesq = 0, Ordempesq = 0;
    std::string Campopesquisa, Nomeordempesquisa;
    QUORVEL_PROPERTIES(TOrdempesquisaproduto);
};
using TColOrdempesquisaproduto = OwnedList<TOrdempesquisaproduto>;

struct TPrazoscontraentrega {
    std::string Codempresa, Codprazo;
    QUORVEL_PROPERTIES(TPrazoscontraentrega);
};
using TColPrazoscontraentrega = OwnedList<TPrazoscontraentrega>;

// Enumerations are held as their ordinal values.
struct TConfigBalanca {
    // Spelled CodEmpresa, unlike the Codempresa of the other records; its Properties entry uses
    // this exact spelling.
    std::string CodEmpresa;
    int Porta = 0, Marca = 0, Paridade = 0, ControleFluxo = 0;
    int BitsDeDados = 0, BitsPorSegundo = 0;
    double BitsParada = 0;
    int PosicaoInicial = 0, QuantidadeDigitos = 0, QuantidadeDecimais = 0;
    bool SolicitarConfirmacaoPesagem = false;
    QUORVEL_PROPERTIES(TConfigBalanca);
};

// A single record with no branch member; TParanfDao reads the first row. Flags appear both as
// std::string and as int members. Changing a member's type also changes the type of the member
// pointer in its Properties entry.
struct TParanf {
    std::string Calctributpiscofins;
    std::string Permitealterarcliente;
    std::string Destacaisssomenteretido;
    std::string CalcularVlrISSTotalServicos;
    std::string Informaimpostosdevolucao;
    std::string Contacxafreteentrada;
    std::string Gerarpagardtentrada;
    std::string Produto3descricoes;
    std::string Freteorcamentodespacessorias;
    std::string Solicitamargemst;
    std::string Contasdebcredentprod;
    std::string Gerareceberbasecfop;
    std::string Permitirdtentdiferentedtmov;
    std::string Permiteorcnfpdv;
    std::string Usarateiocxacentrocusto;
    std::string Contacxrateiocxaccusto;
    std::string Importacfoporcpdv;
    std::string Alteracomponenteskit;
    std::string Importcompitens;
    std::string Somarfreteciftotalnf;
    std::string Calcbaseicmsimportacao;
    std::string Gerarfinanceiroemoutrafilial;
    std::string Trataclienteatrasonfavista;
    std::string Permitevenctofreteembranco;
    std::string Atualizatodasgrades;
    std::string Obrigainformarplaca;
    std::string Mensagemnfst;
    std::string Consideradescontoipi;
    std::string Nfvarpedaceitapedsembxestoque;
    std::string Emiteboletanfvista;
    std::string Utilizaredf;
    std::string Gerarrecdevnfliq;
    std::string Solicitavlrtotalitemnfent;
    std::string Alterarunidentr;
    std::string Tipodoctonfs;
    // The {} initialiser value-initialises the member to zero, which it keeps when the reader does
    // not fill it.
    int Quantidadetransp{};
    std::string Descabateicms;
    std::string Gerarctacxapgtovista;
    std::string Senhadevvenda;
    double Valorlimiteajusteicmsst{};
    std::string Descbaseicmsst;
    double Aliqpisfrete{};
    std::string Cstpisfrete;
    double Aliqcofinsfrete{};
    std::string Cstcofinsfrete;
    std::string Calctributoaprox;
    std::string Fontetributoaprox;
    std::string Descabateipi;
    std::string Permitedevolpdv;
    int Flagnfws{};
    std::string Permitedatareceberretroativa;
    std::string Pedesenhaitemfinalizado;
    std::string Permitealterarpdvimportado;
    std::string Permiteprodbaseissqn;
    int Atualizoucargatrib{};
    int UsaSTnaSaidaPorUF{};
    int UsaDevolucaoPorItem{};
    int PrecoDevolucaoCompras{};
    int VolumeMultiplo{};
    int Infvaloresretencaoimpostosnfe{};
    int ExibirValoresImpostosDanfe{};
    int ExibirPrazoPagtoNoDanfe{};
    int AgruparItensVariosPedidos{};
    int ConsideraDescontoDevItem{};
    int PermiteAlterarTpvCliente{};
    int ImportaDescricaoLivrePreVenda{};
    int PermiteEntradaProdBloq{};
    int QuebraLinhaDadosAdicionais{};
    int AlertaIBPT{};
    db::DateTime DataAlertaIBPT;
    int AbaterQuantidadeTrocaNfVarPed{};
    int ExibirItensNfVarPed{};
    int UsaVLRLiqItemTrocaNFVarPed{};
    int PermiteLancCTeAoFinalizarNF{};
    int EnviarEmailProdIndisponivel{};
    std::string PadraoEmail;
    int ExibeIRRFComoDescontoDANFE{};
    int EnvXML_Ativo{};
    std::string EnvXML_CodEmpresas;
    int EnvXML_TipoEnvio{};
    int EnvXML_IntervaloDias{};
    int EnvXML_TpNfe{};
    int EnvXML_TpNfce{};
    int EnvXML_TpNfse{};
    std::string EnvXML_EmailDestinatarios;
    QUORVEL_PROPERTIES(TParanf);
};

// The branch record, keyed by Codempresa. Its scalar members come from its own row through
// Properties, and the owned dependents below come through TParamdavDao::LoadDependents.
struct TParamdav {
    std::string Codempresa;
    std::string Efetuarreserva;
    std::string Tpodav;
    std::string Tpoprevenda;
    std::string Usavendedor2;
    std::string VendedorPorEmpresa;
    std::string Pedirsegnumdavprevenda;
    std::string Mascaraquant;
    std::string Mascaravalor;
    std::string Truncarvaloresitens;
    std::string Validamultiplo;
    std::string Exibecomissaovendedor;
    std::string Limitedecredito;
    std::string Clienteemdebito;
    std::string Verificaatrasotodasfiliais;
    int Validadedavprevenda{};
    std::string Acaodoctoexpirado;
    int Diasparaliberarreserva{};
    std::string Precopadraoavista;
    std::string Permitealterartpodocliente;
    std::string Alteraprecosdeprodutos;
    std::string Bloqueardescontoporitem;
    std::string Bloquearacrescimoporitem;
    double Percmaxdescontonodocto{};
    std::string Desconsiderarfretetotaldocto;
    std::string Vendaabaixoprecocusto;
    std::string Vendaabaixoprecopromocional;
    std::string Vendaabaixoprecoavista;
    std::string Formaspagamentoativadas;
    std::string Tpodoctocontasreceber;
    std::string Imagemimpressanodav;
    std::string ExibirAgregados;
    std::string ImportaItensVariasFiliais;
    std::string SolicitaLiberacaoRemota;
    std::string PermitirVendaCliBloqueado;
    std::string RelatorioPadrao;
    db::DateTime DataUltimaLibReservaAutom;
    std::string Vendaacimadescontopermitido;
    int LiberandoReservas{};
    std::string UtilizaConferenciaCega;
    std::string UtilizaControledeEntregasDAV;
    std::string UtilizaProposta;
    std::string UsaProfissional;
    std::string UsaTipoVenda;
    std::string UsaExpedicaoComplemento;
    std::string PermiteAjusteQuantLote;
    std::string ExibeTelaDeMedida;
    int Layout{};
    std::string MostraProdutoBloqueado;
    std::string MostraProdutoDesativado;
    std::string ExibirMensagemNumDoc;
    int GadgetDeInformacoes{};
    std::string VendedorInicio;
    std::string ClienteComVendedorVinculado;
    std::string ConsultaOutrosPedidos;
    std::string ConsultaStatusPedidos;
    std::string UsuarioVendedor;
    std::string ImgLogoClienteDav;
    std::string ValidarEstoque;
    std::string ExibeObsCliente;
    std::string GeraTrocoCredito;
    std::string IncluirItemAutomatico;
    std::string PermiteExcluirItensComLeitor;
    std::string DinheiroGerarTrocoCredito;
    std::string ChequeGerarTrocoCredito;
    std::string ConvenioGerarTrocoCredito;
    std::string CartaoGerarTrocoCredito;
    int ContaCaixaDinheiro{};
    int ContaCaixaChequeAVista{};
    int ContaCaixaChequeAPrazo{};
    int ContaCaixaReceber{};
    int ContaCaixaFinanceira{};
    int ContaCaixaTroco{};
    std::string IntegraCaixaCheque;
    std::string UsuarioEscolheRelatorio;
    std::string NaoAlteraFormaPagOrcImportado;
    std::string ImpPromissoria;
    std::string ImpCarne;
    std::string PedeSenhaReimpressao;
    std::string AvisaEstoqueMinimo;
    std::string PromissoriaVlrTotal;
    int DiasSegurancaBloqCheque{};
    int CarenciaDebito{};
    double ValorMinimoParcela{};
    std::string VenderSomenteCodBarra;
    std::string ImportaOrcPrecoAtual;
    std::string UsaPrioridadeEntrega;
    int DataEntregaPadrao{};
    std::string SempreMostrarPedidosNaEntrega;
    std::string ValidaVdaAVistaFinalDAV;
    std::string EstoqueTodasFiliais;
    std::string ValidaQtdePerdida;
    std::string SolicitarSenhaAlterarPedido;
    std::string SolicitarSenhaIncluirPedido;
    std::string MostraUltimoPreco;
    std::string BloqueiaItensSemCusto;
    std::string PedeSenhaSaidaDAV;
    int TipoSenhaAoCancelar{};
    std::string ImportaEntregaOrc;
    std::string ObrigarCliente;
    std::string ObrigarTipoVenda;
    std::string ObrigarProfissional;
    std::string ObrigarVendedor2;
    std::string ConfCegaNaoFaturados;
    std::string ValidaDescontoPorItem;
    db::DateTime DataSincVersao;
    int InformarDestinoPedido{};
    int AlterarPedidoOutroVendedorPDA{};
    int UtilizaBotaoPesqBuscaCompleta{};
    int NaoUtilizaOrdenacaoPorLocal{};
    int UtilizaAmbientes{};
    int MostraTelaAmbienteAutomatica{};
    int AvisaProdutoRepetido{};
    int EnvioEmail{};
    int IdentificacaoClientes{};
    int VisualizaPDVOrcamentoPreVenda{};
    int AlteraPedidoSemMudarVendedor{};
    int TimeOutEmail{};
    int LayoutOrcamento{};
    int TipoDeDescontoPadrao{};
    int AlterarPedidoOutroVendedor{};
    int MostraPrecoEspecialComoDesconto{};
    int Vendarapida{};
    std::string Clientepadrao;
    int AcaoAoValidarEstoque{};
    int Precoitemnotafiscalimportada{};
    int Precoitemprevendaimportada{};
    int Precoitemcupomimportado{};
    int ValidarExclusaoItem{};
    int ValidaLimitesSomenteAoFaturar{};
    int OrdemImpressao{};
    int UsaCalculoImpostosNaPrevenda{};
    int TpoImpostosPrevenda_DentroUF{};
    int TpoImpostosPrevenda_ForaUF{};
    int ConsiderarPrecoVistaTipoVenda{};
    int Destacaitensnareimpressao{};
    int BloqueiaTelaLimiteCredito{};
    int TipoSenha{};
    int PesquisaIniciadoPor{};
    int PermiteReimportarOrcamento{};
    int VenderSomenteLeitor{};
    int ImportarValoresItens{};
    int DescAcresIncidemNoFrete{};
    int MostrarTelaDeEntregasAoFaturar{};
    int AcaoAoExcluirPreVenda{};
    int DestacaProdSemEstoque{};
    int AcaoEstornoPagDigital{};
    int ImprimeComprovanteCartDigital{};
    int NumeroViasCartDigital{};
    int VisualizaPrecoPesqProd{};
    db::DateTime DataUltimaLibDoctosExpirados;
    int LiberandoDoctosExpirados{};
    int TipoVerificacaoTransportadora{};
    int ControlaAutorizacaoSaida{};
    int Codoper_Lancamento{};
    int Codoper_Autorizacao_Saida{};
    int Permitir_Pedido_Saida{};
    int Reimprime_Autorizacao_Saida{};
    int Controla_Alteracao_Saida{};
    int Autoriza_Saida_Outras_Filiais{};
    int Utiliza_Impressora_Bandeja{};
    int Bandeja_Saida_Pedido{};
    int Qtde_Itens_Saida_Pedido{};
    int Form_Pre_Impresso_Saida{};
    int ConfirmaAlteraTipoVenda{};
    int ConsideraFobRentabilidade{};
    int ImprimeDuplicata{};
    int ImpressaoDocAutorizado{};
    int HabilitaPopUp{};
    int ControlaVendedorVenda{};
    int UsaCreditoCliente{};
    int ValidarEstoquePorGrupo{};
    int PermiteAlterarDataPedido{};
    int PermiteAlterarTipoOper{};

    // Dependents, owned; each may be absent.
    std::unique_ptr<TPararentabilidade> Pararentabilidade;
    // Each pointer is null until it is filled, and it stays null when the branch has no matching
    // row, so check before use. Because the record owns these pointers, a TParamdav can be moved
    // but not copied.
    std::unique_ptr<TParambalancadav> Parambalancadav;
    std::unique_ptr<TFormapagtodav> Formapagtodav;
    std::unique_ptr<TFormapgtoavistanodav> Formapgtoavistanodav;
    // A null list and an empty list are different states. The free ContainsUser overload treats a
    // null Usuarioalteraprecodav as empty.
    std::unique_ptr<TColModelorelatoriodav> Modelorelatoriodav;
    std::unique_ptr<TColUsuarioalteraprecodav> Usuarioalteraprecodav;
    std::unique_ptr<TTipodoctocontasreceberdav> Tipodoctocontasreceberdav;
    std::unique_ptr<TColOrdempesquisaproduto> Ordempesquisaproduto;
    std::unique_ptr<TColPrazoscontraentrega> Prazoscontraentrega;
    std::unique_ptr<TConfigBalanca> ConfigBalanca;

    // The table lists only the scalar members above, so the reader never touches the dependent
    // pointers.
    QUORVEL_PROPERTIES(TParamdav);
};

// Key/value parameter of PARADIV. Tipo: "S" string, "C" char, "D" date, "F" float,
// "I" integer, "B" blob.
class TParaDiv {
public:
    // Read-only access: the id can change only through SetId_descricao, so every stored id has
    // passed through UpperText.
    const std::string& Id_descricao() const { return id_; }
    // Normalises the id through UpperText before storing it, so anything built from Id_descricao
    // sees the normalised form rather than the caller's text.
    void SetId_descricao(const std::string& id) { id_ = UpperText(id); }
    std::string Tipo;
    std::string CampoString;
    std::string CampoChar;
    db::DateTime CampoDate;
    int CampoInteger = 0;
    double CampoFloat = 0;
    std::string CampoBlob;

private:
    std::string id_;
};

// Key/value parameter of PARADIVEMP, per branch.
struct TParaDivEmp : TParaDiv {
    // The branch part of the key is stored as given; unlike the inherited id, it does not pass
    // through UpperText.
    std::string Id_CodEmpresa;
    std::string Legenda;            // newer column, read when present
    int Utiliza_Painel_Regras = 0;  // newer column, read when present
};
