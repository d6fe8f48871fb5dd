/*
 * Tests the job that mails a branch's fiscal XML documents to its accountants. The first tests
 * cover the standalone helpers: the due period, the start gate, splitting the recipient list,
 * UTF-8 checking and zipping a folder. The EnvioXML fixture then drives TEnvioEmailController
 * against the shared database and a fake reception service, capturing each message instead of
 * sending it. It checks the messages, the archive's bytes, the service queries, the branch record
 * (last run date, user, in-processing flag), leftover files and the log lines. The last tests use
 * a real loopback SMTP server, a Firebird server shared by two threads, and the background thread.
 */
#include "mailing/CompactarXML.h"
#include "mailing/ConfgEnvioEmail.h"
#include "platform/TextCodec.h"
#include "mailing/EnvioEmailController.h"
#include "mailing/ExecucaoEnvioXML.h"
#include "tests/data/SharedDatabase.h"
#include "tests/support/RecepcaoServer.h"
#include "tests/support/SmtpServer.h"
#include "tests/web/RestFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zip.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace std::chrono;
using nlohmann::json;

namespace {

// Builds a day from a civil year, month and day, so each case below reads as a calendar date for
// both "today" and the last run.
sys_days Dia(int y, unsigned m, unsigned d) { return sys_days(year(y) / month(m) / day(d)); }

// Each case fills a fresh config, calls CalcularPeriodo and compares the two date strings; an
// empty pair means nothing is due. For example, mode 0 with day 5, last run 15/01/2026 and today
// 10/02/2026: day 10 has reached 5 and the month changed, so January (01/01/2026 to 31/01/2026) is
// due.
TEST(EnvioXMLPeriodo, MonthlyAndEveryNDays) {
    // tipo is the mode (0 monthly, 1 every N days, anything else unknown), intervalo is the day of
    // the month or N, and ultimo is the optional last run date.
    struct Caso {
        int tipo, intervalo;
        std::optional<sys_days> ultimo;
        sys_days hoje;
        const char *inicio, *fim;
    } casos[] = {
        // Monthly: the whole previous month, once the day is reached and the month changed.
        {0, 5, Dia(2026, 1, 15), Dia(2026, 2, 10), "01/01/2026", "31/01/2026"},
        {0, 5, Dia(2026, 1, 15), Dia(2026, 3, 5), "01/02/2026", "28/02/2026"},
        {0, 11, Dia(2026, 1, 15), Dia(2026, 2, 10), "", ""},   // day not reached yet
        {0, 5, Dia(2026, 2, 1), Dia(2026, 2, 10), "", ""},     // already ran this month
        {0, 5, Dia(2025, 2, 20), Dia(2026, 2, 10), "", ""},    // the year is not compared
        {0, 5, Dia(2026, 2, 10), Dia(2026, 2, 10), "", ""},    // ran today
        {0, 1, std::nullopt, Dia(2026, 3, 1), "01/02/2026", "28/02/2026"},
        {0, 1, std::nullopt, Dia(2026, 12, 20), "", ""},       // never ran: "December"
        {0, 1, Dia(2025, 12, 3), Dia(2026, 1, 2), "01/12/2025", "31/12/2025"},
        // Every N days: from the last run to yesterday, once last run + N - 1 is not after yesterday.
        {1, 7, Dia(2026, 2, 1), Dia(2026, 2, 8), "01/02/2026", "07/02/2026"},
        {1, 7, Dia(2026, 2, 1), Dia(2026, 2, 7), "", ""},
        {1, 1, Dia(2026, 2, 9), Dia(2026, 2, 10), "09/02/2026", "09/02/2026"},
        {1, 1, Dia(2026, 2, 10), Dia(2026, 2, 10), "", ""},
        {1, 30, Dia(2026, 1, 1), Dia(2026, 3, 1), "01/01/2026", "28/02/2026"},
        {2, 1, Dia(2026, 1, 1), Dia(2026, 3, 1), "", ""},  // unknown mode
    };
    // In mode 1, last run 01/02 with N = 7 and today 08/02: yesterday is 07/02, and 01/02 + 6 =
    // 07/02 is not after it, so the period is 01/02 to 07/02. With today 07/02, yesterday is
    // 06/02, so nothing is due.
    for (const auto& c : casos) {
        // A new config for each case, so dates left by an earlier case cannot satisfy a later one.
        TConfgEnvioEmail config;
        config.TipoEnvio = c.tipo;
        config.IntervaloDias = c.intervalo;
        config.DataUltDisparo = c.ultimo;
        envioxml::CalcularPeriodo(config, c.hoje);
        // The array has no case names, so today's date and the mode identify the failing case in
        // the message.
        EXPECT_EQ(config.DataInicial, c.inicio) << envioxml::FormatarData(c.hoje) << " modo " << c.tipo;
        EXPECT_EQ(config.DataFinal, c.fim) << envioxml::FormatarData(c.hoje) << " modo " << c.tipo;
    }
}

// Starting needs the active flag equal to 1 and an exact match on one of the five system codes.
// Lowercase, empty, longer and other codes are all refused even when active.
TEST(EnvioXMLInicio, OnlyActiveAndTheBillingSystems) {
    for (const char* s : {"FAT", "LIT", "RNF", "MLT", "ECF"}) {
        EXPECT_TRUE(envioxml::DeveIniciarEnvio(1, s)) << s;
        EXPECT_FALSE(envioxml::DeveIniciarEnvio(0, s)) << s;
    }
    for (const char* s : {"INT", "fat", "", "FATX"}) EXPECT_FALSE(envioxml::DeveIniciarEnvio(1, s)) << s;
    // The list is split on ';', each piece is trimmed, and empty pieces are dropped: five pieces
    // give two addresses.
    EXPECT_EQ(envioxml::Destinatarios(" a@x.com ;; b@y.com;  "), (std::vector<std::string>{"a@x.com", "b@y.com"}));
    // A list made only of separators and spaces yields no recipient at all, which the run later
    // logs as a refusal.
    EXPECT_TRUE(envioxml::Destinatarios(" ; ").empty());
}

// The helper's result is read as valid when it is 0 and invalid otherwise. The cases cover
// cut-off, overlong, surrogate and out-of-range sequences, and stray continuation bytes, both
// within the first bytes and after the ASCII fast path.
TEST(EnvioXMLInicio, Utf8ValidityOfADocument) {
    const struct {
        std::string texto;
        bool valido;
    } casos[] = {
        {"", true},
        {"<a>Pão ção €</a>", true},
        {"\xF0\x9F\x98\x80", true},   // U+1F600
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xEF\xBF\xBD", true},        // U+FFFD written by the issuer is text like any other
        {"<a>\xE3</a>", false},          // a Latin-1 byte
        {"\xC3", false},                 // cut at the end
        {"\xE2\x82", false},
        {"\xC0\xAF", false},            // overlong "/"
        {"\xE0\x80\xAF", false},
        {"\xED\xA0\x80", false},       // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},
        {"\x80", false},                 // a continuation alone
        {"a\xC3\x28", false},           // a lead byte without its continuation
        // Past the first eight bytes, where ASCII is skipped a word at a time.
        {std::string(13, 'a') + "\xE3" + std::string(9, 'b'), false},
        {std::string(16, 'a') + "\xC3\xA7" + std::string(7, 'b') + "\xF0\x9F\x98", false},
        {std::string(16, 'a') + "\xC3\xA7" + std::string(7, 'b') + "\xF0\x9F\x98\x80", true},
    };
    // PrintToString escapes the raw bytes, so a failing case shows up readably in the message.
    for (const auto& c : casos) EXPECT_EQ(platform::InvalidUtf8Position(c.texto) == 0, c.valido) << testing::PrintToString(c.texto);
}

// The archive's entries and their bytes.
std::map<std::string, std::string> LerZip(const std::filesystem::path& arquivo) {
    // Keyed by entry name, so the map orders entries by name, not by their order in the archive.
    std::map<std::string, std::string> out;
    int erro = 0;
    zip_t* z = zip_open(arquivo.c_str(), ZIP_RDONLY, &erro);
    // A file that cannot be opened gives an empty map, so the callers' size checks fail instead of
    // the test crashing.
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        // The stat supplies each entry's uncompressed size and name; the buffer is sized from it
        // and the whole entry is read in one call.
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        std::string dados(static_cast<std::size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, dados.data(), st.size);
        zip_fclose(f);
        out[st.name] = dados;
    }
    zip_close(z);
    return out;
}

// The source holds two files and an empty subfolder, and an old file already sits at the target.
// Exactly two entries must come out, named without any folder, so the subfolder is left out and
// the old file is replaced rather than appended to. The 100000-byte file checks that a large entry
// survives the round trip.
TEST(EnvioXMLCompactar, FilesWithoutFolderAndReplacesTheArchive) {
    testsupport::TempFolder pasta;
    const auto origem = pasta.Path() / "tmp";
    std::filesystem::create_directories(origem / "sub");
    std::ofstream(origem / "a.xml", std::ios::binary) << "<a>ção</a>";
    std::ofstream(origem / "b.xml", std::ios::binary) << std::string(100000, 'x');
    std::ofstream(pasta.Path() / "x.zip") << "velho";
    envioxml::CompactarPasta(origem, pasta.Path() / "x.zip");
    const auto entradas = LerZip(pasta.Path() / "x.zip");
    ASSERT_EQ(entradas.size(), 2u);
    EXPECT_EQ(entradas.at("a.xml"), "<a>ção</a>");
    EXPECT_EQ(entradas.at("b.xml"), std::string(100000, 'x'));
    // A place that cannot hold the archive is an error, not a silent success.
    std::filesystem::create_directories(pasta.Path() / "d.zip");
    EXPECT_THROW(envioxml::CompactarPasta(origem, pasta.Path() / "d.zip"), std::runtime_error);
    // The subfolder holds no files, and compacting it must also throw rather than produce an empty
    // archive.
    EXPECT_THROW(envioxml::CompactarPasta(origem / "sub", pasta.Path() / "e.zip"), std::runtime_error);
    // Cancelled while written: nothing left, neither the archive nor libzip's partial file.
    int perguntas = 0;
    // The cancel callback answers yes the first time it is asked, and perguntas proves it was
    // asked at all.
    EXPECT_THROW(envioxml::CompactarPasta(origem, pasta.Path() / "f.zip", [&] { return ++perguntas > 0; }),
                 std::runtime_error);
    EXPECT_GT(perguntas, 0);
    // No name in the folder may start with "f.zip", which covers both the final archive and any
    // suffixed partial file.
    for (const auto& e : std::filesystem::directory_iterator(pasta.Path()))
        EXPECT_EQ(e.path().filename().string().rfind("f.zip", 0), std::string::npos) << e.path();
}

// One captured send: recipient, subject, body, the default-account flag, the attachment paths, and
// the first attachment's entries read back from the zip.
struct Mensagem {
    std::string para, assunto, corpo;
    bool contaPadrao;
    std::vector<std::string> anexos;
    std::map<std::string, std::string> zip;
};

// One note as the fake service serves it: id, numNF and chave derive from num, and a non-empty
// canc fills xmlCancelamento and sets cancelada. Note 2 below carries a cancellation, so 23 notes
// yield 24 archive entries.
json Nota(const std::string& tipo, const std::string& num, const std::string& serie, const std::string& xml,
          const std::string& canc = "") {
    return {{"id", num},        {"cnpj", "12345678000195"}, {"tipoAmbiente", "PRODUCAO"}, {"tipoNFe", tipo},
            {"numNF", num},     {"serie", serie},           {"chave", "3526" + num},      {"xml", xml},
            {"xmlCancelamento", canc.empty() ? json(nullptr) : json(canc)},
            {"cancelada", !canc.empty()}};
}

// Each test starts with branch 01 due for January on the default day, user MESTRE allowed to start
// the job, and 23 NF-e notes served.
class EnvioXML : public testsupport::SharedDatabaseTest {
protected:
    void SetUp() override {
        SharedDatabaseTest::SetUp();
        // The REST library goes into the shop folder, and the service URL in RecepcaoNF.ini points
        // at the fake server, whose recorded queries the tests inspect.
        testsupport::PutRestLibrary(shop.Folder());
        servidor_ = testsupport::RecepcaoServer::Start();
        std::ofstream(shop.Folder() / "RecepcaoNF.ini") << "[SERVICO]\r\nURL=" << servidor_->Url() << "\r\n";
        // Adds the branch columns the run reads and writes (last run date, user, in-processing
        // flag) and the user's permission column.
        Exec("ALTER TABLE FILIAIS ADD ENVXML_DATA_ULT_DISPARO DATA, ADD ENVXML_USUARIO_DISPARO VARCHAR20, "
             "ADD ENVXML_EMPROCESSAMENTO VARCHAR1");
        Exec("ALTER TABLE CADUSUA ADD DISPARAENVIOXML INTEIRO");
        // Active, for branches 01 and 03, monthly on day 5, NF-e only, with two recipients
        // separated by "; ".
        Exec("UPDATE PARANF SET ENVXML_ATIVO = 1, ENVXML_CODEMPRESAS = '01;03', ENVXML_TIPOENVIO = 0, "
             "ENVXML_INTERVALODIAS = 5, ENVXML_TPNFE = 1, ENVXML_TPNFCE = 0, ENVXML_TPNFSE = 0, "
             "ENVXML_EMAILDESTINATARIOS = 'contador@exemplo.com.br; fiscal@exemplo.com.br'");
        // Last run 15/01/2026 and not in progress, so on 10/02/2026 the month of January is due.
        Exec("UPDATE FILIAIS SET ENVXML_DATA_ULT_DISPARO = '2026-01-15', ENVXML_EMPROCESSAMENTO = 'N', "
             "RAZAOSOCIAL = 'Comércio Exemplo Ltda' WHERE CODEMPRESA = '01'");
        Exec("UPDATE CADUSUA SET DISPARAENVIOXML = 1 WHERE USUARIO = 'MESTRE'");
        // Note 1 mixes an entity, accented text and a percent sign to prove the XML is copied byte
        // for byte; note 2 is cancelled.
        notas_ = {Nota("55", "1", "1", "<nfe n=\"1\"><x>Pão &amp; ção; 100%</x></nfe>"),
                  Nota("55", "2", "1", "<nfe n=\"2\"/>", "<evento>cancelada ç</evento>")};
        // Notes 3 to 23 use series 2. Twenty-three notes at ten per page means three pages are
        // fetched.
        for (int i = 3; i <= 23; ++i) notas_.push_back(Nota("55", std::to_string(i), "2", "<nfe>" + std::to_string(i) + "</nfe>"));
        servidor_->Notas({{"NF_E", notas_}});
    }

    // Runs one controller on the shared connection as MESTRE for branch 01 on a fixed day. The
    // listener stores each log text and raises parar_ when a text equals pararEm_, and the stop
    // callback reads parar_. The sender records the message and returns envioOk_ instead of
    // mailing. The returned value is the run's result.
    bool Executar(sys_days hoje = Dia(2026, 2, 10)) {
        TEnvioEmailController c(Shared(), "MESTRE", "01");
        c.SetHoje(hoje);
        c.SetOuvinte([this](std::string_view, std::string_view t) {
            log_.emplace_back(t);
            if (t == pararEm_) parar_ = true;
        });
        c.SetParada([this] { return parar_; });
        c.SetEnvio([this](db::Connection&, const std::string& para, const std::string& assunto, bool padrao,
                          const std::vector<std::string>& anexos, const std::string& corpo, std::string&) {
            Mensagem m{para, assunto, corpo, padrao, anexos, {}};
            // Only the first attachment is read back; every successful send in these tests carries
            // exactly one.
            if (!anexos.empty()) m.zip = LerZip(anexos[0]);
            enviadas_.push_back(m);
            // Raising the stop after a send makes the run stop between recipients.
            if (pararAoEnviar_) parar_ = true;
            return envioOk_;
        });
        return c.Executar();
    }
    // The log line holding `parte`, empty when none.
    std::string Linha(const std::string& parte) const {
        for (const auto& l : log_)
            if (l.find(parte) != std::string::npos) return l;
        return {};
    }
    // Nothing of the run left in the program folder but finished archives.
    std::vector<std::string> Restos() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(shop.Folder())) {
            const std::string nome = e.path().filename().string();
            if (nome.rfind("tmp_xml_", 0) == 0 || nome.find(".zip.") != std::string::npos) out.push_back(nome);
        }
        return out;
    }
    bool Logou(const std::string& linha) const {
        return std::find(log_.begin(), log_.end(), linha) != log_.end();
    }
    // All log lines joined, for failure messages.
    std::string Linhas() const {
        std::string s;
        for (const auto& l : log_) s += l + "\n";
        return s;
    }

    std::unique_ptr<testsupport::RecepcaoServer> servidor_;
    json notas_;
    std::vector<Mensagem> enviadas_;
    std::vector<std::string> log_;
    bool envioOk_ = true;
    // A stop asked for when the log shows that line, or once a message went out.
    std::string pararEm_;
    bool pararAoEnviar_ = false;
    bool parar_ = false;
};

// On the first run each listed recipient gets a message, in list order, with the same attachment.
// The archive name is built from the kind, the CNPJ digits and the period dates written as
// ddmmyyyy.
TEST_F(EnvioXML, MailsTheMonthOnceAndRecordsIt) {
    ASSERT_TRUE(Executar()) << Linhas();
    const std::string zipNome = "XMLS_NF_E_12345678000195_01012026_31012026.zip";
    ASSERT_EQ(enviadas_.size(), 2u) << Linhas();
    EXPECT_EQ(enviadas_[0].para, "contador@exemplo.com.br");
    EXPECT_EQ(enviadas_[1].para, "fiscal@exemplo.com.br");
    for (const auto& m : enviadas_) {
        EXPECT_EQ(m.assunto, "Notas Fiscais Eletrônicas");
        EXPECT_FALSE(m.contaPadrao);
        ASSERT_EQ(m.anexos.size(), 1u);
        EXPECT_EQ(std::filesystem::path(m.anexos[0]), shop.Folder() / zipNome);
        EXPECT_EQ(m.corpo,
                  "Sr(a),\r\n \r\n \r\nSegue anexo as notas fiscais eletrônicas emitidas pela empresa Comércio Exemplo "
                  "Ltda, CNPJ 12.345.678/0001-95, no período de 01/01/2026 a 31/01/2026.\r\n \r\nObrigado pela "
                  "preferência.\r\n \r\nObservação: Conforme a quantidade de notas fiscais emitidas no período, "
                  "poderá receber um ou mais e-mails.\r\n \r\n \r\nAtenciosamente,\r\n \r\nComércio Exemplo Ltda");
    }
    // Exactly the served notes and the cancellation, byte for byte.
    const auto& zip = enviadas_[0].zip;
    // 23 notes plus one cancellation give 24 entries. Authorized notes are named
    // kind_AUT_number_series.xml, and cancellations CANC_kind_number_series.xml.
    EXPECT_EQ(zip.size(), 24u);
    EXPECT_EQ(zip.at("55_AUT_1_1.xml"), "<nfe n=\"1\"><x>Pão &amp; ção; 100%</x></nfe>");
    EXPECT_EQ(zip.at("CANC_55_2_1.xml"), "<evento>cancelada ç</evento>");
    EXPECT_EQ(zip.at("55_AUT_23_2.xml"), "<nfe>23</nfe>");
    // Three pages of ten, with the service's query; the pages after the first are fetched
    // together, so they arrive in any order.
    auto q = servidor_->Queries();
    // Sorting puts pages 0, 1 and 2 in order, since single digits sort as text. The query pads the
    // number range to eight digits and the series to two, with ten notes per page.
    std::sort(q.begin(), q.end());
    ASSERT_EQ(q.size(), 3u);
    for (std::size_t pagina = 0; pagina < 3; ++pagina)
        EXPECT_EQ(q[pagina],
                  "cnpj=12345678000195&tipoAmbiente=PRODUCAO&tipoNFe=NF_E&dataEmissaoInicial=2026-01-01&"
                  "dataEmissaoFinal=2026-01-31&numNfInicial=00000001&numNfFinal=99999999&serieInicial=01&"
                  "serieFinal=99&page=" + std::to_string(pagina) + "&size=10&sort=numNF");
    // After success the branch records today's date and the user, clears the flag, and the
    // temporary folder is gone.
    EXPECT_EQ(Scalar("SELECT ENVXML_DATA_ULT_DISPARO FROM FILIAIS WHERE CODEMPRESA = '01'"), "10/02/2026");
    EXPECT_EQ(Scalar("SELECT ENVXML_USUARIO_DISPARO FROM FILIAIS WHERE CODEMPRESA = '01'"), "MESTRE");
    EXPECT_EQ(Scalar("SELECT ENVXML_EMPROCESSAMENTO FROM FILIAIS WHERE CODEMPRESA = '01'"), "N");
    EXPECT_FALSE(std::filesystem::exists(shop.Folder() / "tmp_xml_01"));
    for (const char* l : {"Período Calculado:01/01/2026 - 31/01/2026", "Dados validados, pronto para iniciar.",
                          "Entrei em NFE.", "Antes de fazer Download.", "Baixando XMLs.", "XMLs baixados.",
                          "Compactando arquivos.", "E-mail enviado com sucesso."})
        EXPECT_TRUE(Logou(l)) << l << "\n" << Linhas();

    // The same day again: not due, nothing asked or sent.
    enviadas_.clear();
    // The same day again: the last run is now 10/02 in the current month, so nothing is due. The
    // query count stays at 3, which shows no request was made.
    EXPECT_FALSE(Executar());
    EXPECT_TRUE(enviadas_.empty());
    EXPECT_EQ(servidor_->Queries().size(), 3u);
    EXPECT_EQ(Scalar("SELECT ENVXML_EMPROCESSAMENTO FROM FILIAIS WHERE CODEMPRESA = '01'"), "N");
}

// An 'S' flag with no live hold is treated as set by another program. The run stops before any
// query, leaves the flag as it is, and logs how to clear it from the command line.
TEST_F(EnvioXML, ARunInProgressIsLeftAlone) {
    Exec("UPDATE FILIAIS SET ENVXML_EMPROCESSAMENTO = 'S' WHERE CODEMPRESA = '01'");
    EXPECT_FALSE(Executar());
    EXPECT_TRUE(servidor_->Queries().empty());
    EXPECT_TRUE(enviadas_.empty());
    EXPECT_EQ(Scalar("SELECT ENVXML_EMPROCESSAMENTO FROM FILIAIS WHERE CODEMPRESA = '01'"), "S");
    // Another program's mark: said so, with the way to clear it once checked.
    EXPECT_NE(Linha("por outro programa do sistema"), "") << Linhas();
    EXPECT_NE(Linha("quorvel-integ-cli xml-mail --branch 01 --liberar"), "") << Linhas();
}

// A run of ours that died (kill -9, power cut) left its mark, its record, its temporary folder
// and libzip's partial archive: the next run says so, cleans up and mails once.
TEST_F(EnvioXML, AnInterruptedRunOfOursIsFoundCleanedAndMailsOnce) {
    {
        db::Connection outra;
        outra.Open(Shared().Settings());
        ExecucaoEnvioXML morta(outra, "01");
        ASSERT_EQ(morta.GetEstado(), ExecucaoEnvioXML::Estado::Livre);
        ASSERT_TRUE(morta.Marcar());
    }  // gone without freeing the branch: its hold ends with its attachment
    EXPECT_EQ(Scalar("SELECT ENVXML_EMPROCESSAMENTO FROM FILIAIS WHERE CODEMPRESA = '01'"), "S");
    std::filesystem::create_directories(shop.Folder() / "tmp_xml_01");
    std::ofstream(shop.Folder() / "tmp_xml_01" / "55_AUT_99_1.xml") << "<velho/>";
    const std::string zip = "XMLS_NF_E_12345678000195_01012026_31012026.zip";
    std::ofstream(shop.Folder() / (zip + ".Ab12Cd")) << "parcial";
    // Finished archives and another branch's partial one stay.
    const std::string anterior = "XMLS_NF_E_12345678000195_01122025_31122025.zip";
    const std::string outraFilial = "XMLS_NF_E_99888777000166_01012026_31012026.zip.Zz99Yy";
    std::ofstream(shop.Folder() / anterior) << "terminado";
    std::ofstream(shop.Folder() / outraFilial) << "de outra filial";

    ASSERT_TRUE(Executar()) << Linhas();
    // The run must report the dead run with its holder station and start time.
    const std::string encontrado = Linha("Encontrado um envio interrompido dos XMLs fiscais da filial 01");
    EXPECT_NE(encontrado.find("(estação " + db::RowHold::Holder() + ", iniciado em "), std::string::npos) << Linhas();
    EXPECT_EQ(enviadas_.size(), 2u);
    ASSERT_FALSE(enviadas_.empty());
    // The fresh download replaces the stale temporary folder, so the stale note never reaches the
    // archive.
    EXPECT_EQ(enviadas_[0].zip.count("55_AUT_99_1.xml"), 0u);  // nothing of the dead run mailed
    // Of the leftovers, only the other branch's partial archive is still present, because cleanup
    // is limited to this branch's files.
    EXPECT_EQ(Restos(), std::vector<std::string>{outraFilial});
    EXPECT_TRUE(std::filesystem::exists(shop.Folder() / anterior));
    EXPECT_TRUE(std::filesystem::exists(shop.Folder() / zip));
    EXPECT_EQ(Scalar("SELECT ENVXML_EMPROCESSAMENTO FROM FILIAIS WHERE CODEMPRESA = '01'"), "N");
    EXPECT_EQ(Scalar("SELECT ENVXML_DATA_ULT_DISPARO FROM FILIAIS WHERE CODEMPRESA = '01'"), "10/02/2026");
    // No execution row keeps a station after the run, so the dead run's record was cleared as
    // well.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTEGENVXMLEXEC WHERE ESTACAO IS NOT NULL"), "0");
}

// A live hold on another connection keeps the run out: no query, no mail, the flag stays 'S', and
// the log names the station and the start time.
TEST_F(EnvioXML, ALiveRunOfOursHoldsTheBranch) {
    db::Connection outra;
    outra.Open(Shared().Settings());
    auto viva = std::make_unique<ExecucaoEnvioXML>(outra, "01");
    ASSERT_TRUE(viva->Marcar());
    EXPECT_FALSE(Executar());
    EXPECT_TRUE(servidor_->Queries().empty());
    EXPECT_TRUE(enviadas_.empty());
    EXPECT_NE(Linha("Um envio dos XMLs fiscais da filial 01 já está em andamento: estação " + db::RowHold::Holder() +
                    ", iniciado em "),
              "")
        << Linhas();
    EXPECT_EQ(Scalar("SELECT ENVXML_EMPROCESSAMENTO FROM FILIAIS WHERE CODEMPRESA = '01'"), "S");
    // Once it ends, the branch is free again.
    viva->Desmarcar();
    viva.reset();
    EXPECT_TRUE(Executar()) << Linhas();
    EXPECT_EQ(enviadas_.size(), 2u);
}

// Pages that shift under the download: a document twice, or fewer than announced.
TEST_F(EnvioXML, ARepeatedOrMissingDocumentMailsNothing) {
    json nove = json::array();
    for (int i = 1; i <= 9; ++i) nove.push_back(Nota("55", std::to_string(i), "1", "<nfe/>"));
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        const char* motivo;
    } casos[] = {
        {"número repetido em duas páginas",
         [this] {
             // Index 12 is note 13, on page 1. Renaming it to 3 in series 2 repeats note 3 of page
             // 0, and both map to 55_AUT_3_2.xml.
             notas_[12]["numNF"] = "3";  // page 1 repeats a note of page 0
             servidor_->Notas({{"NF_E", notas_}});
         },
         "Falha ao realizar download da(s) NF_E(s). Motivo: a nota 3 (série 2) veio mais de uma vez nas páginas do "
         "serviço (arquivo 55_AUT_3_2.xml)"},
        {"10 anunciadas, 9 entregues",
         [&] {
             // A single page that announces 10 notes in totalElements but holds only 9.
             servidor_->Script(200, "application/json",
                               json{{"content", nove}, {"totalPages", 1}, {"totalElements", 10}}.dump());
         },
         "Falha ao realizar download da(s) NF_E(s). Motivo: o serviço anunciou 10 nota(s) na primeira página e "
         "entregou 9"},
        {"XML que não é UTF-8",
         [&] {
             // A Latin-1 byte inside the document, as the service would send it raw.
             std::string corpo = json{{"content", json::array({Nota("55", "3", "1", "<nfe>SUBST</nfe>")})},
                                      {"totalPages", 1},
                                      {"totalElements", 1}}
                                     .dump();
             // The raw byte is spliced into the already serialized JSON, so the serializer never
             // sees it.
             corpo.replace(corpo.find("SUBST"), 5, "S\xE3" "o");
             servidor_->Script(200, "application/json", corpo);
         },
         "Falha ao realizar download da(s) NF_E(s). Motivo: a nota 3 (série 1) veio com um XML que não é texto "
         "UTF-8 válido"},
    };
    // The served notes are restored before each case, so one case's change cannot affect the next.
    const json originais = notas_;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        log_.clear();
        enviadas_.clear();
        notas_ = originais;
        servidor_->Notas({{"NF_E", notas_}});
        c.preparar();
        EXPECT_FALSE(Executar());
        EXPECT_NE(Linha(c.motivo), "") << Linhas();
        EXPECT_TRUE(enviadas_.empty());
        EXPECT_FALSE(std::filesystem::exists(shop.Folder() / "XMLS_NF_E_12345678000195_01012026_31012026.zip"));
        EXPECT_EQ(Scalar("SELECT ENVXML_DATA_ULT_DISPARO FROM FILIAIS WHERE CODEMPRESA = '01'"), "15/01/2026");
        EXPECT_EQ(Scalar("SELECT ENVXML_EMPROCESSAMENTO FROM FILIAIS WHERE CODEMPRESA = '01'"), "N");
        EXPECT_TRUE(Restos().empty());
        // Back to serving notas_ after a scripted answer.
        servidor_->Unscript();
    }
}

// A stop asked for (a signal on the command line) ends the run at its next step.
TEST_F(EnvioXML, AStopEndsTheRunAtItsNextStepRecordingNothing) {
    struct Caso {
        const char* nome;
        const char* linha;  // stop when the log shows it
        bool aoEnviar;
        std::size_t enviadas;
    } casos[] = {
        {"no download", "Baixando XMLs.", false, 0},
        {"na compactação", "Compactando arquivos.", false, 0},
        {"entre os destinatários", "", true, 1},
    };
    const std::string zip = "XMLS_NF_E_12345678000195_01012026_31012026.zip";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        log_.clear();
        enviadas_.clear();
        // Any archive from an earlier case is removed, so the check for a missing archive below
        // tests this case only.
        std::filesystem::remove(shop.Folder() / zip);
        pararEm_ = c.linha;
        pararAoEnviar_ = c.aoEnviar;
        parar_ = false;
        // The count before the run, so only this run's requests are measured.
        const auto pedidas = servidor_->Queries().size();
        EXPECT_FALSE(Executar());
        EXPECT_EQ(enviadas_.size(), c.enviadas);
        if (std::string(c.nome) == "no download") {
            EXPECT_EQ(Linha("XMLs baixados."), "");
            // A stop during the download leaves at least one of the three pages unfetched.
            EXPECT_LT(servidor_->Queries().size() - pedidas, 3u);  // not every page was asked for
        }
        EXPECT_NE(Linha("Envio dos XMLs fiscais interrompido a pedido (sinal de término): o envio não foi registrado "
                        "e os arquivos temporários foram removidos; a filial foi liberada."),
                  "")
            << Linhas();
        EXPECT_EQ(Scalar("SELECT ENVXML_DATA_ULT_DISPARO FROM FILIAIS WHERE CODEMPRESA = '01'"), "15/01/2026");
        EXPECT_EQ(Scalar("SELECT ENVXML_EMPROCESSAMENTO FROM FILIAIS WHERE CODEMPRESA = '01'"), "N");
        EXPECT_TRUE(Restos().empty()) << testing::PrintToString(Restos());
        if (std::string(c.nome) == "na compactação") {
            EXPECT_FALSE(std::filesystem::exists(shop.Folder() / zip));
        }
    }
}

// Each failure (service error, non-JSON answer, a number or series that would leave the folder, a
// directory at the archive's place, a refused send) must be logged exactly once. The date stays
// unchanged, the flag is cleared and the temporary folder is removed.
TEST_F(EnvioXML, FailuresMailAndRecordNothing) {
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        const char* linha;  // the start of the logged failure
    } casos[] = {
        {"erro do serviço",
         [this] { servidor_->Script(500, "application/json", R"({"mensagem":"Banco indisponível"})"); },
         "Falha ao realizar download da(s) NF_E(s). Motivo: Erro ao obter os dados da nota:\rBanco indisponível"},
        {"resposta não JSON", [this] { servidor_->Script(502, "text/html", "<html/>"); },
         "Falha ao realizar download da(s) NF_E(s). Motivo: Erro ao obter os dados da nota:\rO corpo"},
        {"numNF hostil",
         [this] {
             // Index 5 is note 6, on page 0; a path in the number must not become a file name.
             notas_[5]["numNF"] = "../../fora";
             servidor_->Notas({{"NF_E", notas_}});
         },
         "Falha ao realizar download da(s) NF_E(s). Motivo: nome de arquivo inválido"},
        {"série com barra",
         [this] {
             notas_[12]["serie"] = "1/2";
             servidor_->Notas({{"NF_E", notas_}});
         },
         "Falha ao realizar download da(s) NF_E(s). Motivo: nome de arquivo inválido"},
        {"arquivo impossível",
         [this] {
             // A directory at the archive's path makes compacting fail after a successful
             // download.
             std::filesystem::create_directories(shop.Folder() / "XMLS_NF_E_12345678000195_01012026_31012026.zip");
         },
         "Erro ao compactar arquivos. Motivo:"},
        {"envio recusado", [this] { envioOk_ = false; }, "Falha ao enviar e-mail NF_E"},
    };
    const json originais = notas_;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        enviadas_.clear();
        log_.clear();
        notas_ = originais;
        servidor_->Notas({{"NF_E", notas_}});
        // remove_all, because the "arquivo impossível" case leaves a directory at that path.
        std::filesystem::remove_all(shop.Folder() / "XMLS_NF_E_12345678000195_01012026_31012026.zip");
        c.preparar();
        EXPECT_FALSE(Executar());
        const bool enviou = !enviadas_.empty();
        // Only the refused-send case gets far enough to call the sender.
        EXPECT_EQ(enviou, std::string(c.nome) == "envio recusado");
        // A prefix match counted across all lines shows the failure is reported once, not at every
        // level.
        EXPECT_EQ(std::count_if(log_.begin(), log_.end(), [&](const std::string& l) { return l.rfind(c.linha, 0) == 0; }), 1)
            << Linhas();
        EXPECT_EQ(Scalar("SELECT ENVXML_DATA_ULT_DISPARO FROM FILIAIS WHERE CODEMPRESA = '01'"), "15/01/2026");
        EXPECT_EQ(Scalar("SELECT ENVXML_EMPROCESSAMENTO FROM FILIAIS WHERE CODEMPRESA = '01'"), "N");
        EXPECT_FALSE(std::filesystem::exists(shop.Folder() / "tmp_xml_01"));
        // The hostile number produced no file in the shop folder or in its parent.
        EXPECT_FALSE(std::filesystem::exists(shop.Folder() / "fora.xml"));
        EXPECT_FALSE(std::filesystem::exists(shop.Folder().parent_path() / "fora.xml"));
        // Back to a working service for the next case.
        servidor_->Unscript();
        envioOk_ = true;
    }
}

// Each refusal still logs the computed period first, then its reason, and never reaches validation
// or the service; the flag stays 'N'. The settings are restored after each case.
TEST_F(EnvioXML, RefusalsLogThePeriodAndWhyAndFreeTheBranch) {
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        const char* motivo;
    } casos[] = {
        {"filial fora da lista", [this] { Exec("UPDATE PARANF SET ENVXML_CODEMPRESAS = '02;03'"); },
         "Envio dos XMLs não iniciado: a filial 01 não está na lista de filiais do envio (PARANF.ENVXML_CODEMPRESAS)."},
        {"usuário sem disparo", [this] { Exec("UPDATE CADUSUA SET DISPARAENVIOXML = 0"); },
         "Envio dos XMLs não iniciado: o usuário MESTRE não dispara o envio dos XMLs (CADUSUA.DISPARAENVIOXML "
         "diferente de 1)."},
        {"destinatários em branco", [this] { Exec("UPDATE PARANF SET ENVXML_EMAILDESTINATARIOS = ' ; '"); },
         "Envio dos XMLs não iniciado: nenhum destinatário informado (PARANF.ENVXML_EMAILDESTINATARIOS)."},
        {"rota MAPI",
         [this] { std::ofstream(shop.Folder() / "configmail.ini") << "[Email]\r\nOpcaoEnvio=1\r\n"; },
         "Envio dos XMLs não iniciado: o ConfigMail.ini envia pelo programa de e-mail (OpcaoEnvio=1)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        log_.clear();
        c.preparar();
        EXPECT_FALSE(Executar());
        EXPECT_TRUE(Logou("Período Calculado:01/01/2026 - 31/01/2026")) << Linhas();
        EXPECT_NE(Linha(c.motivo), "") << Linhas();
        EXPECT_FALSE(Logou("Dados validados, pronto para iniciar."));
        EXPECT_TRUE(servidor_->Queries().empty());
        EXPECT_EQ(Scalar("SELECT ENVXML_EMPROCESSAMENTO FROM FILIAIS WHERE CODEMPRESA = '01'"), "N");
        // Undo for the next case.
        Exec("UPDATE PARANF SET ENVXML_CODEMPRESAS = '01;03', "
             "ENVXML_EMAILDESTINATARIOS = 'contador@exemplo.com.br; fiscal@exemplo.com.br'");
        Exec("UPDATE CADUSUA SET DISPARAENVIOXML = 1 WHERE USUARIO = 'MESTRE'");
        std::filesystem::remove(shop.Folder() / "configmail.ini");
    }
    // Not due: said with the last run's date.
    log_.clear();
    // Monthly on day 5 with the last run on 15/01/2026: on 20/01 the month has not changed, so
    // nothing is due, and the log shows the last run's date.
    EXPECT_FALSE(Executar(Dia(2026, 1, 20)));
    EXPECT_TRUE(Logou("Envio dos XMLs não iniciado: nenhum período a enviar hoje para a filial 01 (último envio: "
                      "15/01/2026).")) << Linhas();
}

// NFS-e and NFC-e are enabled, but the server serves none for NFS_E. That kind is logged as empty
// and does not fail the run, which still records today. Two kinds with documents times two
// recipients gives four messages, and index 2 is the first NFC-e message.
TEST_F(EnvioXML, AKindWithoutDocumentsCountsAsDone) {
    Exec("UPDATE PARANF SET ENVXML_TPNFSE = 1, ENVXML_TPNFCE = 1");
    servidor_->Notas({{"NF_E", notas_}, {"NFC_E", json::array({Nota("65", "7", "3", "<nfce/>")})}});
    ASSERT_TRUE(Executar()) << Linhas();
    EXPECT_TRUE(Logou("Nenhuma nota no período para NFS_E.")) << Linhas();
    ASSERT_EQ(enviadas_.size(), 4u);
    EXPECT_EQ(enviadas_[2].assunto, "Notas Fiscais de Consumidor Eletrônicas");
    EXPECT_EQ(enviadas_[2].zip.size(), 1u);
    EXPECT_EQ(enviadas_[2].zip.at("65_AUT_7_3.xml"), "<nfce/>");
    EXPECT_EQ(Scalar("SELECT ENVXML_DATA_ULT_DISPARO FROM FILIAIS WHERE CODEMPRESA = '01'"), "10/02/2026");
    // Kinds in order, each entered once.
    const auto pos = [this](const std::string& l) { return std::find(log_.begin(), log_.end(), l) - log_.begin(); };
    EXPECT_LT(pos("Entrei em NFE."), pos("Entrei em NFCe."));
    EXPECT_LT(pos("Entrei em NFCe."), pos("Entrei em NFSe."));
}

TEST_F(EnvioXML, HomologationEnvironmentAndPunctuatedCnpj) {
    // Environment '2' on PARANFE sends HOMOLOGACAO in the query, and the CNPJ goes out as digits
    // only.
    Exec("UPDATE PARANFE SET TIPOAMBIENTE = '2' WHERE CODEMPRESA = '01'");
    ASSERT_TRUE(Executar()) << Linhas();
    EXPECT_EQ(servidor_->Queries().at(0).rfind("cnpj=12345678000195&tipoAmbiente=HOMOLOGACAO&", 0), 0u);
}

}  // namespace

namespace {

// The real sender against an SMTP server on loopback.
TEST_F(EnvioXML, TheArchiveReachesEachRecipientThroughSmtp) {
    std::string why;
    auto smtp = testsupport::SmtpServer::Start({}, &why);
    if (!smtp) GTEST_SKIP() << why;
    // The SMTP port is taken from PARACAD.PORTACOMUNICACAO, and the host, sender and empty
    // credentials from ConfigMail.ini.
    Exec("UPDATE PARACAD SET PORTACOMUNICACAO = " + std::to_string(smtp->Port()));
    std::ofstream(shop.Folder() / "ConfigMail.ini")
        << "[Email]\r\nServidor_smtp=127.0.0.1\r\nNomeEmpresa=Loja Centro\r\nDe=loja@exemplo.com.br\r\n"
           "Usuario=\r\nSenha=\r\nSSL=N\r\n";
    TEnvioEmailController c(Shared(), "MESTRE", "01");
    c.SetHoje(Dia(2026, 2, 10));
    ASSERT_TRUE(c.Executar());
    const auto got = smtp->Messages();
    ASSERT_EQ(got.size(), 2u) << smtp->Log();
    const auto zip = LerZip(shop.Folder() / "XMLS_NF_E_12345678000195_01012026_31012026.zip");
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& m = got[i];
        // Each message has a single recipient, in list order, an HTML body part and the archive as
        // its second part.
        EXPECT_EQ(m.rcptTos, std::vector<std::string>{i == 0 ? "contador@exemplo.com.br" : "fiscal@exemplo.com.br"});
        EXPECT_EQ(m.subject, "Notas Fiscais Eletrônicas");
        EXPECT_EQ(m.fromAddress, "loja@exemplo.com.br");
        ASSERT_EQ(m.parts.size(), 2u);
        EXPECT_EQ(m.parts[0].contentType, "text/html");
        EXPECT_NE(m.parts[0].text.find("Segue anexo as notas fiscais eletrônicas emitidas pela empresa Comércio "
                                       "Exemplo Ltda, CNPJ 12.345.678/0001-95, no período de 01/01/2026 a 31/01/2026."),
                  std::string::npos);
        EXPECT_EQ(m.parts[1].filename, "XMLS_NF_E_12345678000195_01012026_31012026.zip");
        std::ifstream in(shop.Folder() / m.parts[1].filename, std::ios::binary);
        // The attachment's bytes must equal the archive file left in the shop folder.
        EXPECT_EQ(m.parts[1].data, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    EXPECT_EQ(zip.size(), 24u);
    EXPECT_EQ(zip.at("CANC_55_2_1.xml"), "<evento>cancelada ç</evento>");
}

// The server's own answer is the reason the run gives, not only the log file.
TEST_F(EnvioXML, ARefusalOfTheSmtpServerIsTheReasonGiven) {
    std::string why;
    testsupport::SmtpServer::Options opcoes;
    opcoes.refuse = {"fiscal@exemplo.com.br"};
    auto smtp = testsupport::SmtpServer::Start(opcoes, &why);
    if (!smtp) GTEST_SKIP() << why;
    Exec("UPDATE PARACAD SET PORTACOMUNICACAO = " + std::to_string(smtp->Port()));
    std::ofstream(shop.Folder() / "ConfigMail.ini")
        << "[Email]\r\nServidor_smtp=127.0.0.1\r\nDe=loja@exemplo.com.br\r\nUsuario=\r\nSenha=\r\nSSL=N\r\n";
    TEnvioEmailController c(Shared(), "MESTRE", "01");
    c.SetHoje(Dia(2026, 2, 10));
    c.SetOuvinte([this](std::string_view, std::string_view t) { log_.emplace_back(t); });
    EXPECT_FALSE(c.Executar());
    const std::string falha = Linha("Falha ao enviar e-mail NF_E. Motivo: ");
    EXPECT_NE(falha.find("550"), std::string::npos) << Linhas();
    EXPECT_EQ(Scalar("SELECT ENVXML_DATA_ULT_DISPARO FROM FILIAIS WHERE CODEMPRESA = '01'"), "15/01/2026");
}

}  // namespace

#include "tests/support/FirebirdServer.h"

#include <atomic>
#include <barrier>
#include <thread>

namespace {

// Two workstations logging in together on a server database: the flag lets one run through.
TEST_F(EnvioXML, TwoRunsTogetherOnAServerMailOnce) {
    std::string why;
    auto server = testsupport::FirebirdServer::Start(&why);
    if (!server) GTEST_SKIP() << "Firebird server cannot run here: " << why;
    TConexao::getInstancia().ResetForTests();  // the embedded engine would keep the file to itself
    db::ConnectionSettings s;
    s.database = server->Path(shop.File().string());
    s.user = "SYSDBA";
    s.password = server->SysdbaPassword();

    std::atomic<int> enviadas{0}, verdadeiros{0};
    // Both threads wait here, so the two runs start as close together as the barrier allows.
    std::barrier juntos(2);
    const auto estacao = [&] {
        db::Connection conexao;
        conexao.Open(s);
        TEnvioEmailController c(conexao, "MESTRE", "01");
        c.SetHoje(Dia(2026, 2, 10));
        c.SetEnvio([&](db::Connection&, const std::string&, const std::string&, bool, const std::vector<std::string>&,
                       const std::string&, std::string&) {
            ++enviadas;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the other one arrives meanwhile
            return true;
        });
        juntos.arrive_and_wait();
        if (c.Executar()) ++verdadeiros;
    };
    std::thread a(estacao), b(estacao);
    a.join();
    b.join();
    EXPECT_EQ(enviadas.load(), 2);  // one run, two recipients
    EXPECT_EQ(verdadeiros.load(), 1);
    db::Connection conexao;
    conexao.Open(s);
    db::Query q(conexao);
    q.SetSql("SELECT ENVXML_EMPROCESSAMENTO, ENVXML_DATA_ULT_DISPARO FROM FILIAIS WHERE CODEMPRESA = '01'");
    q.Open();
    EXPECT_EQ(q.FieldAt(0).AsString(), "N");
    EXPECT_EQ(q.FieldAt(1).AsDateTime()->ToString(), "10/02/2026");
}

}  // namespace

#include "mailing/ThreadEnvioXML.h"
#include "platform/Today.h"

namespace {

// The background run works on a connection of its own and records the run when it ends.
TEST_F(EnvioXML, TheThreadRunsOnItsOwnConnection) {
    // With NF-e off and NFS-e on, the service has no notes for NFS-e, so the run finishes with
    // nothing to mail.
    Exec("UPDATE PARANF SET ENVXML_TPNFE = 0, ENVXML_TPNFSE = 1");  // nothing to mail: no SMTP needed
    // The thread reads today from the platform, so the day is fixed here and reset at the end so
    // other tests use the real date.
    platform::SetToday(std::chrono::year_month_day(std::chrono::year(2026), std::chrono::month(2), std::chrono::day(10)));
    TThreadEnvioXML::Iniciar("01", "MESTRE");
    // Polls for up to 400 × 25 ms, or 10 seconds, until no background run is active.
    for (int i = 0; i < 400 && TThreadEnvioXML::Ativas() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_EQ(TThreadEnvioXML::Ativas(), 0);
    EXPECT_EQ(Scalar("SELECT ENVXML_DATA_ULT_DISPARO FROM FILIAIS WHERE CODEMPRESA = '01'"), "10/02/2026");
    EXPECT_EQ(Scalar("SELECT ENVXML_EMPROCESSAMENTO FROM FILIAIS WHERE CODEMPRESA = '01'"), "N");
    platform::SetToday(std::nullopt);
    // One query, for the single NFS_E page.
    EXPECT_EQ(servidor_->Queries().size(), 1u);
}

}  // namespace
