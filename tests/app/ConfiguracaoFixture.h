#pragma once
// The configuration window on one database copy per suite, driven with keys and mouse: the first
// window of a fresh copy spends seconds on the structure upgrade, later ones find nothing to
// do. Every test sets the settings it asserts; dialogs are recorded.
#include "data/CaminhoIni.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "integration/Configuracao.h"
#include "integration/StructureUpgrade.h"
#include "tests/app/WindowTestUtil.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <string>
#include <vector>

namespace apptest {

class ConfiguracaoWindowTest : public ::testing::Test {
public:
    static constexpr int kTabConfiguracao = 0, kTabFuncionalidades = 1, kTabTabelas = 2, kTabConexaoWeb = 3,
                         kTabEmail = 4;

protected:
    static void SetUpTestSuite() {
        shop_ = new testsupport::TestDatabase;
        connection_ = new db::Connection;
        connection_->Open(shop_->Settings());
        SetMainConnection(connection_);
        // The test e-mail opens its own connection from caminho.ini.
        ASSERT_TRUE(CaminhoIni::Save(shop_->File().string(), "SYSDBA", "").written);
        TRotinasComunsConfiguracao toolkit;
        db::Query command(*connection_);
        Outcome outcome;
        StructureUpgrade upgrade(toolkit, *connection_, command, outcome);
        upgrade.UpdateStructures();
        // The one-time generator step is not what these tests are about.
        upgrade.CreateGenerators({"01", ""});
    }
    static void TearDownTestSuite() {
        SetMainConnection(nullptr);
        delete connection_;
        delete shop_;
    }

    void SetUp() override {
        // No settings stored: what a shop that never configured replication has.
        Exec("DELETE FROM PARAWEB");
        Exec("DELETE FROM PARAOFFLINE");
        Exec("DELETE FROM IGFMAQUINA");
    }
    void TearDown() override {
        for (QPointer<TfConfiguracao>& w : windows_) delete w.data();
        windows_.clear();
    }

    static void Exec(const std::string& sql) { connection_->ExecuteUnparsed(sql); }
    static std::string Scalar(const std::string& sql) {
        db::Query q(*connection_);
        q.SetSql(sql);
        q.Open();
        return q.Eof() ? std::string("(no row)") : q.FieldAt(0).IsNull() ? std::string("(null)") : q.FieldAt(0).AsString();
    }

    TfConfiguracao* Open() {
        TfConfiguracao* w = TfConfiguracao::Create(*connection_);
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        windows_.emplace_back(w);
        ShowActive(*w);
        return w;
    }
    static bool Closed(const QPointer<TfConfiguracao>& w) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    }

    template <class T = QLineEdit>
    static T* W(QWidget* w, const char* name) {
        return Child<T>(*w, name);
    }
    static int Tab(QWidget* w) { return W<QTabWidget>(w, "PageControl")->currentIndex(); }
    static void ClickTab(QWidget* w, int index) {
        QTabBar* bar = W<QTabWidget>(w, "PageControl")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(Tab(w), index);
    }
    // Types the text key by key; accented letters as the keyboard sends them.
    static void Type(QWidget* widget, const QString& text) {
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80)
                QTest::keyClick(widget, ch.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(ch.toUpper().unicode()), QString(ch),
                                    Qt::NoModifier);
        }
    }
    // Clicks into the edit, selects what it holds and types over it.
    static void Fill(QLineEdit* edit, const QString& text) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        else Type(edit, text);
    }
    static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    // The fewest entries OK accepts on a database without settings.
    static void FillRequired(QWidget* w) {
        ClickTab(w, kTabConfiguracao);
        Fill(W(w, "MskIntervalo"), "0100");
        Fill(W(w, "CodFilial"), "01");
        ClickTab(w, kTabConexaoWeb);  // proposes the default WSDL
        ClickTab(w, kTabConfiguracao);
    }
    static void ClickOk(QWidget* w) { Click(W<QPushButton>(w, "BtOk")); }

    std::vector<std::string> Dialogs(DialogKind kind) const {
        std::vector<std::string> out;
        for (const auto& d : dialogs.Dialogs())
            if (d.kind == kind) out.push_back(d.text);
        return out;
    }

    inline static testsupport::TestDatabase* shop_ = nullptr;
    inline static db::Connection* connection_ = nullptr;
    testsupport::DialogRecorder dialogs;
    std::vector<QPointer<TfConfiguracao>> windows_;
};

}  // namespace apptest
