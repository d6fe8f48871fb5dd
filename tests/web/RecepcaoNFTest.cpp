/*
 * Tests how the note-reception service's answers are read and how the service is called.
 * TJSONParser reads members, elements and items of one JSON text and gives "" or 0 instead of
 * throwing. TJSONColNota builds a page of notes from it, and TJSONConsultaNotaErro builds an error
 * answer. TRecepcaoNFService::MontarQuery builds the encoded query, and ConsultarNotas sends it to
 * the base URL named in the program folder's ini file, throwing runtime_error whose text starts
 * with a fixed heading followed by a carriage return. RecepcaoNFServerTest writes that ini
 * pointing at the test server's "/api" before each test.
 */
#include "platform/ProgramFolder.h"
#include "tests/support/HttpServer.h"
#include "tests/support/SmtpServer.h"
#include "tests/web/RestFixture.h"
#include "util/TFuncoes.h"
#include "web/JSOND7.h"
#include "web/RecepcaoNFService.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using testsupport::HttpServer;

namespace {

TEST(JSONParser, MalformedOrMissingGivesEmptyAndZero) {
    // Every reading of these gives "" or 0, and none throws.
    for (const char* text : {"", "   ", "{", "{\"a\":", "[1,2", "nulo", "{\"a\":1}}", "\"só texto\"", "42", "null",
                             "{\"a\":\"\\ud800\"}", "{\"a\":1\xff}"}) {
        SCOPED_TRACE(text);
        const TJSONParser p(text);
        EXPECT_EQ(p.Valor("a"), "");
        EXPECT_EQ(p.Membro("b"), "");
        EXPECT_EQ(p.Filho(0), "");
        EXPECT_EQ(p.Filho(-1), "");
        // Item's result is dereferenced without a check, so even an index past the end of bad
        // input must return an object.
        EXPECT_EQ(p.Item(3)->Texto(), "");
        const TJSONColNota pagina(text);
        EXPECT_TRUE(pagina.Notas().empty());
        EXPECT_EQ(pagina.totalElements, 0);
        EXPECT_EQ(pagina.totalPages, 0);
    }
    // Members of the wrong type read as text or zero, never as an error.
    const TJSONColNota estranha(R"({"content":{"x":1},"totalPages":"abc","totalElements":-4})");
    EXPECT_TRUE(estranha.Notas().empty());
    EXPECT_EQ(estranha.totalPages, 0);
    EXPECT_EQ(estranha.totalElements, 0);
    // Counts beyond the range of the page's counters read as 0 rather than being cut down to fit.
    const TJSONColNota grande(R"({"content":[],"totalPages":1e30,"totalElements":99999999999})");
    EXPECT_EQ(grande.totalPages, 0);
    EXPECT_EQ(grande.totalElements, 0);
}

TEST(JSONParser, ReadsMembersElementsAndItems) {
    const TJSONParser p(R"({"s":"ação","n":12,"b":true,"z":null,"o":{"k":[1,"x"]},"l":[{"m":"1"},{"m":"2"}]})");
    // Valor gives the unquoted text, numbers and Booleans as their text, and null as "". Membro
    // gives the member's raw JSON, quotes included.
    EXPECT_EQ(p.Valor("s"), "ação");
    EXPECT_EQ(p.Valor("n"), "12");
    EXPECT_EQ(p.Valor("b"), "true");
    EXPECT_EQ(p.Valor("z"), "");
    EXPECT_EQ(p.Membro("s"), "\"ação\"");
    EXPECT_EQ(p.Membro("z"), "null");
    EXPECT_EQ(p.Membro("o"), R"({"k":[1,"x"]})");
    EXPECT_EQ(p.Quantidade(), 6);
    const auto lista = TJSONParser(p.Membro("l"));
    EXPECT_EQ(lista.Quantidade(), 2);
    EXPECT_EQ(lista.Filho(1), R"({"m":"2"})");
    // Filho gives the raw text of an element, while Item parses it. Item(2) on a two-element list
    // gives an empty reader.
    EXPECT_EQ(lista.Item(1)->Valor("m"), "2");
    EXPECT_EQ(lista.Item(2)->Valor("m"), "");
}

// A page whose one note holds `numNF` as given (JSON text).
std::string PaginaCom(const std::string& numNF, const std::string& xml = "\"<x/>\"") {
    // numNF is inserted as raw JSON, so callers pass quoted text or nested lists.
    return R"({"content":[{"numNF":)" + numNF + R"(,"xml":)" + xml + R"(}],"totalPages":1,"totalElements":1})";
}

TEST(JSONParser, DeepAnswersAreNotReadAndOtherKindsReadAsEmpty) {
    const auto aninhado = [](int niveis) { return std::string(static_cast<std::size_t>(niveis), '[') + "1" +
                                                  std::string(static_cast<std::size_t>(niveis), ']'); };
    // The page, its list and the note are three levels: 29 more is the deepest answer read.
    EXPECT_EQ(TJSONColNota(PaginaCom(aninhado(29))).Notas().size(), 1u);
    for (const int niveis : {30, 50'000}) {
        SCOPED_TRACE(niveis);
        const std::string texto = PaginaCom(aninhado(niveis));
        EXPECT_FALSE(TJSONParser(texto).Valido());
        EXPECT_TRUE(TJSONColNota(texto).Notas().empty());
        const TJSONConsultaNotaErro erro(R"({"mensagem":)" + aninhado(niveis) + "}");
        EXPECT_EQ(erro.mensagem, "");
    }
    // Brackets inside a text are no nesting.
    const std::string colchetes(50'000, '[');
    // All 50,000 brackets inside the text come back as numNF, unchanged.
    EXPECT_EQ(TJSONColNota(PaginaCom("\"" + colchetes + "\"")).Notas().at(0)->numNF, colchetes);
    // A list or an object where a text belongs reads as empty; numbers and Booleans as their text.
    const TJSONColNota tipos(R"({"content":[{"numNF":{"a":[1,{"b":2}]},"serie":[1],"chave":12,"cancelada":true,)"
                             R"("xml":null}],"totalPages":[2],"totalElements":{"n":1}})");
    ASSERT_EQ(tipos.Notas().size(), 1u);
    const auto& n = *tipos.Notas()[0];
    // Lists and objects where text belongs read as "", even when they are nested, while 12 and
    // true read as "12" and "true".
    EXPECT_EQ(n.numNF, "");
    EXPECT_EQ(n.serie, "");
    EXPECT_EQ(n.chave, "12");
    EXPECT_EQ(n.cancelada, "true");
    EXPECT_EQ(n.xml, "");
    EXPECT_EQ(tipos.totalPages, 0);
    EXPECT_EQ(tipos.totalElements, 0);
}

TEST(JSONParser, BytesThatAreNotUtf8ComeBackAsReceived) {
    const std::string xml = "<nfe>P\xE3o \xFF\xC3( \xED\xA0\x80 ação</nfe>";
    const TJSONColNota pagina(PaginaCom("\"7\"", "\"" + xml + "\""));
    ASSERT_EQ(pagina.Notas().size(), 1u);
    // The bytes inside the text come back exactly as they were sent, and reading them does not
    // disturb the other members.
    EXPECT_EQ(pagina.Notas()[0]->xml, xml);
    EXPECT_EQ(pagina.Notas()[0]->numNF, "7");
    EXPECT_EQ(pagina.totalElements, 1);
    EXPECT_EQ(TJSONParser(R"({"a":")" + xml + R"("})").Membro("a"), "\"" + xml + "\"");
    // Outside a text, or beside the code points that stand for them while parsing, such bytes
    // leave nothing to read.
    for (const std::string& texto : {std::string("{\"a\":1\xFF}"), R"({"a":"\uDBFF\uDF41)" + xml + "\"}",
                                    std::string("{\"a\":\"\xF4\x8F\xBD\x81\xFF\"}")}) {
        // Each of these texts is invalid as a whole, so there is no member to read.
        EXPECT_FALSE(TJSONParser(texto).Valido()) << texto;
        EXPECT_EQ(TJSONParser(texto).Valor("a"), "");
    }
}

TEST(TFuncoesRemoveAcentos, ReplacesAndDropsAsListed) {
    // The ends are trimmed and accented letters are replaced by plain ones, with € becoming C.
    EXPECT_EQ(TFuncoes::RemoveAcentos("  Ação É ÿŸ € Ñ  "), "Acao E yY C N");
    // Tracing the second case: "&" and ";" are dropped, so "a&amp;b;" gives "aampb". Then ½, º, ª,
    // ~, ` and ^ are dropped while the five spaces around them stay.
    EXPECT_EQ(TFuncoes::RemoveAcentos("a&amp;b; ½ º ª ~`^ x"), "aampb     x");
    EXPECT_EQ(TFuncoes::RemoveAcentos("àáâãäåèéêëìíîïòóôõöùúûüçýÿñÀÁÂÃÄÅÈÉÊËÌÍÎÏÒÓÔÕÖÙÚÛÜÇÝŸÑ€"),
              "aaaaaaeeeeiiiiooooouuuucyynAAAAAAEEEEIIIIOOOOOUUUUCYYNC");
    // Characters outside the replacement list are kept.
    EXPECT_EQ(TFuncoes::RemoveAcentos("日本"), "日本");
}

TEST(RecepcaoNFQuery, ItemsInOrderEncodedAndDatesOnlyWhenGiven) {
    // The arguments run cnpj, environment, page, final series, initial series, final number,
    // initial number, final date, initial date, type; the query lists them in a different order.
    // Dates go from day/month/year to year-month-day, and size=10 and sort=numNF are always added.
    EXPECT_EQ(TRecepcaoNFService::MontarQuery("12345678000195", "PRODUCAO", 3, "99", "01", "99999999", "00000001",
                                              "31/01/2026", "01/01/2026", "NF_E"),
              "cnpj=12345678000195&tipoAmbiente=PRODUCAO&tipoNFe=NF_E&dataEmissaoInicial=2026-01-01&"
              "dataEmissaoFinal=2026-01-31&numNfInicial=00000001&numNfFinal=99999999&serieInicial=01&"
              "serieFinal=99&page=3&size=10&sort=numNF");
    // Values are trimmed, and blank ones leave their item out.
    EXPECT_EQ(TRecepcaoNFService::MontarQuery(" 1 ", "HOMOLOGACAO", 0, "", " ", "", "", "", "", "NFC_E"),
              "cnpj=1&tipoAmbiente=HOMOLOGACAO&tipoNFe=NFC_E&page=0&size=10&sort=numNF");
    // A value can never add an item of its own.
    EXPECT_EQ(TRecepcaoNFService::MontarQuery("1&size=1000", "a=b", 0, "", "", "", "", "", "", "x y/ç"),
              "cnpj=1%26size%3D1000&tipoAmbiente=a%3Db&tipoNFe=x%20y%2F%C3%A7&page=0&size=10&sort=numNF");
    // A day that does not exist in its month throws instead of being sent.
    EXPECT_THROW(TRecepcaoNFService::MontarQuery("1", "P", 0, "", "", "", "", "31/02/2026", "01/02/2026", "NF_E"),
                 std::runtime_error);
}

class RecepcaoNFServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolder(folder_.Path());
        testsupport::PutRestLibrary(folder_.Path());
        server_ = HttpServer::Start();
        ApontarPara(server_->Url() + "/api");
    }
    void ApontarPara(const std::string& url) {
        // The ini uses CRLF line endings and names the URL under [SERVICO].
        std::ofstream(folder_.Path() / "recepcaonf.ini") << "[SERVICO]\r\nURL=" << url << "\r\n";
    }
    std::unique_ptr<TJSONColNota> Consultar(const std::string& de = "", const std::string& ate = "") {
        // The final date is passed before the initial one, following the argument order of
        // MontarQuery.
        return TRecepcaoNFService::getInstancia().ConsultarNotas("12345678000195", "PRODUCAO", 0, "", "", "", "",
                                                                 ate, de, "NF_E");
    }
    std::string Erro() {
        try {
            Consultar();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(sem erro)";
    }
    testsupport::TempFolder folder_;
    std::unique_ptr<HttpServer> server_;
};

TEST_F(RecepcaoNFServerTest, PageReadAsReceived) {
    const std::string xml = "<nfe><xNome>Pão &amp; Cia</xNome><x>ção; 100%</x></nfe>";
    const nlohmann::json nota{{"id", 7},           {"cnpj", "12345678000195"}, {"tipoAmbiente", "PRODUCAO"},
                              {"tipoNFe", "NF_E"}, {"numNF", "123"},           {"serie", "1"},
                              {"chave", "3526"},   {"xml", xml},               {"xmlCancelamento", nullptr},
                              {"cancelada", false}};
    const nlohmann::json pagina{{"content", {nota}}, {"totalPages", 4}, {"totalElements", 31}};
    server_->Script({200, "application/json", pagina.dump(), 0});
    const auto col = Consultar("01/01/2026", "31/01/2026");
    ASSERT_EQ(col->Notas().size(), 1u);
    const auto& n = *col->Notas()[0];
    EXPECT_EQ(n.xml, xml);
    // The numeric id reads as "7", null as "" and false as "false", while the xml with "&" and "%"
    // arrives unchanged.
    EXPECT_EQ(n.id, "7");
    EXPECT_EQ(n.numNF, "123");
    EXPECT_EQ(n.xmlCancelamento, "");
    EXPECT_EQ(n.cancelada, "false");
    EXPECT_EQ(col->totalPages, 4);
    EXPECT_EQ(col->totalElements, 31);
    const auto r = server_->Requests();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].method, "GET");
    // The service path "/v1/nota" is appended after the base URL's "/api".
    EXPECT_EQ(r[0].path, "/api/v1/nota");
    EXPECT_EQ(r[0].query,
              "cnpj=12345678000195&tipoAmbiente=PRODUCAO&tipoNFe=NF_E&dataEmissaoInicial=2026-01-01&"
              "dataEmissaoFinal=2026-01-31&page=0&size=10&sort=numNF");
    EXPECT_EQ(r[0].body, "");
}

TEST_F(RecepcaoNFServerTest, EmptyContentIsAnEmptyPage) {
    server_->Script({200, "application/json", R"({"content":[],"totalPages":0,"totalElements":0})", 0});
    const auto col = Consultar();
    // An empty content list is a valid page, not an error.
    EXPECT_TRUE(col->Notas().empty());
    EXPECT_EQ(col->totalElements, 0);
    EXPECT_EQ(server_->Requests().at(0).query,
              "cnpj=12345678000195&tipoAmbiente=PRODUCAO&tipoNFe=NF_E&page=0&size=10&sort=numNF");
}

TEST_F(RecepcaoNFServerTest, ErrorAnswersRaise) {
    const std::string naoJson =
        "Erro ao obter os dados da nota:\rO corpo da resposta não foi retornado como esperado.";
    server_->Script({200, "text/html", "<html>manutenção</html>", 0});
    // A body that is not JSON gets the fixed message with no HTTP status.
    EXPECT_EQ(Erro(), naoJson);
    server_->Script({400, "application/json",
                     R"({"timestamp":"t","gravidade":"ERRO","mensagem":"CNPJ não autorizado","status":"400",)"
                     R"("detalhes":[{"mensagem":"a"}]})",
                     0});
    // A JSON error answer gives its mensagem followed by " (HTTP n)", here with status 400.
    EXPECT_EQ(Erro(), "Erro ao obter os dados da nota:\rCNPJ não autorizado (HTTP 400)");
    // JSON without the page's list is no page either.
    server_->Script({200, "application/json", R"({"mensagem":"Fila cheia"})", 0});
    EXPECT_EQ(Erro(), "Erro ao obter os dados da nota:\rFila cheia (HTTP 200)");
    server_->Script({200, "application/json", "{quebrado", 0});
    // Broken JSON gives the generic unexpected-answer text, still followed by the status.
    EXPECT_EQ(Erro(), "Erro ao obter os dados da nota:\rResposta inesperada do serviço. (HTTP 200)");
    // The service's words break no line.
    server_->Script({503, "application/json", R"({"mensagem":"Fora\r\nTOTAL\t9\u0000"})", 0});
    // Control characters are written as escapes: CR as \r, LF as \n, tab as \t and NUL as \x00.
    // This keeps the service's words on the line after the heading's carriage return.
    EXPECT_EQ(Erro(), "Erro ao obter os dados da nota:\rFora\\r\\nTOTAL\\t9\\x00 (HTTP 503)");
}

TEST_F(RecepcaoNFServerTest, DeepAnswersAreRefusedAsUnexpected) {
    const std::string fundo = std::string(50'000, '[') + std::string(50'000, ']');
    server_->Script({200, "application/json", PaginaCom(fundo), 0});
    // Too deep an answer gets the same text as broken JSON, both for a page and for an error
    // answer.
    EXPECT_EQ(Erro(), "Erro ao obter os dados da nota:\rResposta inesperada do serviço. (HTTP 200)");
    server_->Script({400, "application/json", R"({"mensagem":)" + fundo + "}", 0});
    EXPECT_EQ(Erro(), "Erro ao obter os dados da nota:\rResposta inesperada do serviço. (HTTP 400)");
}

TEST_F(RecepcaoNFServerTest, DocumentBytesArriveUnchanged) {
    const std::string xml = "<nfe><xNome>P\xE3o</xNome>\xFF\xFE ação</nfe>";
    server_->Script({200, "application/json", PaginaCom("\"1\"", "\"" + xml + "\""), 0});
    const auto col = Consultar();
    ASSERT_EQ(col->Notas().size(), 1u);
    EXPECT_EQ(col->Notas()[0]->xml, xml);
}

TEST_F(RecepcaoNFServerTest, AnswerAboveTheLimitIsRefusedWhileArriving) {
    const std::string limite = "Erro ao obter os dados da nota:\rO corpo da resposta não foi retornado como esperado. "
                               "Motivo: A resposta do servidor passa do limite de 16 MiB.";
    // The body is only spaces, so when it is read it is no page and gives the generic message.
    // That tells reading apart from refusal at the limit.
    const std::string mega(1024 * 1024, ' ');
    // Announced with its length (refused before the body), and without (cut off at the limit).
    for (const bool comTamanho : {true, false}) {
        SCOPED_TRACE(comTamanho);
        server_->Script({200, "application/json", mega, 0}, {17, -1, comTamanho});
        EXPECT_EQ(Erro(), limite);
    }
    // Just at the limit is read (and is no page).
    server_->Script({200, "application/json", mega, 0}, {16, -1, false});
    EXPECT_EQ(Erro(), "Erro ao obter os dados da nota:\rResposta inesperada do serviço. (HTTP 200)");
}

TEST_F(RecepcaoNFServerTest, NoAnswerSaysWhy) {
    const std::string naoJson =
        "Erro ao obter os dados da nota:\rO corpo da resposta não foi retornado como esperado. Motivo: ";
    ApontarPara("http://127.0.0.1:" + std::to_string(testsupport::SmtpServer::ClosedPort()));
    // A port with no listener gives the connection reason after "Motivo: ".
    EXPECT_EQ(Erro(), naoJson + "Não foi possível conectar ao servidor.");

    ApontarPara(server_->Url() + "/api");
    server_->Script({200, "application/json", PaginaCom("\"1\"", "\"" + std::string(100'000, 'x') + "\""), 0},
                    {1, 5000, true});
    // A connection that ends before the whole body arrives gives its own reason.
    EXPECT_EQ(Erro(), naoJson + "A conexão foi encerrada antes do fim da resposta.");

    std::string why;
    // The TLS server's certificate is not accepted by the client. If that server cannot start at
    // all, the test fails with the reason instead of skipping the check.
    if (auto tls = testsupport::SmtpServer::Start({testsupport::SmtpServer::Mode::ImplicitTls, {}, {}, true, {}}, &why)) {
        ApontarPara("https://127.0.0.1:" + std::to_string(tls->Port()));
        EXPECT_EQ(Erro(), naoJson + "Falha na conexão segura com o servidor: o certificado do servidor não foi aceito.");
    } else {
        ADD_FAILURE() << "sem servidor TLS: " << why;
    }

    // A server that never answers: the library's 15-second time-out.
    testsupport::SilentPort silencioso;
    ApontarPara("http://127.0.0.1:" + std::to_string(silencioso.Port()));
    EXPECT_EQ(Erro(), naoJson + "Tempo de espera da requisição esgotado.");
}

TEST(RecepcaoNFErro, ReadsTheErrorAnswer) {
    const TJSONConsultaNotaErro e(
        R"({"timestamp":"2026-01-01","gravidade":"G","tipo":"T","mensagem":"M","caminho":"/v1/nota","status":400,)"
        R"("detalhes":[{"mensagem":"um"},{"mensagem":"dois"}]})");
    EXPECT_EQ(e.mensagem, "M");
    // A numeric status reads as the text "400", and each entry of detalhes keeps its own mensagem.
    EXPECT_EQ(e.status, "400");
    EXPECT_EQ(e.caminho, "/v1/nota");
    ASSERT_EQ(e.detalhes.size(), 2u);
    EXPECT_EQ(e.detalhes[1]->mensagem, "dois");
}

TEST(RecepcaoNFURL, FixedUnlessTheIniNamesAnother) {
    testsupport::TempFolder folder;
    platform::SetProgramFolder(folder.Path());
    // With no ini in the folder, the base URL is the built-in default.
    EXPECT_EQ(TRecepcaoNFService::URLBase(), TRecepcaoNFService::kURLPadrao);
    // The ini's file name is upper case and its section and key are lower case, so all three match
    // regardless of case. The value is trimmed of spaces.
    std::ofstream(folder.Path() / "RECEPCAONF.INI") << "[servico]\r\nurl= http://outro:8080 \r\n";
    EXPECT_EQ(TRecepcaoNFService::URLBase(), "http://outro:8080");
}

}  // namespace
