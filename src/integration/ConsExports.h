#pragma once
// The consultation window of the synchronised items: lists the change log rows of a period,
// optionally only the exported or the not exported ones, in a four-column grid. Only reads.
#include "integration/ConsultaQuery.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace db {
class Connection;
}
namespace util {
class MaskedEdit;
}

// The grid's rows, read on demand through a LogPager. A search shows its first page at once;
// the rest is counted in short slices between the window's events, so the grid grows while
// the user already works with it.
class ConsExportsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ConsExportsModel(QObject* parent = nullptr);
    ~ConsExportsModel() override;

    // Replaces the rows with the result of the query; database errors propagate (the grid is
    // then empty). Returns false when nothing matched.
    bool Search(db::Connection& connection, const consulta::ConsultaQuery& query,
                consulta::LogPager::Options options = {});
    // Empties the grid and stops reading.
    void Clear();
    // True while rows are still being counted.
    bool Loading() const;
    // Pages read from the database for this search so far.
    std::uint64_t PageReads() const { return pager_ ? pager_->PageReads() : 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // Rows were added or the count ended.
    void progress();
    // Reading failed; the grid keeps what it has shown.
    void failed(const QString& message);

private:
    void DiscoverSlice();
    void Publish();
    void Fail(const std::exception& e);

    std::unique_ptr<consulta::LogPager> pager_;
    QTimer* slices_;
    int published_ = 0;
    bool failed_ = false;
    unsigned search_ = 0;  // a failure reported late must belong to the rows still shown
};

class TFConsExports : public QWidget {
    Q_OBJECT

public:
    // Works on the given connection (the main window's).
    explicit TFConsExports(db::Connection& connection, QWidget* parent = nullptr);
    ~TFConsExports() override;

    void FormShow();
    void FormKeyDown();  // Esc; Enter and the last key are the shared key preview's
    void DataIniExit(bool leftWithEnter);
    void DataFimExit(bool leftWithEnter);
    void BtnLocalizarClick();
    void BtnLimparClick();
    void BtnSairClick();

    consulta::Filtro Filter() const;
    ConsExportsModel* Model() const { return model_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool CheckStartDate();
    bool CheckEndDate();
    DateField Field(util::MaskedEdit* edit);
    void FilterChanged();
    void ShowCount();
    void CloseForm();
    void PlaceWindow();

    db::Connection& connection_;
    util::MaskedEdit* DataIni;
    util::MaskedEdit* DataFim;
    QLabel* LbNotaPeriodo;
    QGroupBox* RGCons;
    QButtonGroup* rgItems_;
    QPushButton* BtnLocalizar;
    QPushButton* BtnLimpar;
    QPushButton* BtnSair;
    QTableView* GridCons;
    QLabel* LbCons;
    ConsExportsModel* model_;
    bool placed_ = false;
};
