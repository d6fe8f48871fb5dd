// The consultation window of the change log, its paged row source and the log command.
#include "app/Menu.h"
#include "cli/Cli.h"
#include "data/CaminhoIni.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "integration/ConsExports.h"
#include "integration/ConsultaQuery.h"
#include "integration/RotinasComunsConfiguracao.h"
#include "tests/app/WindowTestUtil.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/TestDatabase.h"
#include "util/MaskEdit.h"

#include <QAbstractItemModelTester>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

using apptest::Child;
using apptest::FocusName;
using apptest::ShowActive;
using consulta::Filtro;

namespace {

using Keys = std::vector<std::optional<std::string>>;

// Builds a timestamp with seconds and the last field zero; hours and minutes default to midnight,
// so At(2024, 5, 10) is the first moment of that day, the exact boundary the period tests probe.
db::DateTime At(int y, int m, int d, int hh = 0, int mm = 0) { return db::DateTime{y, m, d, hh, mm, 0, 0}; }

// A shop database with the change log and the main connection open.
class ChangeLogFixture : public ::testing::Test {
protected:
    // The connection is opened before it is registered as the main one, and the change log table
    // is then ensured through it, so every test starts with MvIntegGeral present in the shop
    // database.
    void SetUp() override {
        c.Open(shop.Settings());
        SetMainConnection(&c);
        db::Query q(c);
        TRotinasComunsConfiguracao().EnsureChangeLogTable(c, q);
    }
    // Clears the main connection so nothing keeps pointing at this fixture's connection, which is
    // destroyed with the fixture.
    void TearDown() override { SetMainConnection(nullptr); }

    // Keys past the given list are stored as null: with the default {"1"}, Chave1 and Chave2 are
    // null, and any key after the third is ignored. A missing dataSinc stores null, which the
    // window treats as a row never exported.
    void Insert(int ordem, std::optional<db::DateTime> dataSinc, const Keys& keys = {"1"},
                const std::string& acao = "I", const std::string& tabela = "PRODUTOS") {
        db::Query q(c);
        q.SetSql("Insert Into MvIntegGeral (Ordem, Acao, Tabela, Chave0, Chave1, Chave2, DataSinc) "
                 "Values (:Ordem, :Acao, :Tabela, :C0, :C1, :C2, :DataSinc)");
        q.ParamByName("Ordem").SetInteger(ordem);
        q.ParamByName("Acao").SetString(acao);
        q.ParamByName("Tabela").SetString(tabela);
        // For keys {"3", nullopt, "9"} this binds C0 = "3", C1 null and C2 = "9"; for {"15"}, C1
        // and C2 are null because i reaches keys.size().
        for (std::size_t i = 0; i < 3; ++i)
            q.ParamByName("C" + std::to_string(i)).SetOptional(i < keys.size() ? keys[i] : std::nullopt);
        if (dataSinc) q.ParamByName("DataSinc").SetDateTime(*dataSinc);
        else q.ParamByName("DataSinc").SetNull();
        q.ExecSql();
    }
    // Rows 1..n, all synchronised on 01/05/2024, key = Ordem.
    void InsertMany(int n) {
        // One server-side block inserts all n rows in a single call. Row i gets Ordem i and Chave0
        // i, so row 1000 shows "1000#" in the grid.
        c.ExecuteUnparsed("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(n) +
                          ") DO BEGIN INSERT INTO MVINTEGGERAL (ORDEM, ACAO, TABELA, CHAVE0, DATASINC) "
                          "VALUES (:I, 'A', 'CLIENTES', :I, '2024-05-01'); I = I + 1; END END");
    }

    // Records message boxes instead of showing them; tests read them back through Dialogs().
    testsupport::TestDatabase shop;
    testsupport::DialogRecorder dialogs;
    // Declared last, so it is destroyed first, before the dialog recorder and the database it is
    // open on.
    db::Connection c;
};

// ---- window ----------------------------------------------------------------------------

class ConsExportsTest : public ChangeLogFixture {
protected:
    // The base SetUp runs first so the window is built on an open connection with the log table in
    // place; the assertion stops the test if the window cannot be shown and activated.
    void SetUp() override {
        ChangeLogFixture::SetUp();
        // Held in a QPointer so the tests that close the window can check that it became null
        // after deferred deletion.
        window = new TFConsExports(c);
        ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
    }
    void TearDown() override {
        // Deletes the window only if it is still alive, since data() of a null QPointer is null
        // and deleting null does nothing; the main connection is cleared only after the window is
        // gone.
        delete window.data();
        ChangeLogFixture::TearDown();
    }

    util::MaskedEdit* DataIni() { return Child<util::MaskedEdit>(*window, "DataIni"); }
    util::MaskedEdit* DataFim() { return Child<util::MaskedEdit>(*window, "DataFim"); }
    QTableView* Grid() { return Child<QTableView>(*window, "GridCons"); }
    QLabel* Label(const char* name) { return Child<QLabel>(*window, name); }
    QRadioButton* Item(Filtro f) {
        return Child<QRadioButton>(*window, ("RGConsItem" + std::to_string(static_cast<int>(f))).c_str());
    }
    void Click(const char* button) { QTest::mouseClick(Child<QPushButton>(*window, button), Qt::LeftButton); }

    // Types the digits of a date into the field, as a user entering it with Tab would.
    static void Type(QWidget* field, const QString& text) {
        // Focus arrives as it would by Tab, and slashes are dropped because the mask supplies
        // them: "01/05/2024" is typed as "01052024". Empty text types nothing and leaves the field
        // blank, so the window fills its default date.
        field->setFocus(Qt::TabFocusReason);
        QString digits = text;
        digits.remove('/');
        if (!digits.isEmpty()) QTest::keyClicks(field, digits);
    }
    void Search(const QString& ini, const QString& fim, Filtro filtro = Filtro::Todos) {
        // The filter is chosen first because Não Exportados disables the date fields; the dates
        // are only retyped while the start field is enabled, so under that filter the earlier text
        // stays as it was.
        QTest::mouseClick(Item(filtro), Qt::LeftButton);
        if (DataIni()->isEnabled()) {
            DataIni()->clear();
            DataFim()->clear();
            Type(DataIni(), ini);
            Type(DataFim(), fim);
        }
        Click("BtnLocalizar");
    }
    void WaitLoaded() {
        while (window->Model()->Loading()) QCoreApplication::processEvents();
    }
    // Reads every cell as text once loading ends, in grid order; column 0 is Ordem.
    std::vector<QStringList> Rows() {
        WaitLoaded();
        std::vector<QStringList> out;
        const QAbstractItemModel* m = Grid()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList row;
            for (int col = 0; col < m->columnCount(); ++col) row << m->index(r, col).data().toString();
            out.push_back(row);
        }
        return out;
    }
    QStringList Ordens() {
        QStringList out;
        for (const QStringList& r : Rows()) out << r.at(0);
        return out;
    }
    // Returns -1 when no row or more than one row is selected, so a test expecting row 0 fails.
    int SelectedRow() {
        const auto rows = Grid()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    }

    QPointer<TFConsExports> window;
};

TEST_F(ConsExportsTest, ShowsTheEmptyConsultation) {
    EXPECT_EQ(window->windowTitle(), "Consulta ");
    EXPECT_EQ(window->size(), QSize(608, 339));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(FocusName(*window), "DataIni");
    // A blank date shows as spaces around the mask's slashes.
    EXPECT_EQ(DataIni()->text(), "  /  /    ");
    EXPECT_EQ(DataFim()->text(), "  /  /    ");

    auto* group = Child<QGroupBox>(*window, "RGCons");
    EXPECT_EQ(group->title(), "Filtrar por: ");
    QStringList items;
    for (Filtro f : {Filtro::Todos, Filtro::NaoExportados, Filtro::Exportados}) items << Item(f)->text();
    EXPECT_EQ(items, QStringList({"Todos", "Não Exportados", "Exportados"}));
    EXPECT_TRUE(Item(Filtro::Todos)->isChecked());
    // Two columns: Todos over Não Exportados, Exportados beside Todos.
    EXPECT_EQ(Item(Filtro::Todos)->x(), Item(Filtro::NaoExportados)->x());
    EXPECT_GT(Item(Filtro::Exportados)->x(), Item(Filtro::Todos)->x());

    QStringList buttons;
    for (const char* b : {"BtnLocalizar", "BtnLimpar", "BtnSair"}) buttons << Child<QPushButton>(*window, b)->text();
    EXPECT_EQ(buttons, QStringList({"&Localizar", "Lim&par", "&Sair"}));

    QStringList headers;
    QList<int> widths;
    for (int i = 0; i < 4; ++i) {
        headers << Grid()->model()->headerData(i, Qt::Horizontal).toString();
        widths << Grid()->columnWidth(i);
    }
    EXPECT_EQ(headers, QStringList({"ORDEM", "AÇÃO", "TABELA", "CHAVES"}));
    // Column widths in pixels, in header order.
    EXPECT_EQ(widths, QList<int>({61, 42, 88, 373}));
    EXPECT_EQ(Grid()->verticalHeader()->defaultSectionSize(), 18);
    EXPECT_EQ(Grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
    EXPECT_FALSE(Label("LbNotaPeriodo")->isVisible());
}

// Blank fields complete to 01/01/1950 and 01/01/2999, and each bound includes only its first
// moment: Ordem 2 at 1950 midnight and 9 at 2999 midnight are in, 3 and 7, one minute outside, are
// out, and 4, never sent, has no date to match.
TEST_F(ConsExportsTest, BlankDatesSearchFrom1950To2999ByKeyboard) {
    Insert(5, At(2024, 5, 10, 14, 30));
    Insert(2, At(1950, 1, 1));            // the first moment of the start: in
    Insert(3, At(1949, 12, 31, 23, 59));  // before the start
    Insert(9, At(2999, 1, 1));            // the first moment of the end: in
    Insert(7, At(2999, 1, 1, 0, 1));      // after it
    Insert(4, std::nullopt);              // never sent
    Insert(1, At(2998, 12, 31, 23, 59));

    // Enter leaves each blank field, which completes it; Enter on the button searches.
    QTest::keyClick(DataIni(), Qt::Key_Return);
    EXPECT_EQ(DataIni()->text(), "01/01/1950");
    EXPECT_EQ(FocusName(*window), "DataFim");
    QTest::keyClick(DataFim(), Qt::Key_Return);
    EXPECT_EQ(DataFim()->text(), "01/01/2999");
    EXPECT_EQ(FocusName(*window), "RGConsItem0");  // the group is one stop: its checked item
    QTest::keyClick(Item(Filtro::Todos), Qt::Key_Return);
    EXPECT_EQ(FocusName(*window), "BtnLocalizar");
    QTest::keyClick(Child<QPushButton>(*window, "BtnLocalizar"), Qt::Key_Return);

    // Rows come ordered by Ordem, although they were inserted as 5, 2, 3, 9, 7, 4, 1.
    EXPECT_EQ(Ordens(), QStringList({"1", "2", "5", "9"}));
    EXPECT_EQ(FocusName(*window), "GridCons");
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(Label("LbCons")->text(), "4 itens");
    EXPECT_TRUE(dialogs.Dialogs().empty());

    // Clicking with both fields blank does the same.
    Click("BtnLimpar");
    Click("BtnLocalizar");
    EXPECT_EQ(DataIni()->text(), "01/01/1950");
    EXPECT_EQ(DataFim()->text(), "01/01/2999");
    EXPECT_EQ(Ordens(), QStringList({"1", "2", "5", "9"}));
}

TEST_F(ConsExportsTest, PeriodAndFilterChooseTheRows) {
    Insert(1, At(2024, 4, 30, 23, 59));
    Insert(2, At(2024, 5, 1));
    Insert(3, At(2024, 5, 5, 12, 0));
    Insert(4, At(2024, 5, 10));         // the end date's first moment
    Insert(5, At(2024, 5, 10, 8, 15));  // later that day: out
    Insert(6, std::nullopt);
    Insert(7, At(2024, 6, 1));
    Insert(8, std::nullopt);

    struct Case {
        const char* ini;
        const char* fim;
        QStringList ordens;
    };
    // Traces: a blank end becomes 01/01/2999, so the second case adds 5 and 7; a blank start
    // becomes 1950, so the third case reaches 01/05 midnight and keeps 1 and 2; in the last case
    // only 05/05 midnight qualifies, and 3 at 12:00 is out.
    const Case cases[] = {
        {"01/05/2024", "10/05/2024", {"2", "3", "4"}},
        {"01/05/2024", "", {"2", "3", "4", "5", "7"}},
        {"", "01/05/2024", {"1", "2"}},
        {"05/05/2024", "05/05/2024", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.ini) + " a " + k.fim);
        Search(k.ini, k.fim, Filtro::Todos);
        const QStringList todos = Ordens();
        EXPECT_EQ(todos, k.ordens);
        // The period already asks for a synchronisation moment.
        Search(k.ini, k.fim, Filtro::Exportados);
        // Exportados gives the same rows because any period already excludes a null DataSinc.
        EXPECT_EQ(Ordens(), todos);
    }
    // Rows never sent, whatever the dates.
    Search("01/05/2024", "10/05/2024", Filtro::NaoExportados);
    EXPECT_EQ(Ordens(), QStringList({"6", "8"}));
    EXPECT_EQ(SelectedRow(), 0);
}

// Keys are joined with "#" after each one, stopping at the first empty or null key: {"", "7", "8"}
// gives "", {"3", null, "9"} gives "3#" and {"1", "A B", "x"} gives "1#A B#x#".
TEST_F(ConsExportsTest, GridShowsActionTableAndKeysUpToTheFirstEmptyOne) {
    const auto day = At(2024, 5, 1);
    Insert(1, day, {"15"}, "I", "PRODUTOS");
    Insert(2, day, {"1", "A B", "x"}, "A", "DOCUREC");
    Insert(3, day, {"", "7", "8"}, "E", "CLIENTES");
    Insert(4, day, {std::nullopt, "7"}, "E", "CLIENTES");
    Insert(5, day, {"3", std::nullopt, "9"}, "A", "ESTADOS");
    Insert(6, day, {"Ação"}, "I", "CIDADES");

    Search("", "");
    const std::vector<QStringList> expected = {
        {"1", "I", "PRODUTOS", "15#"}, {"2", "A", "DOCUREC", "1#A B#x#"}, {"3", "E", "CLIENTES", ""},
        {"4", "E", "CLIENTES", ""},    {"5", "A", "ESTADOS", "3#"},        {"6", "I", "CIDADES", "Ação#"},
    };
    EXPECT_EQ(Rows(), expected);
}

TEST_F(ConsExportsTest, InvalidOrInvertedDatesWarnFocusTheFieldAndDoNotSearch) {
    Insert(1, At(2024, 5, 1));
    struct Case {
        const char* name;
        const char* ini;
        const char* fim;
        // The same inverted dates give different messages and focus: through Localizar the start
        // is blamed and focused, through Enter on the end field the end is.
        bool viaEnterOnFim;  // else Localizar
        std::string message;
        QString focus;
    };
    const Case cases[] = {
        {"invalid start", "32/01/2024", "", false, "Data inicial inválida.", "DataIni"},
        {"invalid end", "01/01/2024", "31/02/2024", false, "Data final inválida.", "DataFim"},
        {"inverted", "10/05/2024", "01/05/2024", false, "Data inicial não pode ser maior que data final.",
         "DataIni"},
        {"inverted, Enter on the end", "10/05/2024", "01/05/2024", true,
         "Data final não pode ser menor que data inicial.", "DataFim"},
        {"invalid end, Enter on it", "01/01/2024", "00/13/2024", true, "Data final inválida.", "DataFim"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Search("", "");  // a grid with rows, which a refused search leaves alone
        ASSERT_EQ(Ordens(), QStringList({"1"}));
        // Clearing here makes the case's own warning the only dialog counted.
        dialogs.Clear();

        DataIni()->clear();
        DataFim()->clear();
        Type(DataIni(), k.ini);
        Type(DataFim(), k.fim);
        if (k.viaEnterOnFim) QTest::keyClick(DataFim(), Qt::Key_Return);
        else Click("BtnLocalizar");

        // Exactly one warning is shown per refused search.
        ASSERT_EQ(dialogs.Dialogs().size(), 1u);
        EXPECT_EQ(dialogs.Dialogs()[0].kind, DialogKind::MessageBox);
        EXPECT_EQ(dialogs.Dialogs()[0].title, "Alerta");
        EXPECT_EQ(dialogs.Dialogs()[0].icon, DialogIcon::Warning);
        EXPECT_EQ(dialogs.Dialogs()[0].text, k.message);
        EXPECT_EQ(FocusName(*window), k.focus);
        EXPECT_EQ(Ordens(), QStringList({"1"}));
    }

    // Leaving a field other than with Enter checks nothing.
    dialogs.Clear();
    DataIni()->clear();
    Type(DataIni(), "32/01/2024");
    // Tab moves on without validating the invalid start date.
    QTest::keyClick(DataIni(), Qt::Key_Tab);
    EXPECT_TRUE(dialogs.Dialogs().empty());
    EXPECT_EQ(FocusName(*window), "DataFim");
}

// An empty result clears the grid and its count label and shows one information dialog, not a
// warning.
TEST_F(ConsExportsTest, EmptyResultShowsTheMessageAndEmptiesTheGrid) {
    Insert(1, At(2024, 5, 1));
    Search("", "");
    ASSERT_EQ(Ordens(), QStringList({"1"}));

    Search("01/01/2020", "31/12/2020");
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
    EXPECT_EQ(Label("LbCons")->text(), "");
    ASSERT_EQ(dialogs.Dialogs().size(), 1u);
    EXPECT_EQ(dialogs.Dialogs()[0].kind, DialogKind::Information);
    EXPECT_EQ(dialogs.Dialogs()[0].text, "Não foi encontrado nenhum item com esses critérios.");
}

TEST_F(ConsExportsTest, EscClearsWhileAStartDateIsTypedAndClosesOtherwise) {
    Insert(1, std::nullopt);
    Insert(2, At(2024, 5, 1));

    Search("01/01/2024", "31/12/2024", Filtro::Exportados);
    ASSERT_EQ(Ordens(), QStringList({"2"}));
    QTest::keyClick(Grid(), Qt::Key_Escape);
    EXPECT_EQ(DataIni()->text(), "  /  /    ");
    EXPECT_EQ(DataFim()->text(), "  /  /    ");
    EXPECT_TRUE(Item(Filtro::Todos)->isChecked());
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
    EXPECT_TRUE(window->isVisible());

    // Only the start date counts: an end date alone does not keep the window open.
    Type(DataFim(), "31/12/2024");
    QTest::keyClick(DataFim(), Qt::Key_Escape);
    // Closing goes through deferred deletion; flushing those events lets the QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(ConsExportsTest, LimparEmptiesTheWindowAndSelectsTodos) {
    Insert(1, std::nullopt);
    Search("01/01/2024", "", Filtro::NaoExportados);
    ASSERT_EQ(Ordens(), QStringList({"1"}));
    // Limpar also re-enables the dates and hides the period note that Não Exportados would have
    // shown.
    Click("BtnLimpar");
    EXPECT_EQ(DataIni()->text(), "  /  /    ");
    EXPECT_EQ(DataFim()->text(), "  /  /    ");
    EXPECT_TRUE(Item(Filtro::Todos)->isChecked());
    EXPECT_TRUE(DataIni()->isEnabled());
    EXPECT_FALSE(Label("LbNotaPeriodo")->isVisible());
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(dialogs.Dialogs().empty());

    // Sair closes the window through deferred deletion as well.
    Click("BtnSair");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(ConsExportsTest, NaoExportadosSaysThePeriodDoesNotApply) {
    Insert(3, std::nullopt);
    Insert(1, std::nullopt);
    Insert(2, At(2024, 5, 1));

    // This invalid start date is typed before the filter changes; Não Exportados then disables the
    // field and never validates it.
    Type(DataIni(), "32/13/2024");  // would be refused under the other filters
    // Arrows move inside the group and choose.
    Item(Filtro::Todos)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Item(Filtro::Todos), Qt::Key_Down);
    EXPECT_TRUE(Item(Filtro::NaoExportados)->isChecked());
    EXPECT_EQ(FocusName(*window), "RGConsItem1");
    EXPECT_TRUE(Label("LbNotaPeriodo")->isVisible());
    EXPECT_EQ(Label("LbNotaPeriodo")->text(), "O período não se aplica aos itens não exportados.");
    EXPECT_FALSE(DataIni()->isEnabled());
    EXPECT_FALSE(DataFim()->isEnabled());

    Click("BtnLocalizar");
    EXPECT_TRUE(dialogs.Dialogs().empty());
    // Only the never-sent rows 3 and 1, ordered by Ordem; row 2 has a DataSinc.
    EXPECT_EQ(Ordens(), QStringList({"1", "3"}));
    EXPECT_EQ(DataIni()->text(), "32/13/2024");  // left as typed

    // Leaving Não Exportados hides the note and enables both dates again.
    QTest::mouseClick(Item(Filtro::Exportados), Qt::LeftButton);
    EXPECT_FALSE(Label("LbNotaPeriodo")->isVisible());
    EXPECT_TRUE(DataIni()->isEnabled());
    EXPECT_TRUE(DataFim()->isEnabled());
}

TEST_F(ConsExportsTest, LargeResultShowsItsFirstPageAtOnceAndCountsTheRestMeanwhile) {
    InsertMany(1000);
    // The tester aborts the test on any model consistency violation while rows are appended in the
    // background.
    QAbstractItemModelTester tester(window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    Click("BtnLocalizar");
    // Back from the click with the first page only; the rest comes with the event loop.
    EXPECT_EQ(Grid()->model()->rowCount(), 256);
    EXPECT_TRUE(window->Model()->Loading());
    EXPECT_EQ(Label("LbCons")->text(), "Localizando... 256 itens");
    EXPECT_EQ(SelectedRow(), 0);

    WaitLoaded();
    EXPECT_EQ(Grid()->model()->rowCount(), 1000);
    EXPECT_EQ(Label("LbCons")->text(), "1.000 itens");
    EXPECT_EQ(SelectedRow(), 0);

    // Keyboard to the end and back: every row where it belongs.
    QTest::keyClick(Grid(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Grid()->currentIndex().row(), 999);
    EXPECT_EQ(Grid()->currentIndex().siblingAtColumn(3).data().toString(), "1000#");
    QTest::keyClick(Grid(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Grid()->currentIndex().data().toString(), "1");
    const auto rows = Rows();
    // Indexes 255/256 and 511 sit on both sides of 256-row page edges; row r holds Ordem r + 1
    // because InsertMany numbers from 1.
    for (std::size_t r : {0u, 255u, 256u, 511u, 999u}) {
        const QString n = QString::number(r + 1);
        EXPECT_EQ(rows.at(r), QStringList({n, "A", "CLIENTES", n + "#"})) << r;
    }

    // Limpar in the middle of a count stops it.
    Click("BtnLocalizar");
    ASSERT_TRUE(window->Model()->Loading());
    Click("BtnLimpar");
    EXPECT_FALSE(window->Model()->Loading());
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
    // Processing events after Limpar checks that no pending counting step adds rows back.
    QCoreApplication::processEvents();
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
}

TEST_F(ConsExportsTest, MissingChangeLogIsReportedInsteadOfAnEngineError) {
    // With the log table dropped, the window shows one warning naming the table, and the grid
    // stays empty.
    c.ExecuteUnparsed("DROP TABLE MVINTEGGERAL");
    Click("BtnLocalizar");
    ASSERT_EQ(dialogs.Dialogs().size(), 1u);
    EXPECT_EQ(dialogs.Dialogs()[0].kind, DialogKind::Warning);
    EXPECT_NE(dialogs.Dialogs()[0].text.find("MVINTEGGERAL"), std::string::npos);
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
}

// ---- paged row source ------------------------------------------------------------------

using LogPagerTest = ChangeLogFixture;

TEST_F(LogPagerTest, KeepsFewPagesAndReadsThemAgainByKeyRange) {
    for (int i = 1; i <= 10; ++i) Insert(i * 10, At(2024, 5, 1), {std::to_string(i)});
    // As the assertions show, {4, 2} gives pages of four rows with at most two kept: Start counts
    // 4 and Discover counts the other 6. Ten rows fill pages of 4, 4 and 2, read by three page
    // reads. Reading in order keeps pages 1 and 2, so row 9 needs no read while row 1's page 0 is
    // read again.
    consulta::LogPager pager(c, consulta::ConsultaQuery(consulta::Criterios{}), {4, 2});
    pager.Start();
    EXPECT_EQ(pager.RowCount(), 4u);
    EXPECT_FALSE(pager.Complete());
    EXPECT_EQ(pager.Discover(100), 6u);
    EXPECT_TRUE(pager.Complete());

    for (std::size_t r = 0; r < 10; ++r) EXPECT_EQ(pager.Row(r).ordem, std::to_string((r + 1) * 10));
    EXPECT_EQ(pager.KeptPages(), 2u);
    EXPECT_EQ(pager.PageReads(), 3u);
    EXPECT_EQ(pager.Row(9).chaves, "10#");  // kept
    EXPECT_EQ(pager.PageReads(), 3u);
    EXPECT_EQ(pager.Row(1).chaves, "2#");  // evicted, read again
    EXPECT_EQ(pager.PageReads(), 4u);
    EXPECT_EQ(pager.KeptPages(), 2u);
}

TEST_F(LogPagerTest, PagesKeepTheirCountedShapeWhileTheLogChanges) {
    for (int i = 1; i <= 6; ++i) Insert(i * 10, At(2024, 5, 1), {std::to_string(i)});
    // Pages of four with room for eight: Start counts 40 rows' page 10..40, and Discover(1) adds
    // only 50 to the last page.
    consulta::LogPager pager(c, consulta::ConsultaQuery(consulta::Criterios{}), {4, 8});
    pager.Start();
    pager.Discover(1);
    ASSERT_EQ(pager.RowCount(), 5u);
    EXPECT_EQ(pager.Row(4).ordem, "50");  // the last page, counted so far

    // A row sent meanwhile inside a counted page, and a counted row deleted.
    Insert(15, At(2024, 5, 1), {"novo"});
    c.ExecuteUnparsed("DELETE FROM MVINTEGGERAL WHERE ORDEM = 20");
    // Page 0 was counted as the key range 10 to 40; reading it again finds 15 added and 20 gone,
    // still four rows, while the last page grows from 50 to 50 and 60.
    pager.Discover(100);
    ASSERT_EQ(pager.RowCount(), 6u);
    EXPECT_EQ(pager.Row(5).ordem, "60");  // the grown last page is read again
    // Page 0 read now holds 10, 15, 30, 40: four rows, as counted.
    std::vector<std::string> page0;
    for (std::size_t r = 0; r < 4; ++r) page0.push_back(pager.Row(r).ordem);
    EXPECT_EQ(page0, (std::vector<std::string>{"10", "15", "30", "40"}));
}

// ---- the main window's command --------------------------------------------------------

using MenuConsultaTest = ChangeLogFixture;

TEST_F(MenuConsultaTest, OpensTheWindowAsAnMdiChildOnTheMainConnection) {
    // Writes the settings file pointing at the shop database, so FormCreate can connect without
    // the login.
    ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);
    TMenuPrin::SetLoginEnabled(false);  // the main window's command, without the login
    TMenuPrin menu;
    ASSERT_TRUE(menu.FormCreate());
    ASSERT_NO_FATAL_FAILURE(ShowActive(menu));
    {
        // The row goes in through the menu's own connection; finding it in the window shows the
        // window queries that connection.
        db::Query q(menu.cnQuorvel());
        q.SetSql("Insert Into MvIntegGeral (Ordem, Acao, Tabela, Chave0, DataSinc) Values (1, 'I', 'PRODUTOS', '15', '2024-05-01')");
        q.ExecSql();
    }
    menu.ConsClick();
    const auto subs = menu.MdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    QMdiSubWindow* sub = subs.front();
    auto* form = qobject_cast<TFConsExports*>(sub->widget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(sub->windowTitle(), "Consulta ");
    // The subwindow can be minimised but not maximised.
    EXPECT_TRUE(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(FocusName(*form), "DataIni");

    QTest::mouseClick(Child<QPushButton>(*form, "BtnLocalizar"), Qt::LeftButton);
    EXPECT_EQ(form->Model()->rowCount(), 1);

    QPointer<QMdiSubWindow> closed = sub;
    // Sair closes the whole MDI subwindow, not only the form inside it.
    QTest::mouseClick(Child<QPushButton>(*form, "BtnSair"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_TRUE(menu.MdiArea()->subWindowList().empty());
}

// ---- log command -----------------------------------------------------------------------

class LogCommandTest : public ConsExportsTest {
protected:
    struct Result {
        int status;
        std::string out, err;
    };
    // Prepends the database folder and the log command so each case lists only its options. The
    // main connection is set back to c afterwards so the window's later searches keep using the
    // fixture's connection whatever the command left set.
    Result Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--dir", shop.Folder().string(), "log"});
        std::ostringstream out, err;
        const int status = cli::Run(args, out, err);
        SetMainConnection(&c);
        return {status, out.str(), err.str()};
    }
    // Formats the grid as the command is expected to print it: cells joined by tabs, each row
    // ending in a newline.
    std::string GridAsLines() {
        std::string out;
        for (const QStringList& r : Rows()) out += r.join('\t').toStdString() + "\n";
        return out;
    }
};

TEST_F(LogCommandTest, PrintsWhatTheWindowListsForTheSameEntries) {
    ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);
    Insert(4, At(2024, 5, 10, 8, 0), {"1", "2"}, "A", "DOCUREC");
    Insert(1, At(2024, 5, 1), {"15"});
    Insert(3, std::nullopt, {"", "9"}, "E");
    Insert(2, At(2024, 5, 10), {"Ação"});

    struct Case {
        std::vector<std::string> args;
        const char* ini;
        const char* fim;
        Filtro filtro;
    };
    // The third case uses the --to=value form: from 1950 to 10/05 midnight it keeps 1 and 2, and 4
    // at 08:00 falls out.
    const Case cases[] = {
        {{}, "", "", Filtro::Todos},
        {{"--from", "01/05/2024", "--to", "10/05/2024"}, "01/05/2024", "10/05/2024", Filtro::Todos},
        {{"--to=10/05/2024", "--filter", "exportados"}, "", "10/05/2024", Filtro::Exportados},
        {{"--filter", "nao-exportados"}, "", "", Filtro::NaoExportados},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args.empty() ? "no options" : k.args.front() + " " + k.args.back());
        const Result r = Run(k.args);
        ASSERT_EQ(r.status, cli::kOk) << r.err;
        Search(k.ini, k.fim, k.filtro);
        EXPECT_EQ(r.out, GridAsLines());
        // A non-empty output keeps the comparison from passing on two empty listings.
        EXPECT_FALSE(r.out.empty());
    }
}

TEST_F(LogCommandTest, RefusesWhatTheWindowRefuses) {
    ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);
    Insert(1, std::nullopt);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // a part of standard error
        std::string out;
    };
    // Validation failures end with kFailed and an unknown filter with kUsage, each message on
    // standard error; an empty result still ends with kOk. With nao-exportados, the period note
    // goes to standard error while the never-sent row is still printed.
    const Case cases[] = {
        {{"--from", "32/01/2024"}, cli::kFailed, "Data inicial inválida.", ""},
        {{"--from", "10/05/2024", "--to", "01/05/2024"}, cli::kFailed,
         "Data inicial não pode ser maior que data final.", ""},
        {{"--to", "31/02/2024"}, cli::kFailed, "Data final inválida.", ""},
        {{"--filter", "enviados"}, cli::kUsage, "filtro desconhecido", ""},
        {{"--from", "01/01/2020", "--to", "31/12/2020"}, cli::kOk,
         "Não foi encontrado nenhum item com esses critérios.", ""},
        {{"--filter", "nao-exportados", "--from", "01/05/2024"}, cli::kOk,
         "O período não se aplica aos itens não exportados.", "1\tI\tPRODUTOS\t1#\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.err);
        const Result r = Run(k.args);
        EXPECT_EQ(r.status, k.status);
        EXPECT_NE(r.err.find(k.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, k.out);
    }
}

}  // namespace
