#pragma once
// The configuration window: upgrades the structures when it opens, shows the replication
// settings in five tabs, the features and the tables to capture, and saves them on OK. The
// rules and the save live in ConfiguracaoSettings and TableSelection; this class only moves
// values between them and the controls.
#include "db/Connection.h"
#include "db/Query.h"
#include "integration/ConfiguracaoSettings.h"
#include "integration/RotinasComunsConfiguracao.h"
#include "integration/TableSelection.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QTabWidget;

namespace util {
class MaskedEdit;
}

class TfConfiguracao : public QWidget {
public:
    static constexpr int kWidth = 554, kHeight = 411;
    static constexpr int kFeatureListHeight = 313, kFeatureListShortHeight = 65;

    // A new window on `connection`, its creation steps run. When the structure upgrade fails
    // its message is shown and nothing is returned: there is no window to save from.
    static TfConfiguracao* Create(db::Connection& connection, QWidget* parent = nullptr);
    ~TfConfiguracao() override;

    void FormShow();
    void BtOkClick();
    void BtCancelarClick();
    void btnTestarEmailClick();
    void btnVisualizarTabelasClick();
    void MarcarTodas1Click();
    void DesmarcarTodas1Click();

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TfConfiguracao(db::Connection& connection, QWidget* parent);
    void BuildConfiguracaoTab(QWidget* page);
    void BuildFuncionalidadesTab(QWidget* page);
    void BuildTabelasTab(QWidget* page);
    void BuildConexaoWebTab(QWidget* page);
    void BuildEnvioEmailTab(QWidget* page);
    void BuildBottomPanel(QWidget* panel);
    void SetTabOrder();
    void ConnectHandlers();

    // False when the structure upgrade failed (its message already shown).
    bool FormCreate();
    void LoadSettings();
    void LoadFiliais();
    void LoadTableList();
    void LoadFeatures();
    ConfiguracaoSettings CurrentSettings() const;

    void PageControlChange(int index);
    // Tabs brought to the front by the window itself do not count as the user's change.
    void SelectTab(int index);
    void CodFilialChange();
    void CodFilialExit(bool leftWithEnter);
    void MostraFilialEnter();
    void MostraFilialExit();
    void MostraFilialCloseUp(int closingKey);
    void cbbNumeroMaquinaEnter();
    void chkEnviarEmailSuporteClick();
    void chkAutenticadoClick();
    void ValidateOnExit(QWidget* field, std::optional<Refusal> (*check)(const ConfiguracaoSettings&));
    void ListFuncClickCheck(QListWidgetItem* item);
    void ListaFuncTabelaClickCheck(QListWidgetItem* item);
    void ListTablesClickCheck(QListWidgetItem* item);
    void ShowTableChecks();
    void ShowRefusal(const Refusal& refusal);
    void CloseWindow();

    db::Connection& connection_;
    TRotinasComunsConfiguracao toolkit_;
    db::Query comandoSql_;

    ConfiguracaoSettings loaded_;  // what the window does not show (mode, service names)
    std::vector<TableItem> tables_;       // parallel to ListTables
    std::vector<FeatureItem> features_;   // parallel to ListFunc
    std::vector<std::string> filiais_;    // CodEmpresa, parallel to MostraFilial
    std::string lookupKey_;               // MostraFilial's key value
    bool tablesChanged_ = false;
    bool fillingLists_ = false;
    bool selectingTab_ = false;
    bool shown_ = false;

    QTabWidget* PageControl;
    // Configuração
    util::MaskedEdit* MskIntervalo;
    QLineEdit* CodFilial;
    QComboBox* MostraFilial;
    QLineEdit* edtItens;
    QLineEdit* edtDias;
    QCheckBox* Log;
    QLabel* lbMaquinaECF;
    QComboBox* cbbNumeroMaquina;
    QCheckBox* ckIntegEstFilialLocal;
    // Funcionalidades
    QListWidget* ListFunc;
    QLabel* lblFuncionalidade;
    QListWidget* ListaFuncTabela;
    // Tabelas para sincronização
    QLabel* Label7;
    QListWidget* ListTables;
    QMenu* PopupMenu;
    QAction* MarcarTodas1;
    QAction* DesmarcarTodas1;
    // Conexão web
    QLineEdit* IPProxy;
    QLineEdit* UsuarioProxy;
    QLineEdit* SenhaProxy;
    QLineEdit* WsdlServ;
    // Envio de Email
    QLabel* lblAlertaEmail;
    QLineEdit* edtDestinatario;
    QLineEdit* edtRemetente;
    QCheckBox* chkCriptoSSL;
    QLineEdit* edtSMTP;
    QLineEdit* edtPortaEmail;
    QCheckBox* chkAutenticado;
    QLineEdit* edtUsuarioEmail;
    QLineEdit* edtSenhaEmail;
    QPushButton* btnTestarEmail;
    QCheckBox* chkEnviarEmailSuporte;
    QLabel* lblEmailSuporte;
    QLineEdit* edtEmailSuporte;
    QLabel* lblAvisoEmailSuporte;
    // Bottom panel
    QLabel* lblIntegracaoTributaria;
    QPushButton* btnVisualizarTabelas;
    QPushButton* BtOk;
    QPushButton* BtCancelar;
};
