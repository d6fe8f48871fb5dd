/*
 * Describes each parameter record's columns as a table of name and member-pointer pairs, which the
 * generic reader uses to fill records by name, and implements the branch/user lookup on the
 * price-change user list. Each Properties function builds a function-local static array on its
 * first call and returns a span over it. Because the array has static storage, the span stays
 * valid for the program's life and every caller shares the same table. The smaller records build
 * their entries with the QUORVEL_P macro, while TParanf and TParamdav spell their names out by
 * hand. ContainsUser is the only behaviour here; its free overload accepts a list pointer that may
 * be null.
 */
#include "data/ParametrosModels.h"

#include "data/funcoes.h"

// Builds one Property entry from a member. #name turns the member's identifier into the entry's
// name text, and &M::name gives the pointer to member, so the name and the pointer cannot drift
// apart. For example, QUORVEL_P(M, Codempresa) yields the name "Codempresa" paired with
// &M::Codempresa. Renaming a member therefore also renames its entry, which changes the name the
// reader matches against.
#define QUORVEL_P(M, name) model::Property<M> { #name, &M::name }

// Lists the members of TPararentabilidade in declaration order. The entries point to double,
// std::string and int members alike, so one table covers a record whose columns have different
// types.
std::span<const model::Property<TPararentabilidade>> TPararentabilidade::Properties() {
    using M = TPararentabilidade;
    // Being static const, the array is initialised once, on the first call, and C++ guarantees
    // that initialisation is thread-safe. Every later call returns the same array without
    // rebuilding it.
    static const model::Property<M> p[] = {
        QUORVEL_P(M, Custooperacional), QUORVEL_P(M, Custosvenda),  QUORVEL_P(M, Custosfinanceiros),
        QUORVEL_P(M, Percrentdesejado), QUORVEL_P(M, Ativarentabilidade), QUORVEL_P(M, Excluirclientes),
        QUORVEL_P(M, Excluirvendedores), QUORVEL_P(M, Tipocusto), QUORVEL_P(M, Tipocomissao)};
    // The array converts to a span of its full length. Adding an entry to the list above is enough
    // to expose a new member, and no count has to be kept in step.
    return p;
}

// Lists the branch's scale settings in declaration order, with Codempresa first. Modelobalancadav
// is a bool member, so this table also carries a bool member pointer beside the string and int
// ones.
std::span<const model::Property<TParambalancadav>> TParambalancadav::Properties() {
    using M = TParambalancadav;
    static const model::Property<M> p[] = {
        QUORVEL_P(M, Codempresa),       QUORVEL_P(M, Idenbalancacodbarra), QUORVEL_P(M, Digsrefcodbarra),
        QUORVEL_P(M, Tipocodbarra),     QUORVEL_P(M, Digsvalorcodbarra),   QUORVEL_P(M, Decimaiscodbarra),
        QUORVEL_P(M, Digsprbalanca),    QUORVEL_P(M, Tamcodenvio),         QUORVEL_P(M, Tipobalanca),
        QUORVEL_P(M, Portabalanca),     QUORVEL_P(M, Modelobalancadav)};
    return p;
}

// Includes CarteiraDigital, the int member declared after the text members. Per its header comment
// it is filled only when the column exists, so on a database without that column the record keeps
// its default of 0.
std::span<const model::Property<TFormapagtodav>> TFormapagtodav::Properties() {
    using M = TFormapagtodav;
    static const model::Property<M> p[] = {
        QUORVEL_P(M, Codempresa), QUORVEL_P(M, Dinheiro),   QUORVEL_P(M, Cheque),   QUORVEL_P(M, Receber),
        QUORVEL_P(M, Convenio),   QUORVEL_P(M, Ticket),     QUORVEL_P(M, Cartao),   QUORVEL_P(M, Financeira),
        QUORVEL_P(M, Creditos),   QUORVEL_P(M, Depositos),  QUORVEL_P(M, CarteiraDigital)};
    return p;
}

// Mirrors TFormapagtodav's table but has no CarteiraDigital, and it places Depositos ahead of
// Financeira, following this struct's own declaration order. The two tables are independent, so a
// column added to one is not added to the other.
std::span<const model::Property<TFormapgtoavistanodav>> TFormapgtoavistanodav::Properties() {
    using M = TFormapgtoavistanodav;
    static const model::Property<M> p[] = {
        QUORVEL_P(M, Codempresa), QUORVEL_P(M, Dinheiro),  QUORVEL_P(M, Cheque),     QUORVEL_P(M, Receber),
        QUORVEL_P(M, Convenio),   QUORVEL_P(M, Ticket),    QUORVEL_P(M, Cartao),     QUORVEL_P(M, Depositos),
        QUORVEL_P(M, Financeira), QUORVEL_P(M, Creditos)};
    return p;
}

// Two text entries. This record is the item type of TColModelorelatoriodav, the list form that
// TParamdav holds as a dependent.
std::span<const model::Property<TModelorelatoriodav>> TModelorelatoriodav::Properties() {
    using M = TModelorelatoriodav;
    static const model::Property<M> p[] = {QUORVEL_P(M, Codempresa), QUORVEL_P(M, Nomemodelorelatorio)};
    return p;
}

// Codempresa plus the four document-type columns, all text, listed in the struct's declaration
// order.
std::span<const model::Property<TTipodoctocontasreceberdav>> TTipodoctocontasreceberdav::Properties() {
    using M = TTipodoctocontasreceberdav;
    static const model::Property<M> p[] = {QUORVEL_P(M, Codempresa), QUORVEL_P(M, TipoDocpgreceber),
                                           QUORVEL_P(M, TipoDocpgconvenio), QUORVEL_P(M, TipoDocpgcartao),
                                           QUORVEL_P(M, TipoDocpgfinanceira)};
    return p;
}

// Branch and user are stored as read, untrimmed. ContainsUser below trims both sides when it
// compares, so padded column values still match.
std::span<const model::Property<TUsuarioalteraprecodav>> TUsuarioalteraprecodav::Properties() {
    using M = TUsuarioalteraprecodav;
    static const model::Property<M> p[] = {QUORVEL_P(M, Codempresa), QUORVEL_P(M, Usuario)};
    return p;
}

// Codpesq and Ordempesq are int members, while Campopesquisa and Nomeordempesquisa are text. The
// record is the item type of TColOrdempesquisaproduto.
std::span<const model::Property<TOrdempesquisaproduto>> TOrdempesquisaproduto::Properties() {
    using M = TOrdempesquisaproduto;
    static const model::Property<M> p[] = {QUORVEL_P(M, Codempresa), QUORVEL_P(M, Codpesq), QUORVEL_P(M, Ordempesq),
                                           QUORVEL_P(M, Campopesquisa), QUORVEL_P(M, Nomeordempesquisa)};
    return p;
}

// Two text entries; this record is the item type of TColPrazoscontraentrega.
std::span<const model::Property<TPrazoscontraentrega>> TPrazoscontraentrega::Properties() {
    using M = TPrazoscontraentrega;
    static const model::Property<M> p[] = {QUORVEL_P(M, Codempresa), QUORVEL_P(M, Codprazo)};
    return p;
}

// The branch member is spelled CodEmpresa here, and the macro turns that exact spelling into the
// entry name. This table's branch entry is therefore "CodEmpresa", while the other tables use
// "Codempresa". BitsParada is the only double entry and SolicitarConfirmacaoPesagem the only bool.
std::span<const model::Property<TConfigBalanca>> TConfigBalanca::Properties() {
    using M = TConfigBalanca;
    static const model::Property<M> p[] = {
        QUORVEL_P(M, CodEmpresa),     QUORVEL_P(M, Porta),          QUORVEL_P(M, Marca),
        QUORVEL_P(M, Paridade),       QUORVEL_P(M, ControleFluxo),  QUORVEL_P(M, BitsDeDados),
        QUORVEL_P(M, BitsPorSegundo), QUORVEL_P(M, BitsParada),     QUORVEL_P(M, PosicaoInicial),
        QUORVEL_P(M, QuantidadeDigitos), QUORVEL_P(M, QuantidadeDecimais),
        QUORVEL_P(M, SolicitarConfirmacaoPesagem)};
    return p;
}

// Scans the items in order and returns on the first match, so duplicate rows in the list do not
// change the result. An empty list returns false.
bool TColUsuarioalteraprecodav::ContainsUser(const std::string& codempresa, const std::string& usuario) const {
    // Both arguments are trimmed once, outside the loop, while the stored fields are trimmed on
    // every comparison. Example: branch " 01" and user "U1 " match an item holding "01" and "U1".
    // They do not match one holding "u1", because letter case is kept.
    const std::string branch = TrimText(codempresa), user = TrimText(usuario);
    for (const auto& item : *this)
        if (TrimText(item->Codempresa) == branch && TrimText(item->Usuario) == user) return true;
    return false;
}

// Short-circuits on a null list, so a null pointer returns false without being dereferenced.
// Callers can pass TParamdav::Usuarioalteraprecodav.get() directly, whether or not that dependent
// was loaded.
bool ContainsUser(const TColUsuarioalteraprecodav* list, const std::string& codempresa, const std::string& usuario) {
    return list && list->ContainsUser(codempresa, usuario);
}

// Written out as literal name and pointer pairs rather than with QUORVEL_P. The compiler checks
// only the member pointer, so a misspelled string still builds and simply names the entry
// differently. Renaming a member therefore means editing both halves of its line. The entries
// follow the struct's declaration order and mix std::string, int, double and db::DateTime members.
std::span<const model::Property<TParanf>> TParanf::Properties() {
    using M = TParanf;
    // A local static, as in the other tables: it is built once on the first call and then shared
    // by every caller.
    static const model::Property<M> properties[] = {
        {"Calctributpiscofins", &M::Calctributpiscofins},
        {"Permitealterarcliente", &M::Permitealterarcliente},
        {"Destacaisssomenteretido", &M::Destacaisssomenteretido},
        {"CalcularVlrISSTotalServicos", &M::CalcularVlrISSTotalServicos},
        {"Informaimpostosdevolucao", &M::Informaimpostosdevolucao},
        {"Contacxafreteentrada", &M::Contacxafreteentrada},
        {"Gerarpagardtentrada", &M::Gerarpagardtentrada},
        {"Produto3descricoes", &M::Produto3descricoes},
        {"Freteorcamentodespacessorias", &M::Freteorcamentodespacessorias},
        {"Solicitamargemst", &M::Solicitamargemst},
        {"Contasdebcredentprod", &M::Contasdebcredentprod},
        {"Gerareceberbasecfop", &M::Gerareceberbasecfop},
        {"Permitirdtentdiferentedtmov", &M::Permitirdtentdiferentedtmov},
        {"Permiteorcnfpdv", &M::Permiteorcnfpdv},
        {"Usarateiocxacentrocusto", &M::Usarateiocxacentrocusto},
        {"Contacxrateiocxaccusto", &M::Contacxrateiocxaccusto},
        {"Importacfoporcpdv", &M::Importacfoporcpdv},
        {"Alteracomponenteskit", &M::Alteracomponenteskit},
        {"Importcompitens", &M::Importcompitens},
        {"Somarfreteciftotalnf", &M::Somarfreteciftotalnf},
        {"Calcbaseicmsimportacao", &M::Calcbaseicmsimportacao},
        {"Gerarfinanceiroemoutrafilial", &M::Gerarfinanceiroemoutrafilial},
        {"Trataclienteatrasonfavista", &M::Trataclienteatrasonfavista},
        {"Permitevenctofreteembranco", &M::Permitevenctofreteembranco},
        {"Atualizatodasgrades", &M::Atualizatodasgrades},
        {"Obrigainformarplaca", &M::Obrigainformarplaca},
        {"Mensagemnfst", &M::Mensagemnfst},
        {"Consideradescontoipi", &M::Consideradescontoipi},
        {"Nfvarpedaceitapedsembxestoque", &M::Nfvarpedaceitapedsembxestoque},
        {"Emiteboletanfvista", &M::Emiteboletanfvista},
        {"Utilizaredf", &M::Utilizaredf},
        {"Gerarrecdevnfliq", &M::Gerarrecdevnfliq},
        {"Solicitavlrtotalitemnfent", &M::Solicitavlrtotalitemnfent},
        {"Alterarunidentr", &M::Alterarunidentr},
        {"Tipodoctonfs", &M::Tipodoctonfs},
        {"Quantidadetransp", &M::Quantidadetransp},
        {"Descabateicms", &M::Descabateicms},
        {"Gerarctacxapgtovista", &M::Gerarctacxapgtovista},
        {"Senhadevvenda", &M::Senhadevvenda},
        {"Valorlimiteajusteicmsst", &M::Valorlimiteajusteicmsst},
        {"Descbaseicmsst", &M::Descbaseicmsst},
        {"Aliqpisfrete", &M::Aliqpisfrete},
        {"Cstpisfrete", &M::Cstpisfrete},
        {"Aliqcofinsfrete", &M::Aliqcofinsfrete},
        {"Cstcofinsfrete", &M::Cstcofinsfrete},
        {"Calctributoaprox", &M::Calctributoaprox},
        {"Fontetributoaprox", &M::Fontetributoaprox},
        {"Descabateipi", &M::Descabateipi},
        {"Permitedevolpdv", &M::Permitedevolpdv},
        {"Flagnfws", &M::Flagnfws},
        {"Permitedatareceberretroativa", &M::Permitedatareceberretroativa},
        {"Pedesenhaitemfinalizado", &M::Pedesenhaitemfinalizado},
        {"Permitealterarpdvimportado", &M::Permitealterarpdvimportado},
        {"Permiteprodbaseissqn", &M::Permiteprodbaseissqn},
        {"Atualizoucargatrib", &M::Atualizoucargatrib},
        {"UsaSTnaSaidaPorUF", &M::UsaSTnaSaidaPorUF},
        {"UsaDevolucaoPorItem", &M::UsaDevolucaoPorItem},
        {"PrecoDevolucaoCompras", &M::PrecoDevolucaoCompras},
        {"VolumeMultiplo", &M::VolumeMultiplo},
        {"Infvaloresretencaoimpostosnfe", &M::Infvaloresretencaoimpostosnfe},
        {"ExibirValoresImpostosDanfe", &M::ExibirValoresImpostosDanfe},
        {"ExibirPrazoPagtoNoDanfe", &M::ExibirPrazoPagtoNoDanfe},
        {"AgruparItensVariosPedidos", &M::AgruparItensVariosPedidos},
        {"ConsideraDescontoDevItem", &M::ConsideraDescontoDevItem},
        {"PermiteAlterarTpvCliente", &M::PermiteAlterarTpvCliente},
        {"ImportaDescricaoLivrePreVenda", &M::ImportaDescricaoLivrePreVenda},
        {"PermiteEntradaProdBloq", &M::PermiteEntradaProdBloq},
        {"QuebraLinhaDadosAdicionais", &M::QuebraLinhaDadosAdicionais},
        {"AlertaIBPT", &M::AlertaIBPT},
        {"DataAlertaIBPT", &M::DataAlertaIBPT},
        {"AbaterQuantidadeTrocaNfVarPed", &M::AbaterQuantidadeTrocaNfVarPed},
        {"ExibirItensNfVarPed", &M::ExibirItensNfVarPed},
        {"UsaVLRLiqItemTrocaNFVarPed", &M::UsaVLRLiqItemTrocaNFVarPed},
        {"PermiteLancCTeAoFinalizarNF", &M::PermiteLancCTeAoFinalizarNF},
        {"EnviarEmailProdIndisponivel", &M::EnviarEmailProdIndisponivel},
        {"PadraoEmail", &M::PadraoEmail},
        {"ExibeIRRFComoDescontoDANFE", &M::ExibeIRRFComoDescontoDANFE},
        {"EnvXML_Ativo", &M::EnvXML_Ativo},
        {"EnvXML_CodEmpresas", &M::EnvXML_CodEmpresas},
        {"EnvXML_TipoEnvio", &M::EnvXML_TipoEnvio},
        {"EnvXML_IntervaloDias", &M::EnvXML_IntervaloDias},
        {"EnvXML_TpNfe", &M::EnvXML_TpNfe},
        {"EnvXML_TpNfce", &M::EnvXML_TpNfce},
        {"EnvXML_TpNfse", &M::EnvXML_TpNfse},
        {"EnvXML_EmailDestinatarios", &M::EnvXML_EmailDestinatarios},
    };
    // Returned as a span over the whole static array, so its length follows the entries above.
    return properties;
}

// Covers only the scalar columns of the branch record. The std::unique_ptr dependents declared at
// the end of TParamdav have no entries here, so the generic reader never assigns them;
// TParamdavDao::LoadDependents fills them separately. The names are literals here too and must be
// kept in step with the members by hand.
std::span<const model::Property<TParamdav>> TParamdav::Properties() {
    using M = TParamdav;
    // Built once on the first call and shared afterwards; the entry order follows the struct's
    // declaration order.
    static const model::Property<M> properties[] = {
        {"Codempresa", &M::Codempresa},
        {"Efetuarreserva", &M::Efetuarreserva},
        {"Tpodav", &M::Tpodav},
        {"Tpoprevenda", &M::Tpoprevenda},
        {"Usavendedor2", &M::Usavendedor2},
        {"VendedorPorEmpresa", &M::VendedorPorEmpresa},
        {"Pedirsegnumdavprevenda", &M::Pedirsegnumdavprevenda},
        {"Mascaraquant", &M::Mascaraquant},
        {"Mascaravalor", &M::Mascaravalor},
        {"Truncarvaloresitens", &M::Truncarvaloresitens},
        {"Validamultiplo", &M::Validamultiplo},
        {"Exibecomissaovendedor", &M::Exibecomissaovendedor},
        {"Limitedecredito", &M::Limitedecredito},
        {"Clienteemdebito", &M::Clienteemdebito},
        {"Verificaatrasotodasfiliais", &M::Verificaatrasotodasfiliais},
        {"Validadedavprevenda", &M::Validadedavprevenda},
        {"Acaodoctoexpirado", &M::Acaodoctoexpirado},
        {"Diasparaliberarreserva", &M::Diasparaliberarreserva},
        {"Precopadraoavista", &M::Precopadraoavista},
        {"Permitealterartpodocliente", &M::Permitealterartpodocliente},
        {"Alteraprecosdeprodutos", &M::Alteraprecosdeprodutos},
        {"Bloqueardescontoporitem", &M::Bloqueardescontoporitem},
        {"Bloquearacrescimoporitem", &M::Bloquearacrescimoporitem},
        {"Percmaxdescontonodocto", &M::Percmaxdescontonodocto},
        {"Desconsiderarfretetotaldocto", &M::Desconsiderarfretetotaldocto},
        {"Vendaabaixoprecocusto", &M::Vendaabaixoprecocusto},
        {"Vendaabaixoprecopromocional", &M::Vendaabaixoprecopromocional},
        {"Vendaabaixoprecoavista", &M::Vendaabaixoprecoavista},
        {"Formaspagamentoativadas", &M::Formaspagamentoativadas},
        {"Tpodoctocontasreceber", &M::Tpodoctocontasreceber},
        {"Imagemimpressanodav", &M::Imagemimpressanodav},
        {"ExibirAgregados", &M::ExibirAgregados},
        {"ImportaItensVariasFiliais", &M::ImportaItensVariasFiliais},
        {"SolicitaLiberacaoRemota", &M::SolicitaLiberacaoRemota},
        {"PermitirVendaCliBloqueado", &M::PermitirVendaCliBloqueado},
        {"RelatorioPadrao", &M::RelatorioPadrao},
        {"DataUltimaLibReservaAutom", &M::DataUltimaLibReservaAutom},
        {"Vendaacimadescontopermitido", &M::Vendaacimadescontopermitido},
        {"LiberandoReservas", &M::LiberandoReservas},
        {"UtilizaConferenciaCega", &M::UtilizaConferenciaCega},
        {"UtilizaControledeEntregasDAV", &M::UtilizaControledeEntregasDAV},
        {"UtilizaProposta", &M::UtilizaProposta},
        {"UsaProfissional", &M::UsaProfissional},
        {"UsaTipoVenda", &M::UsaTipoVenda},
        {"UsaExpedicaoComplemento", &M::UsaExpedicaoComplemento},
        {"PermiteAjusteQuantLote", &M::PermiteAjusteQuantLote},
        {"ExibeTelaDeMedida", &M::ExibeTelaDeMedida},
        {"Layout", &M::Layout},
        {"MostraProdutoBloqueado", &M::MostraProdutoBloqueado},
        {"MostraProdutoDesativado", &M::MostraProdutoDesativado},
        {"ExibirMensagemNumDoc", &M::ExibirMensagemNumDoc},
        {"GadgetDeInformacoes", &M::GadgetDeInformacoes},
        {"VendedorInicio", &M::VendedorInicio},
        {"ClienteComVendedorVinculado", &M::ClienteComVendedorVinculado},
        {"ConsultaOutrosPedidos", &M::ConsultaOutrosPedidos},
        {"ConsultaStatusPedidos", &M::ConsultaStatusPedidos},
        {"UsuarioVendedor", &M::UsuarioVendedor},
        {"ImgLogoClienteDav", &M::ImgLogoClienteDav},
        {"ValidarEstoque", &M::ValidarEstoque},
        {"ExibeObsCliente", &M::ExibeObsCliente},
        {"GeraTrocoCredito", &M::GeraTrocoCredito},
        {"IncluirItemAutomatico", &M::IncluirItemAutomatico},
        {"PermiteExcluirItensComLeitor", &M::PermiteExcluirItensComLeitor},
        {"DinheiroGerarTrocoCredito", &M::DinheiroGerarTrocoCredito},
        {"ChequeGerarTrocoCredito", &M::ChequeGerarTrocoCredito},
        {"ConvenioGerarTrocoCredito", &M::ConvenioGerarTrocoCredito},
        {"CartaoGerarTrocoCredito", &M::CartaoGerarTrocoCredito},
        {"ContaCaixaDinheiro", &M::ContaCaixaDinheiro},
        {"ContaCaixaChequeAVista", &M::ContaCaixaChequeAVista},
        {"ContaCaixaChequeAPrazo", &M::ContaCaixaChequeAPrazo},
        {"ContaCaixaReceber", &M::ContaCaixaReceber},
        {"ContaCaixaFinanceira", &M::ContaCaixaFinanceira},
        {"ContaCaixaTroco", &M::ContaCaixaTroco},
        {"IntegraCaixaCheque", &M::IntegraCaixaCheque},
        {"UsuarioEscolheRelatorio", &M::UsuarioEscolheRelatorio},
        {"NaoAlteraFormaPagOrcImportado", &M::NaoAlteraFormaPagOrcImportado},
        {"ImpPromissoria", &M::ImpPromissoria},
        {"ImpCarne", &M::ImpCarne},
        {"PedeSenhaReimpressao", &M::PedeSenhaReimpressao},
        {"AvisaEstoqueMinimo", &M::AvisaEstoqueMinimo},
        {"PromissoriaVlrTotal", &M::PromissoriaVlrTotal},
        {"DiasSegurancaBloqCheque", &M::DiasSegurancaBloqCheque},
        {"CarenciaDebito", &M::CarenciaDebito},
        {"ValorMinimoParcela", &M::ValorMinimoParcela},
        {"VenderSomenteCodBarra", &M::VenderSomenteCodBarra},
        {"ImportaOrcPrecoAtual", &M::ImportaOrcPrecoAtual},
        {"UsaPrioridadeEntrega", &M::UsaPrioridadeEntrega},
        {"DataEntregaPadrao", &M::DataEntregaPadrao},
        {"SempreMostrarPedidosNaEntrega", &M::SempreMostrarPedidosNaEntrega},
        {"ValidaVdaAVistaFinalDAV", &M::ValidaVdaAVistaFinalDAV},
        {"EstoqueTodasFiliais", &M::EstoqueTodasFiliais},
        {"ValidaQtdePerdida", &M::ValidaQtdePerdida},
        {"SolicitarSenhaAlterarPedido", &M::SolicitarSenhaAlterarPedido},
        {"SolicitarSenhaIncluirPedido", &M::SolicitarSenhaIncluirPedido},
        {"MostraUltimoPreco", &M::MostraUltimoPreco},
        {"BloqueiaItensSemCusto", &M::BloqueiaItensSemCusto},
        {"PedeSenhaSaidaDAV", &M::PedeSenhaSaidaDAV},
        {"TipoSenhaAoCancelar", &M::TipoSenhaAoCancelar},
        {"ImportaEntregaOrc", &M::ImportaEntregaOrc},
        {"ObrigarCliente", &M::ObrigarCliente},
        {"ObrigarTipoVenda", &M::ObrigarTipoVenda},
        {"ObrigarProfissional", &M::ObrigarProfissional},
        {"ObrigarVendedor2", &M::ObrigarVendedor2},
        {"ConfCegaNaoFaturados", &M::ConfCegaNaoFaturados},
        {"ValidaDescontoPorItem", &M::ValidaDescontoPorItem},
        {"DataSincVersao", &M::DataSincVersao},
        {"InformarDestinoPedido", &M::InformarDestinoPedido},
        {"AlterarPedidoOutroVendedorPDA", &M::AlterarPedidoOutroVendedorPDA},
        {"UtilizaBotaoPesqBuscaCompleta", &M::UtilizaBotaoPesqBuscaCompleta},
        {"NaoUtilizaOrdenacaoPorLocal", &M::NaoUtilizaOrdenacaoPorLocal},
        {"UtilizaAmbientes", &M::UtilizaAmbientes},
        {"MostraTelaAmbienteAutomatica", &M::MostraTelaAmbienteAutomatica},
        {"AvisaProdutoRepetido", &M::AvisaProdutoRepetido},
        {"EnvioEmail", &M::EnvioEmail},
        {"IdentificacaoClientes", &M::IdentificacaoClientes},
        {"VisualizaPDVOrcamentoPreVenda", &M::VisualizaPDVOrcamentoPreVenda},
        {"AlteraPedidoSemMudarVendedor", &M::AlteraPedidoSemMudarVendedor},
        {"TimeOutEmail", &M::TimeOutEmail},
        {"LayoutOrcamento", &M::LayoutOrcamento},
        {"TipoDeDescontoPadrao", &M::TipoDeDescontoPadrao},
        {"AlterarPedidoOutroVendedor", &M::AlterarPedidoOutroVendedor},
        {"MostraPrecoEspecialComoDesconto", &M::MostraPrecoEspecialComoDesconto},
        {"Vendarapida", &M::Vendarapida},
        {"Clientepadrao", &M::Clientepadrao},
        {"AcaoAoValidarEstoque", &M::AcaoAoValidarEstoque},
        {"Precoitemnotafiscalimportada", &M::Precoitemnotafiscalimportada},
        {"Precoitemprevendaimportada", &M::Precoitemprevendaimportada},
        {"Precoitemcupomimportado", &M::Precoitemcupomimportado},
        {"ValidarExclusaoItem", &M::ValidarExclusaoItem},
        {"ValidaLimitesSomenteAoFaturar", &M::ValidaLimitesSomenteAoFaturar},
        {"OrdemImpressao", &M::OrdemImpressao},
        {"UsaCalculoImpostosNaPrevenda", &M::UsaCalculoImpostosNaPrevenda},
        {"TpoImpostosPrevenda_DentroUF", &M::TpoImpostosPrevenda_DentroUF},
        {"TpoImpostosPrevenda_ForaUF", &M::TpoImpostosPrevenda_ForaUF},
        {"ConsiderarPrecoVistaTipoVenda", &M::ConsiderarPrecoVistaTipoVenda},
        {"Destacaitensnareimpressao", &M::Destacaitensnareimpressao},
        {"BloqueiaTelaLimiteCredito", &M::BloqueiaTelaLimiteCredito},
        {"TipoSenha", &M::TipoSenha},
        {"PesquisaIniciadoPor", &M::PesquisaIniciadoPor},
        {"PermiteReimportarOrcamento", &M::PermiteReimportarOrcamento},
        {"VenderSomenteLeitor", &M::VenderSomenteLeitor},
        {"ImportarValoresItens", &M::ImportarValoresItens},
        {"DescAcresIncidemNoFrete", &M::DescAcresIncidemNoFrete},
        {"MostrarTelaDeEntregasAoFaturar", &M::MostrarTelaDeEntregasAoFaturar},
        {"AcaoAoExcluirPreVenda", &M::AcaoAoExcluirPreVenda},
        {"DestacaProdSemEstoque", &M::DestacaProdSemEstoque},
        {"AcaoEstornoPagDigital", &M::AcaoEstornoPagDigital},
        {"ImprimeComprovanteCartDigital", &M::ImprimeComprovanteCartDigital},
        {"NumeroViasCartDigital", &M::NumeroViasCartDigital},
        {"VisualizaPrecoPesqProd", &M::VisualizaPrecoPesqProd},
        {"DataUltimaLibDoctosExpirados", &M::DataUltimaLibDoctosExpirados},
        {"LiberandoDoctosExpirados", &M::LiberandoDoctosExpirados},
        {"TipoVerificacaoTransportadora", &M::TipoVerificacaoTransportadora},
        {"ControlaAutorizacaoSaida", &M::ControlaAutorizacaoSaida},
        {"Codoper_Lancamento", &M::Codoper_Lancamento},
        {"Codoper_Autorizacao_Saida", &M::Codoper_Autorizacao_Saida},
        {"Permitir_Pedido_Saida", &M::Permitir_Pedido_Saida},
        {"Reimprime_Autorizacao_Saida", &M::Reimprime_Autorizacao_Saida},
        {"Controla_Alteracao_Saida", &M::Controla_Alteracao_Saida},
        {"Autoriza_Saida_Outras_Filiais", &M::Autoriza_Saida_Outras_Filiais},
        {"Utiliza_Impressora_Bandeja", &M::Utiliza_Impressora_Bandeja},
        {"Bandeja_Saida_Pedido", &M::Bandeja_Saida_Pedido},
        {"Qtde_Itens_Saida_Pedido", &M::Qtde_Itens_Saida_Pedido},
        {"Form_Pre_Impresso_Saida", &M::Form_Pre_Impresso_Saida},
        {"ConfirmaAlteraTipoVenda", &M::ConfirmaAlteraTipoVenda},
        {"ConsideraFobRentabilidade", &M::ConsideraFobRentabilidade},
        {"ImprimeDuplicata", &M::ImprimeDuplicata},
        {"ImpressaoDocAutorizado", &M::ImpressaoDocAutorizado},
        {"HabilitaPopUp", &M::HabilitaPopUp},
        {"ControlaVendedorVenda", &M::ControlaVendedorVenda},
        {"UsaCreditoCliente", &M::UsaCreditoCliente},
        {"ValidarEstoquePorGrupo", &M::ValidarEstoquePorGrupo},
        {"PermiteAlterarDataPedido", &M::PermiteAlterarDataPedido},
        {"PermiteAlterarTipoOper", &M::PermiteAlterarTipoOper},
    };
    // The span has the array's full length, so appending an entry needs no other change in this
    // function.
    return properties;
}

