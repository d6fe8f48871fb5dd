/*
 * Checks TParametrosBO, an instance that loads parameter sets on first use and caches them. Most
 * checks count statements sent on the shared connection before and after a call, so a cache hit
 * shows up as zero statements and a reload as more than zero. Each test starts from a fresh
 * instance, because TearDown destroys it before the shared connection is reset. The tests cover
 * the PARANF cache, the PARAMDAV cache that holds only the last branch asked for, by-value ParaDiv
 * reads and the validation done by SaveParameter. They also show the instance falling back to the
 * shared connection when its own connection is gone, and load errors that name the table.
 */
#include "data/ParametrosBO.h"
#include "tests/data/SharedDatabase.h"
#include "tests/support/MessageOf.h"

#include <gtest/gtest.h>

namespace {

using testsupport::MessageOf;

class ParametrosBO : public testsupport::SharedDatabaseTest {
protected:
    // Destroying the instance first drops its caches and any connection it holds, before the base
    // class forgets the shared connection.
    void TearDown() override {
        TParametrosBO::DestroyInstancia();
        SharedDatabaseTest::TearDown();
    }
    // Statements the call sent on the shared connection.
    template <class F>
    std::uint64_t Sent(F&& call) {
        // Counts only statements on the shared connection, so work done on another connection
        // reads as zero.
        const auto before = Shared().StatementCount();
        call();
        return Shared().StatementCount() - before;
    }
};

TEST_F(ParametrosBO, CachesParanfAndTheLastBranchsDav) {
    auto& bo = TParametrosBO::getInstancia();
    const TParanf* nf = nullptr;
    EXPECT_GT(Sent([&] { nf = bo.GetParanf(); }), 0u);
    ASSERT_TRUE(nf);
    EXPECT_EQ(nf->Tipodoctonfs, "NF");
    // The second call returns the same pointer without any statement: PARANF is cached for the
    // life of the instance.
    EXPECT_EQ(Sent([&] { EXPECT_EQ(bo.GetParanf(), nf); }), 0u);

    std::string seen;
    // Every call sends statements, including the return to "01", because only the most recent
    // branch is kept.
    for (const char* branch : {"01", "02", "01"}) {
        EXPECT_GT(Sent([&] { seen += bo.GetParamdav(branch)->Codempresa; }), 0u) << branch;
    }
    // The concatenation proves each call returned the row for the branch it asked for.
    EXPECT_EQ(seen, "010201");
    // Asking again for the branch just loaded is a cache hit, and its dependent list of users who
    // may change prices (two rows) came with it.
    EXPECT_EQ(Sent([&] { EXPECT_EQ(bo.GetParamdav("01")->Usuarioalteraprecodav->Count(), 2u); }), 0u);
    // A branch with no PARAMDAV row yields null rather than an error.
    EXPECT_FALSE(bo.GetParamdav("99"));

    // A new instance has caches of its own.
    auto other = TParametrosBO::NovaInstancia();
    // The new instance queries again even though the singleton already holds PARANF, so caches are
    // not shared between instances.
    EXPECT_GT(Sent([&] { other->GetParanf(); }), 0u);
}

TEST_F(ParametrosBO, ParametersByValueAndSaveParameter) {
    auto& bo = TParametrosBO::getInstancia();
    // Parameters are returned by value, so first stays valid however later calls change the
    // instance.
    const TParaDiv first = bo.GetParameter("ATUALIZANDO_BD");
    const TParaDiv second = bo.GetParameter("NAO_EXISTE");
    EXPECT_EQ(first.Tipo, "I");  // still valid after the next call
    EXPECT_EQ(first.CampoInteger, 0);
    // An unknown name yields an empty parameter with a blank Tipo instead of throwing.
    EXPECT_EQ(second.Tipo, "");

    // Name, type and string value are all stored in upper case: "teste", "s" and "abc" read back
    // as TESTE, S and ABC. A null connection argument means the shared one is used.
    bo.SaveParameter("teste", "s", nullptr, "abc");
    const TParaDiv saved = bo.GetParameter("TESTE");
    EXPECT_EQ(saved.Id_descricao(), "TESTE");
    EXPECT_EQ(saved.Tipo, "S");
    EXPECT_EQ(saved.CampoString, "ABC");
    EXPECT_EQ(saved.CampoInteger, 0);

    struct Case { const char* tipo; const char* value; };
    // An impossible date, a non-date word, a non-integer and a float with two commas are each
    // refused. The message quotes the bad value, and no RUIM row is written.
    for (const Case c : {Case{"D", "31/02/2024"}, {"D", "hoje"}, {"I", "12a"}, {"F", "1,2,3"}}) {
        const std::string m = MessageOf([&] { bo.SaveParameter("RUIM", c.tipo, nullptr, c.value); });
        EXPECT_NE(m.find(c.value), std::string::npos) << m;
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARADIV WHERE ID_DESCRICAO = 'RUIM'"), "0") << c.value;
    }
    // The date keeps its time of day, as the full DateTime compared below shows.
    bo.SaveParameter("quando", "d", &Shared(), "29/02/2024 10:11:12");
    EXPECT_EQ(bo.GetParameter("QUANDO").CampoDate, (db::DateTime{2024, 2, 29, 10, 11, 12, 0}));
    // A comma is accepted as the decimal separator, so "1,5" is stored as 1.5.
    bo.SaveParameter("valor", "F", nullptr, "1,5");
    EXPECT_DOUBLE_EQ(bo.GetParameter("VALOR").CampoFloat, 1.5);
    bo.SaveParameter("texto", "b", nullptr, "longo d'água");
    // Blob text is uppercased like strings, and the apostrophe survives.
    EXPECT_EQ(bo.GetParameter("TEXTO").CampoBlob.substr(0, 8), "LONGO D'");

    auto emp = bo.GetBranchParameter("01", "DATA_NT_2020.006_1.0");
    ASSERT_TRUE(emp);
    EXPECT_EQ(emp->CampoDate, db::DateTime::Date(2021, 4, 5));
    // A branch parameter that exists only for branch 01 gives null for branch 02.
    EXPECT_FALSE(bo.GetBranchParameter("02", "DATA_NT_2020.006_1.0"));
}

TEST_F(ParametrosBO, AConnectionThatIsGoneIsNotUsed) {
    auto own = std::make_unique<db::Connection>();
    own->Open(shop.Settings());
    auto& bo = TParametrosBO::getInstancia(own.get());
    // While its own connection is alive the instance uses it, so the shared connection sees no
    // statements.
    EXPECT_EQ(Sent([&] { bo.GetParameter("ATUALIZANDO_BD"); }), 0u);  // on its own connection
    own.reset();
    // Once that connection is destroyed the instance switches to the shared connection and still
    // returns the parameter.
    EXPECT_GT(Sent([&] { EXPECT_EQ(bo.GetParameter("ATUALIZANDO_BD").Tipo, "I"); }), 0u);

    // getInstancia without a connection goes back to the shared one.
    auto again = std::make_unique<db::Connection>();
    again->Open(shop.Settings());
    TParametrosBO::getInstancia(again.get());
    // Calling getInstancia() without a connection moves the instance back to the shared
    // connection, even though again is still open.
    EXPECT_GT(Sent([&] { TParametrosBO::getInstancia().GetParameter("X"); }), 0u);
}

TEST_F(ParametrosBO, LoadFailuresNameTheParameterSet) {
    auto& bo = TParametrosBO::getInstancia();
    struct Case { const char* table; std::function<void()> call; const char* first; };
    const Case cases[] = {
        {"PARADIV", [&] { bo.GetParameter("X"); }, "Falha ao buscar ParaDiv.\r"},
        {"PARADIVEMP", [&] { bo.GetBranchParameter("01", "X"); }, "Falha ao buscar ParaDivEmp.\r"},
        {"PARANF", [&] { bo.GetParanf(); }, "Falha ao buscar paranf.\r"},
        {"PARAMDAV", [&] { bo.GetParamdav("01"); }, "Falha ao buscar paramdav.\r"},
    };
    for (const auto& c : cases) {
        // Dropping one table at a time makes only the matching load fail, since each call reads
        // its own table.
        Exec(std::string("DROP TABLE ") + c.table);
        const std::string m = MessageOf(c.call);
        // rfind with position 0 checks that the message starts with the prefix, and the check that
        // follows requires the engine's text, which names the table, to be appended.
        EXPECT_EQ(m.rfind(c.first, 0), 0u) << m;
        EXPECT_NE(m.find(c.table), std::string::npos) << m;
    }
}

}  // namespace
