/*
 * Lists exported changes with their order, action, table and keys, filtered by a period and by
 * export state. The window builds consulta::Criterios and passes a ConsultaQuery to the model's
 * Search. The model keeps one consulta::LogPager per search and shows the rows Start already
 * counted. A zero-interval timer then counts the rest in short slices, and each slice appends the
 * new rows and emits progress, which refreshes the count label. Errors from counting or from
 * reading a cell go through Fail, which posts one failed signal per search; Clear starts a new
 * search number, so a message still queued for an older search is dropped.
 */
#include "integration/ConsExports.h"

#include "data/AnalyticsHook.h"
#include "data/Outcome.h"
#include "data/TranslateDatabaseError.h"
#include "data/uMessageUtil.h"
#include "db/Connection.h"
#include "util/FieldExit.h"
#include "util/Focus.h"
#include "util/KeyPreview.h"
#include "util/MaskEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <iterator>

using consulta::Filtro;

namespace {

// The column count comes from this array, and the data switch maps columns 0 to 3 to ordem, acao,
// tabela and chaves in this order.
const char* const kHeaders[] = {"ORDEM", "AÇÃO", "TABELA", "CHAVES"};
// Pixel widths applied in the constructor by a loop over four columns, so it must keep one entry
// per header.
constexpr int kColumnWidths[] = {61, 42, 88, 373};
constexpr int kRowHeight = 18;

// Counting the rest of a result gives the window back after about this long.
constexpr qint64 kSliceMs = 12;
// Rows asked of Discover per call. The slice loop repeats calls until 12 ms have passed, so a
// slice can run past 12 ms by up to one step.
constexpr std::size_t kSliceStep = 256;

QString Text(const std::string& s) { return QString::fromStdString(s); }

// Restores the cursor before any dialog is shown.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// ---- model -----------------------------------------------------------------------------

ConsExportsModel::ConsExportsModel(QObject* parent)
    : QAbstractTableModel(parent), slices_(new QTimer(this)) {
    // With interval 0 the timer fires whenever the event loop is idle, so counting alternates with
    // painting and input.
    slices_->setInterval(0);
    connect(slices_, &QTimer::timeout, this, [this] { DiscoverSlice(); });
}

ConsExportsModel::~ConsExportsModel() = default;

bool ConsExportsModel::Search(db::Connection& connection, const consulta::ConsultaQuery& query,
                               consulta::LogPager::Options options) {
    // Stops the old timer and closes the old cursor. It also bumps search_, so a failure message
    // still queued from the previous search is never shown.
    Clear();
    auto pager = std::make_unique<consulta::LogPager>(connection, query, options);
    pager->Start();
    // On an empty result the new pager is dropped here and the model stays empty from Clear.
    if (pager->RowCount() == 0) return false;
    beginResetModel();
    pager_ = std::move(pager);
    // The rows Start already counted appear in one reset. Rows found later arrive through Publish
    // as inserts.
    published_ = static_cast<int>(pager_->RowCount());
    endResetModel();
    // The timer runs only while more rows remain to be discovered.
    if (!pager_->Complete()) slices_->start();
    emit progress();
    return true;
}

void ConsExportsModel::Clear() {
    slices_->stop();
    beginResetModel();
    pager_.reset();  // closes the cursor
    published_ = 0;
    // The search number. Fail's posted message carries the value current at the time of failure
    // and is emitted only if it still matches.
    ++search_;
    failed_ = false;
    endResetModel();
}

// False with no pager, after completion or after a failure. DiscoverSlice stops the timer when it
// sees false.
bool ConsExportsModel::Loading() const { return pager_ && !pager_->Complete() && !failed_; }

void ConsExportsModel::DiscoverSlice() {
    if (!Loading()) {
        slices_->stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    try {
        while (!pager_->Complete() && clock.elapsed() < kSliceMs) pager_->Discover(kSliceStep);
    } catch (const std::exception& e) {
        // Publishing before failing keeps visible the rows discovered before the error.
        Publish();
        Fail(e);
        return;
    }
    Publish();
}

void ConsExportsModel::Publish() {
    // Clamped because Qt row numbers are int.
    const auto count = static_cast<int>(std::min<std::size_t>(pager_->RowCount(), INT_MAX));
    // Only growth is published. For example, with 256 published and 700 counted, rows 256 to 699
    // are inserted.
    if (count > published_) {
        beginInsertRows({}, published_, count - 1);
        published_ = count;
        endInsertRows();
    }
    if (pager_->Complete()) slices_->stop();
    emit progress();
}

void ConsExportsModel::Fail(const std::exception& e) {
    // Reports once per search. data can call this for many cells in one paint.
    if (failed_) return;
    failed_ = true;
    slices_->stop();
    const QString message = Text(TranslateDatabaseError(e));
    // Never from inside a paint: the window shows it once the event loop is back.
    QTimer::singleShot(0, this, [this, message, search = search_] {
        if (search == search_) emit failed(message);
    });
    // Emitted at once so the label loses its "Localizando..." prefix now that Loading is false.
    emit progress();
}

int ConsExportsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : published_;
}

int ConsExportsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::size(kHeaders));
}

QVariant ConsExportsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || !pager_ || index.row() >= published_)
        return {};
    // After a failure, cells come back blank instead of reading the pager again.
    if (failed_) return {};
    try {
        const consulta::LogRow& row = pager_->Row(static_cast<std::size_t>(index.row()));
        switch (index.column()) {
            case 0: return Text(row.ordem);
            case 1: return Text(row.acao);
            case 2: return Text(row.tabela);
            case 3: return Text(row.chaves);
            default: return {};
        }
    } catch (const std::exception& e) {
        // data is const, so the cast is needed to record the failure and stop the timer.
        const_cast<ConsExportsModel*>(this)->Fail(e);
        return {};
    }
}

QVariant ConsExportsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(std::size(kHeaders)))
        return {};
    return QString::fromUtf8(kHeaders[section]);
}

// ---- window ----------------------------------------------------------------------------

TFConsExports::TFConsExports(db::Connection& connection, QWidget* parent)
    : QWidget(parent), connection_(connection), model_(new ConsExportsModel(this)) {
    setObjectName(QStringLiteral("FConsExports"));
    setWindowTitle(QStringLiteral("Consulta "));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(608, 339);

    auto* lbPeriodo = new QLabel(QStringLiteral("Período"), this);
    lbPeriodo->setObjectName(QStringLiteral("LbPeriodo"));
    lbPeriodo->setGeometry(8, 12, 46, 16);

    DataIni = new util::MaskedEdit(QString::fromLatin1(util::MaskedEdit::kDateMask), this);
    DataIni->setObjectName(QStringLiteral("DataIni"));
    DataIni->setGeometry(56, 9, 80, 22);
    DataIni->setMaxLength(10);
    lbPeriodo->setBuddy(DataIni);

    auto* lbA = new QLabel(QStringLiteral(" a "), this);
    lbA->setObjectName(QStringLiteral("LbA"));
    lbA->setGeometry(138, 12, 14, 16);

    DataFim = new util::MaskedEdit(QString::fromLatin1(util::MaskedEdit::kDateMask), this);
    DataFim->setObjectName(QStringLiteral("DataFim"));
    DataFim->setGeometry(154, 9, 80, 22);
    DataFim->setMaxLength(10);

    LbNotaPeriodo = new QLabel(QString::fromUtf8(consulta::kPeriodNotApplied), this);
    LbNotaPeriodo->setObjectName(QStringLiteral("LbNotaPeriodo"));
    LbNotaPeriodo->setGeometry(242, 12, 358, 16);
    // Hidden until a filter outside the period is chosen. FilterChanged toggles it.
    LbNotaPeriodo->setVisible(false);

    RGCons = new QGroupBox(QStringLiteral("Filtrar por: "), this);
    RGCons->setObjectName(QStringLiteral("RGCons"));
    RGCons->setGeometry(8, 38, 330, 58);
    auto* rgLayout = new QGridLayout(RGCons);
    rgLayout->setContentsMargins(8, 2, 8, 4);
    rgLayout->setVerticalSpacing(0);
    rgItems_ = new QButtonGroup(this);
    const char* const items[] = {"Todos", "Não Exportados", "Exportados"};
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(QString::fromUtf8(items[i]), RGCons);
        item->setObjectName(QStringLiteral("RGConsItem%1").arg(i));
        // Starts as click-only. The idToggled handler gives StrongFocus to the checked item alone.
        item->setFocusPolicy(Qt::ClickFocus);
        rgItems_->addButton(item, i);
        // Two columns, filled top to bottom.
        rgLayout->addWidget(item, i % 2, i / 2);
    }

    BtnLocalizar = new QPushButton(QStringLiteral("&Localizar"), this);
    BtnLocalizar->setObjectName(QStringLiteral("BtnLocalizar"));
    BtnLocalizar->setGeometry(350, 54, 80, 28);
    BtnLimpar = new QPushButton(QStringLiteral("Lim&par"), this);
    BtnLimpar->setObjectName(QStringLiteral("BtnLimpar"));
    BtnLimpar->setGeometry(434, 54, 80, 28);
    BtnSair = new QPushButton(QStringLiteral("&Sair"), this);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    BtnSair->setGeometry(518, 54, 80, 28);
    for (QPushButton* b : {BtnLocalizar, BtnLimpar, BtnSair}) {
        // Enter belongs to the key preview, not to a default button.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    GridCons = new QTableView(this);
    GridCons->setObjectName(QStringLiteral("GridCons"));
    GridCons->setGeometry(8, 104, 592, 210);
    GridCons->setModel(model_);
    GridCons->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridCons->setSelectionMode(QAbstractItemView::SingleSelection);
    GridCons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridCons->setTabKeyNavigation(false);
    GridCons->setWordWrap(false);
    GridCons->setCornerButtonEnabled(false);
    GridCons->verticalHeader()->setVisible(false);
    GridCons->verticalHeader()->setMinimumSectionSize(kRowHeight);
    // Fixed 18-pixel rows that the user cannot resize.
    GridCons->verticalHeader()->setDefaultSectionSize(kRowHeight);
    GridCons->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    GridCons->horizontalHeader()->setHighlightSections(false);
    GridCons->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    GridCons->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (int i = 0; i < 4; ++i) GridCons->horizontalHeader()->resizeSection(i, kColumnWidths[i]);

    LbCons = new QLabel(this);
    LbCons->setObjectName(QStringLiteral("LbCons"));
    LbCons->setGeometry(8, 318, 592, 16);

    // Dates, then the filter items, then the buttons, then the grid.
    setTabOrder(DataIni, DataFim);
    setTabOrder(DataFim, rgItems_->button(0));
    setTabOrder(rgItems_->button(0), rgItems_->button(1));
    setTabOrder(rgItems_->button(1), rgItems_->button(2));
    setTabOrder(rgItems_->button(2), BtnLocalizar);
    setTabOrder(BtnLocalizar, BtnLimpar);
    setTabOrder(BtnLimpar, BtnSair);
    setTabOrder(BtnSair, GridCons);

    // The group is one stop of the tab order, on its checked item; arrows move inside it.
    connect(rgItems_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        rgItems_->button(id)->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
        if (checked) FilterChanged();
    });
    rgItems_->button(static_cast<int>(Filtro::Todos))->setChecked(true);
    connect(BtnLocalizar, &QPushButton::clicked, this, [this] { BtnLocalizarClick(); });
    connect(BtnLimpar, &QPushButton::clicked, this, [this] { BtnLimparClick(); });
    connect(BtnSair, &QPushButton::clicked, this, [this] { BtnSairClick(); });
    connect(model_, &ConsExportsModel::progress, this, [this] { ShowCount(); });
    connect(model_, &ConsExportsModel::failed, this, [](const QString& message) {
        TMessageUtil::ShowError(message.toStdString());
    });
    util::OnExit(DataIni, [this](bool withEnter) { DataIniExit(withEnter); });
    util::OnExit(DataFim, [this](bool withEnter) { DataFimExit(withEnter); });
    util::KeyPreview::Install(this, [this] { FormKeyDown(); });
}

TFConsExports::~TFConsExports() = default;

bool TFConsExports::event(QEvent* e) {
    // Flags are set only while the subwindow is still hidden, because setWindowFlags on a visible
    // widget hides it.
    if (e->type() == QEvent::ParentChange) {
        // As an MDI child: a fixed frame with the system menu and the minimise button.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !sub->isVisible())
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                Qt::WindowCloseButtonHint);
    }
    return QWidget::event(e);
}

void TFConsExports::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the system, such as when a minimised window is restored.
    // placed_ makes placing, first focus and the analytics report happen once.
    if (e->spontaneous() || placed_) return;
    placed_ = true;
    PlaceWindow();
    DataIni->setFocus(Qt::OtherFocusReason);
    FormShow();
}

void TFConsExports::PlaceWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (QMdiArea* area = sub->mdiArea()) {
            QRect frame = sub->frameGeometry();
            frame.moveCenter(area->viewport()->rect().center());
            // Clamped to 0 so a frame larger than the viewport keeps its title bar reachable. For
            // example, a 600-pixel frame in a 500-pixel viewport centres at top -50 and moves to
            // 0.
            sub->move(std::max(0, frame.left()), std::max(0, frame.top()));
        }
        return;
    }
    // A widget embedded in another widget that is not an MDI subwindow is left where its parent
    // puts it.
    if (!isWindow()) return;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TFConsExports::FormShow() { StartAnalyticsReport(windowTitle().toStdString()); }

void TFConsExports::FormKeyDown() {
    // Through the key preview, the first press clears the search when a start date is typed, and a
    // press with the start date blank closes the window.
    if (!DataIni->IsBlank()) BtnLimparClick();
    else CloseForm();
}

DateField TFConsExports::Field(util::MaskedEdit* edit) {
    // Text, setter, enabled state and focus are wrapped so that the consulta date checks work
    // without knowing the widget.
    return DateField{[edit] { return edit->text().toStdString(); },
                     [edit](const std::string& t) { edit->setText(QString::fromStdString(t)); },
                     [edit] { return edit->isEnabled(); }, util::FocusOn(edit)};
}

bool TFConsExports::CheckStartDate() {
    DateField ini = Field(DataIni), fim = Field(DataFim);
    Outcome shown = ShownOutcome();
    return consulta::CheckStartDate(ini, fim, shown);
}

bool TFConsExports::CheckEndDate() {
    DateField ini = Field(DataIni), fim = Field(DataFim);
    Outcome shown = ShownOutcome();
    return consulta::CheckEndDate(ini, fim, shown);
}

void TFConsExports::DataIniExit(bool leftWithEnter) {
    // Only leaving with Enter checks the date. Leaving with Tab or the mouse defers the check to
    // Localizar.
    if (leftWithEnter) CheckStartDate();
}

void TFConsExports::DataFimExit(bool leftWithEnter) {
    if (leftWithEnter) CheckEndDate();
}

// checkedId is -1 when nothing is checked, and that is clamped to 0.
Filtro TFConsExports::Filter() const { return static_cast<Filtro>(std::max(0, rgItems_->checkedId())); }

void TFConsExports::FilterChanged() {
    // The period says nothing about rows never sent: the fields rest and the note says why.
    const bool applies = consulta::PeriodApplies(Filter());
    DataIni->setEnabled(applies);
    DataFim->setEnabled(applies);
    LbNotaPeriodo->setVisible(!applies);
}

void TFConsExports::BtnLocalizarClick() {
    consulta::Criterios criterios;
    criterios.filtro = Filter();
    // Dates are checked and parsed only when the period applies. Otherwise criterios keeps its
    // default period.
    if (consulta::PeriodApplies(criterios.filtro)) {
        if (!CheckStartDate() || !CheckEndDate()) return;
        if (!ParseDate(DataIni->text().toStdString(), criterios.inicio) ||
            !ParseDate(DataFim->text().toStdString(), criterios.fim))
            return;
    }
    bool found = false;
    std::string error, warning;
    {
        // The scope ends before any message box below, so the cursor is restored first.
        WaitCursor wait;
        try {
            // Without the change log there is nothing to query: the grid is emptied and a warning
            // is shown instead of an error.
            if (!consulta::ChangeLogExists(connection_)) {
                model_->Clear();
                warning = consulta::kNoChangeLog;
            } else {
                found = model_->Search(connection_, consulta::ConsultaQuery(criterios));
            }
        } catch (const std::exception& e) {
            model_->Clear();
            error = TranslateDatabaseError(e);
        }
    }
    // Runs in every case, so the label is cleared after an error or an empty result.
    ShowCount();
    if (!error.empty()) {
        TMessageUtil::ShowError(error);
        return;
    }
    if (!warning.empty()) {
        TMessageUtil::ShowWarning(warning);
        return;
    }
    if (!found) {
        TMessageUtil::ShowInformation(consulta::kNothingFound);
        return;
    }
    GridCons->setFocus(Qt::OtherFocusReason);
    // Focus and selection go to the first row, which exists because Search returned true only with
    // rows.
    GridCons->setCurrentIndex(model_->index(0, 0));
    GridCons->selectRow(0);
}

void TFConsExports::BtnLimparClick() {
    DataIni->clear();
    DataFim->clear();
    model_->Clear();
    rgItems_->button(static_cast<int>(Filtro::Todos))->setChecked(true);
    ShowCount();
}

void TFConsExports::BtnSairClick() { CloseForm(); }

void TFConsExports::ShowCount() {
    // Counts published rows only, so while loading the label grows with each slice.
    const int rows = model_->rowCount();
    if (rows == 0) {
        LbCons->clear();
        return;
    }
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Grouped the Brazilian way, for example 1234 rows shows as "1.234 itens". The prefix marks a
    // count still being extended.
    const QString count = rows == 1 ? QStringLiteral("1 item") : br.toString(rows) + QStringLiteral(" itens");
    LbCons->setText(model_->Loading() ? QStringLiteral("Localizando... ") + count : count);
}

void TFConsExports::CloseForm() {
    // As an MDI child the frame goes with the form.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}
