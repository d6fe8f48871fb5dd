/*
 * Exercises the parameter DAOs directly on the shared database. The generic load takes a condition
 * with or without WHERE, and properties map to columns by name: columns without a property are
 * skipped and NULLs read as zero or an empty DateTime. Optional columns and whole dependent tables
 * load only once they exist in the database. BindParameters fills named query parameters from a
 * record, and the ParaDiv DAOs read by id and save by insert or update. Statement counts show
 * where a blank key asks the database nothing.
 */
#include "data/ParametrosDao.h"
#include "tests/data/SharedDatabase.h"
#include "tests/support/MessageOf.h"

#include <gtest/gtest.h>

namespace {

using testsupport::MessageOf;

class ParametrosDao : public testsupport::SharedDatabaseTest {
protected:
    std::uint64_t Statements() { return Shared().StatementCount(); }
};

TEST_F(ParametrosDao, GenericLoadConditionsAndFailures) {
    TParamdavDao dao(Shared());
    // The condition may carry WHERE in any case, or leading spaces, or neither; all three pick
    // branch 02.
    for (const char* condition : {"CODEMPRESA = '02'", "where codempresa = '02'", "  WHERE CODEMPRESA = '02'"}) {
        auto r = dao.Load(condition);
        ASSERT_TRUE(r) << condition;
        EXPECT_EQ(r->Codempresa, "02") << condition;
    }
    // An empty condition loads the first row without any filter, which in this database is branch
    // 01.
    EXPECT_EQ(dao.Load("")->Codempresa, "01");
    // No matching row yields null, not an error.
    EXPECT_FALSE(dao.Load("CODEMPRESA = '99'"));
    EXPECT_FALSE(dao.LoadForBranch("0'1"));  // the quote is doubled, not a syntax error

    TGenericDAO<TParanf> missing(Shared(), "NAOEXISTE");
    const std::string m = MessageOf([&] { missing.Load(""); });
    // An unknown table's message starts with a fixed Portuguese prefix naming the table, followed
    // by the engine's own text.
    EXPECT_EQ(m.rfind("Não foi possível retornar o registro da tabela NAOEXISTE. ", 0), 0u) << m;
    EXPECT_NE(m.find("Table unknown"), std::string::npos) << m;
    TGenericDAO<TParanf> unnamed(Shared(), "");
    // An empty table name fails with the fixed message alone.
    EXPECT_EQ(MessageOf([&] { unnamed.Load(""); }), "Entidade não definida.");
}

TEST_F(ParametrosDao, ParanfSkipsUnknownColumnsAndNullsStayZero) {
    // The added column has no matching property, so the load must skip it instead of failing.
    Exec("ALTER TABLE PARANF ADD COLUNA_NOVA VARCHAR10");
    // QUANTIDADETRANSP is set to NULL so the next checks see a NULL column read back as 0.
    Exec("UPDATE PARANF SET COLUNA_NOVA = 'x', QUANTIDADETRANSP = NULL, ENVXML_ATIVO = 1");
    auto r = TParanfDao(Shared()).LoadParanf();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Quantidadetransp, 0);
    EXPECT_EQ(r->EnvXML_Ativo, 1);
    EXPECT_EQ(r->Calctributpiscofins, "S");
    EXPECT_EQ(r->Cstpisfrete, "50");
    EXPECT_DOUBLE_EQ(r->Aliqcofinsfrete, 7.6);
    EXPECT_EQ(r->DataAlertaIBPT, db::DateTime::Date(2024, 6, 30));
    EXPECT_EQ(r->EnvXML_CodEmpresas, "01;02");
    // These counts pin the size of each property list, so adding or removing a property makes this
    // test fail until the count is updated.
    EXPECT_EQ(TParanf::Properties().size(), 85u);
    EXPECT_EQ(TParamdav::Properties().size(), 174u);
}

TEST_F(ParametrosDao, ParamdavWithItsDependents) {
    TParamdavDao dao(Shared());
    // Loading a branch also fills each dependent record and list checked below.
    auto r = dao.LoadForBranch("01");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Tpodav, "DAV");
    EXPECT_EQ(r->Validadedavprevenda, 10);
    EXPECT_DOUBLE_EQ(r->Percmaxdescontonodocto, 5.5);
    EXPECT_EQ(r->DataUltimaLibReservaAutom, (db::DateTime{2024, 3, 15, 18, 30, 0, 0}));
    // A NULL date column reads as a default-constructed DateTime.
    EXPECT_EQ(r->DataSincVersao, db::DateTime{});
    // The backslashes of a Windows path come back exactly as stored, with no escape processing.
    EXPECT_EQ(r->ImgLogoClienteDav, "C:\\Quorvel\\Logos\\centro.bmp");
    ASSERT_TRUE(r->Pararentabilidade);
    EXPECT_DOUBLE_EQ(r->Pararentabilidade->Custooperacional, 12.5);
    ASSERT_TRUE(r->Parambalancadav);
    EXPECT_TRUE(r->Parambalancadav->Modelobalancadav);
    ASSERT_TRUE(r->Formapagtodav);
    EXPECT_EQ(r->Formapagtodav->Cartao, "S");
    EXPECT_EQ(r->Formapagtodav->CarteiraDigital, 0);
    ASSERT_TRUE(r->Formapgtoavistanodav);
    EXPECT_EQ(r->Formapgtoavistanodav->Depositos, "S");
    ASSERT_TRUE(r->Modelorelatoriodav);
    EXPECT_EQ(r->Modelorelatoriodav->Count(), 2u);
    ASSERT_TRUE(r->Tipodoctocontasreceberdav);
    EXPECT_EQ(r->Tipodoctocontasreceberdav->TipoDocpgcartao, "CART");
    ASSERT_TRUE(r->Ordempesquisaproduto);
    ASSERT_EQ(r->Ordempesquisaproduto->Count(), 2u);
    // The first entry is CODPROD because the list is ordered by OrdemPesq, not by insertion.
    EXPECT_EQ((*r->Ordempesquisaproduto)[0].Campopesquisa, "CODPROD");  // by OrdemPesq
    ASSERT_TRUE(r->Prazoscontraentrega);
    ASSERT_EQ(r->Prazoscontraentrega->Count(), 2u);
    EXPECT_EQ((*r->Prazoscontraentrega)[0].Codprazo, "007");
    EXPECT_FALSE(r->ConfigBalanca);  // no such table in this database

    // Spaces around both the branch and the user are trimmed, so " 01 " and "  OPERADOR " match.
    // Case still counts, so "operador" does not, and neither does another branch or a null list.
    EXPECT_TRUE(ContainsUser(r->Usuarioalteraprecodav.get(), " 01 ", "  OPERADOR "));
    EXPECT_FALSE(ContainsUser(r->Usuarioalteraprecodav.get(), "01", "operador"));
    EXPECT_FALSE(ContainsUser(r->Usuarioalteraprecodav.get(), "02", "OPERADOR"));
    EXPECT_FALSE(ContainsUser(nullptr, "01", "OPERADOR"));

    // Newer columns and tables load once they exist.
    Exec("ALTER TABLE FORMAPAGTODAV ADD CARTEIRADIGITAL INTEIRO");
    Exec("UPDATE FORMAPAGTODAV SET CARTEIRADIGITAL = 1");
    // The table is created with only the columns the loader reads, and no row for branch 02.
    Exec("CREATE TABLE CONFIGBALANCA (CODEMPRESA CHAR2 NOT NULL PRIMARY KEY, PORTA INTEIRO, MARCA INTEIRO, "
         "PARIDADE INTEIRO, CONTROLEFLUXO INTEIRO, BITSDEDADOS INTEIRO, BITSPORSEGUNDO INTEIRO, "
         "BITSPARADA NUMERICO, POSICAOINICIAL INTEIRO, QUANTIDADEDIGITOS INTEIRO, QUANTIDADEDECIMAIS INTEIRO, "
         "SOLICITARCONFIRMACAOPESAGEM INTEIRO)");
    Exec("INSERT INTO CONFIGBALANCA (CODEMPRESA, PORTA, MARCA, BITSPORSEGUNDO, BITSPARADA, "
         "SOLICITARCONFIRMACAOPESAGEM) VALUES ('01', 2, 3, 9600, 1.5, 1)");
    // The reload sees the new column and table; nothing from the earlier load is cached in the
    // DAO.
    r = dao.LoadForBranch("01");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Formapagtodav->CarteiraDigital, 1);
    ASSERT_TRUE(r->ConfigBalanca);
    EXPECT_EQ(r->ConfigBalanca->Marca, 3);
    EXPECT_EQ(r->ConfigBalanca->BitsPorSegundo, 9600);
    // BITSPARADA is numeric, so 1.5 keeps its fraction.
    EXPECT_DOUBLE_EQ(r->ConfigBalanca->BitsParada, 1.5);
    EXPECT_TRUE(r->ConfigBalanca->SolicitarConfirmacaoPesagem);
    // Branch 02 has no CONFIGBALANCA row, so that dependent stays null while the rest loads.
    EXPECT_FALSE(dao.LoadForBranch("02")->ConfigBalanca);

    // A blank branch code asks nothing.
    const auto before = Statements();
    EXPECT_FALSE(TConfigBalancaDAO(Shared()).LoadForBranch("  "));
    EXPECT_FALSE(TPrazoscontraentregaDao(Shared()).LoadForBranch(""));
    EXPECT_EQ(Statements(), before);
}

TEST_F(ParametrosDao, BindParametersDatesBooleansAndNulls) {
    TParamdavDao dao(Shared());
    auto r = dao.LoadForBranch("02");
    ASSERT_TRUE(r);
    // The date is set here while DATAULTIMALIBRESERVAAUTOM keeps the empty value the load gave it.
    r->DataSincVersao = db::DateTime{2024, 2, 29, 13, 14, 15, 0};
    // The quote is bound as a value, not spliced into the SQL, so it round-trips unchanged.
    r->Tpodav = "D'AV";
    db::Query update(Shared());
    update.SetSql("UPDATE PARAMDAV SET DATASINCVERSAO = :DataSincVersao, DATAULTIMALIBRESERVAAUTOM = "
                  ":DATAULTIMALIBRESERVAAUTOM, TPODAV = :tpodav, LAYOUT = :Layout WHERE CODEMPRESA = :CODEMPRESA");
    dao.BindParameters(update, *r);
    update.ExecSql();
    auto back = dao.LoadForBranch("02");
    EXPECT_EQ(back->DataSincVersao, r->DataSincVersao);
    EXPECT_EQ(back->DataUltimaLibReservaAutom, db::DateTime{});
    EXPECT_EQ(Scalar("SELECT COALESCE(DATAULTIMALIBRESERVAAUTOM, 'nula') FROM PARAMDAV WHERE CODEMPRESA = '02'"),
              "nula");
    EXPECT_EQ(back->Tpodav, "D'AV");

    TGenericDAO<TParambalancadav> balanca(Shared(), "PARAMBALANCADAV");
    TParambalancadav b;
    b.Codempresa = "03";
    b.Modelobalancadav = true;
    db::Query insert(Shared());
    insert.SetSql("INSERT INTO PARAMBALANCADAV (CODEMPRESA, MODELOBALANCADAV) VALUES (:Codempresa, :Modelobalancadav)");
    // A true boolean property is bound as 1.
    balanca.BindParameters(insert, b);
    insert.ExecSql();
    EXPECT_EQ(Scalar("SELECT MODELOBALANCADAV FROM PARAMBALANCADAV WHERE CODEMPRESA = '03'"), "1");
}

TEST_F(ParametrosDao, ParaDivRoundTripAndFailures) {
    TParaDivDao dao(Shared());
    // Unlike the generic load, a missing id gives a record with an empty Tipo, not null.
    auto missing = dao.Load("NAO_EXISTE");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->Tipo, "");
    EXPECT_EQ(dao.Load("ATUALIZANDO_BD")->Tipo, "I");

    TParaDiv p;
    // The id is set in lower case and read back below as TESTE_ASPAS.
    p.SetId_descricao("teste_aspas");
    p.Tipo = "S";
    p.CampoString = "d'Ávila";
    p.CampoChar = "'";
    p.CampoDate = db::DateTime{2024, 2, 29, 23, 59, 58, 0};
    p.CampoInteger = -7;
    p.CampoFloat = 2.25;
    p.CampoBlob = "linha 1\nlinha 2: d'água";
    // The first save inserts; quotes, a single-quote char field, a negative integer and a
    // multi-line blob all round-trip below.
    EXPECT_TRUE(dao.Save(p));
    auto back = dao.Load("TESTE_ASPAS");
    EXPECT_EQ(back->Id_descricao(), "TESTE_ASPAS");
    EXPECT_EQ(back->CampoString, p.CampoString);
    EXPECT_EQ(back->CampoChar, "'");
    EXPECT_EQ(back->CampoDate, p.CampoDate);
    EXPECT_EQ(back->CampoInteger, -7);
    EXPECT_DOUBLE_EQ(back->CampoFloat, 2.25);
    EXPECT_EQ(back->CampoBlob, p.CampoBlob);

    // Saving again updates the row; an unset date is written as the suite's zero date.
    p.CampoDate = {};
    p.CampoString = "outro";
    dao.Save(p);
    // One row after the second save shows the existing row was updated, not a duplicate inserted.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARADIV WHERE ID_DESCRICAO = 'TESTE_ASPAS'"), "1");
    EXPECT_EQ(Scalar("SELECT CAMPODATE FROM PARADIV WHERE ID_DESCRICAO = 'TESTE_ASPAS'"), "30/12/1899");
    EXPECT_EQ(dao.Load("TESTE_ASPAS")->CampoString, "outro");

    // Save fails here with a message that starts with a prefix naming TParaDivDao, followed by the
    // reason.
    p.Tipo = "SS";  // wider than the column
    const std::string m = MessageOf([&] { dao.Save(p); });
    EXPECT_EQ(m.rfind("Ocorreu um erro ao tentar inserir ou atualizar os dados da TParaDivDao.\rMotivo: ", 0), 0u)
        << m;

    TParaDivEmpDao emp(Shared());
    auto e = emp.Load("01", "DATA_NT_2020.006_1.0");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->CampoDate, db::DateTime::Date(2021, 4, 5));
    // Before the column exists, Legenda stays empty.
    EXPECT_EQ(e->Legenda, "");
    EXPECT_FALSE(emp.Load("02", "DATA_NT_2020.006_1.0"));
    // After both columns are added, the same DAO reads them on its next load.
    Exec("ALTER TABLE PARADIVEMP ADD LEGENDA VARCHAR50, ADD UTILIZA_PAINEL_REGRAS INTEIRO");
    Exec("UPDATE PARADIVEMP SET LEGENDA = 'Nota técnica', UTILIZA_PAINEL_REGRAS = 1");
    e = emp.Load("01", "DATA_NT_2020.006_1.0");
    EXPECT_EQ(e->Legenda, "Nota técnica");
    EXPECT_EQ(e->Utiliza_Painel_Regras, 1);
}

}  // namespace
