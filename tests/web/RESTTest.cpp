/*
 * Tests the REST client: the packed request and response records shared with the library, the
 * UTF-16 strings that cross to it, validation in TRESTBuilder, and the executor's results. Build
 * validates the settings and returns an executor, whose StatusCode, Failed, Body and BodyKind
 * throw until Execute or TakeResponse supplies a response. RESTServerTest puts the library into a
 * temporary program folder and starts testsupport::HttpServer, so the exchanges are real requests
 * whose arrival is checked through Requests().
 */
#include "platform/ProgramFolder.h"
#include "platform/WideString.h"
#include "tests/support/HttpServer.h"
#include "tests/support/SmtpServer.h"
#include "tests/web/RestFixture.h"
#include "web/REST.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>

using testsupport::HttpServer;

namespace {

TEST(RESTRecords, PackedInTheLibraryFieldOrder) {
    // There is no padding in these records. The request is two one-byte fields followed by six
    // eight-byte fields, so 2 + 6 × 8 = 50. The response is a four-byte status, a one-byte kind
    // and an eight-byte body, so 4 + 1 + 8 = 13.
    static_assert(sizeof(TRESTRequestDTO) == 50);
    static_assert(sizeof(TRESTResponseDTO) == 13);
    EXPECT_EQ(offsetof(TRESTRequestDTO, metodo), 0u);
    EXPECT_EQ(offsetof(TRESTRequestDTO, tipoCorpo), 1u);
    EXPECT_EQ(offsetof(TRESTRequestDTO, urlBase), 2u);
    EXPECT_EQ(offsetof(TRESTRequestDTO, rota), 10u);
    EXPECT_EQ(offsetof(TRESTRequestDTO, query), 18u);
    EXPECT_EQ(offsetof(TRESTRequestDTO, token), 26u);
    EXPECT_EQ(offsetof(TRESTRequestDTO, cliente), 34u);
    EXPECT_EQ(offsetof(TRESTRequestDTO, corpo), 42u);
    EXPECT_EQ(offsetof(TRESTResponseDTO, status), 0u);
    EXPECT_EQ(offsetof(TRESTResponseDTO, tipoCorpo), 4u);
    EXPECT_EQ(offsetof(TRESTResponseDTO, corpo), 5u);
}

TEST(WideString, LengthPrefixedUtf16RoundTrip) {
    // The byte count leaves out the terminating zero unit, which w[8] checks.
    char16_t* w = platform::NewWideString("Ação €𝄞");
    // 7 code points, the last one a surrogate pair: 8 units, 16 bytes, then a 0 unit.
    EXPECT_EQ(platform::WideStringBytes(w), 16u);
    EXPECT_EQ(w[0], u'A');
    EXPECT_EQ(w[1], u'ç');
    EXPECT_EQ(w[8], 0);
    EXPECT_EQ(platform::WideStringToUtf8(w), "Ação €𝄞");
    // The copy has its own storage and is still readable after the original is freed.
    char16_t* copy = platform::CopyWideString(w);
    platform::FreeWideString(w);
    EXPECT_EQ(platform::WideStringToUtf8(copy), "Ação €𝄞");
    platform::FreeWideString(copy);
    // A null string converts to "", not an error.
    EXPECT_EQ(platform::WideStringToUtf8(nullptr), "");
    // Malformed input never stops the conversion and comes back byte for byte: a document
    // that is not valid UTF-8 is never silently repaired on its way across.
    for (const std::string& bytes : {std::string("a\xff" "b"), std::string("\xC3(\xE2\x82\xF0\x9F\x98"),
                                    std::string("<x>\xE9\x00\xED\xA0\x80</x>", 12), std::string("\x80\xBF\xC0\xAF")}) {
        // The explicit length of 12 on the third input keeps its embedded zero byte, where a plain
        // C string would end.
        char16_t* bad = platform::NewWideString(bytes);
        EXPECT_EQ(platform::WideStringToUtf8(bad), bytes);
        platform::FreeWideString(bad);
    }
    // A lone surrogate that stands for no byte still becomes U+FFFD.
    char16_t* lone = platform::NewWideString("ab");
    lone[0] = 0xDC10;  // below U+DC80: no byte
    lone[1] = 0xD800;  // a high half with nothing after it
    // The expected output is two replacement characters in UTF-8, one for each lone surrogate.
    EXPECT_EQ(platform::WideStringToUtf8(lone), "\xEF\xBF\xBD\xEF\xBF\xBD");
    platform::FreeWideString(lone);
}

// Build checks the base URL first, so a case with everything wrong reports the URL. Blank or
// whitespace-only values, including CR and LF, count as missing, and method 0 counts as no method.
TEST(RESTExecutor, ValidationInOrderAndResultsOnlyAfterExecute) {
    struct Case {
        std::string url, route;
        std::uint8_t method;
        const char* message;
    } cases[] = {
        {"", "", 0, "URL base da requisição não foi informada."},
        {"  \t", "/x", 2, "URL base da requisição não foi informada."},
        {"http://h", " \r\n ", 0, "Rota da requisição não foi informado."},
        {"http://h", "/x", 0, "Tipo da requisição não foi informado."},
    };
    for (const auto& c : cases) {
        TRESTBuilder b;
        b.SetBaseURL(c.url).SetRoute(c.route).SetMethod(c.method);
        try {
            b.Build();
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    auto e = TRESTBuilder().SetBaseURL("http://h").SetMethod(1).Build();
    // The lambda returns "(nada)" when nothing throws, so a missing exception shows up as a
    // message that does not match.
    const auto message = [](auto f) {
        try {
            f();
        } catch (const std::runtime_error& x) {
            return std::string(x.what());
        }
        return std::string("(nada)");
    };
    EXPECT_EQ(message([&] { e->StatusCode(); }),
              "Erro ao requisitar código da resposta REST: a requisição não foi executada.");
    EXPECT_EQ(message([&] { e->Failed(); }),
              "Erro ao requisitar código da resposta REST: a requisição não foi executada.");
    EXPECT_EQ(message([&] { e->Body(); }),
              "Erro ao requisitar corpo da resposta REST: a requisição não foi executada.");
    EXPECT_EQ(message([&] { e->BodyKind(); }),
              "Erro ao requisitar tipo do corpo da resposta REST: a requisição não foi executada.");
}

TEST(RESTExecutor, FailedBoundaries) {
    for (const auto& [status, failed] : std::vector<std::pair<int, bool>>{
             {0, true}, {199, true}, {200, false}, {302, false}, {399, false}, {400, true}, {500, true}}) {
        auto e = TRESTBuilder().SetBaseURL("http://h").SetMethod(1).Build();
        // TakeResponse supplies a response without going over the network. Failed is false only
        // for statuses 200 to 399 inclusive, and a null body reads as "".
        e->TakeResponse({status, 0, nullptr});
        EXPECT_EQ(e->Failed(), failed) << status;
        EXPECT_EQ(e->Body(), "");
    }
}

class RESTServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own folder, with the library already inside it before the server
        // starts.
        platform::SetProgramFolder(folder_.Path());
        testsupport::PutRestLibrary(folder_.Path());
        server_ = HttpServer::Start();
    }
    testsupport::TempFolder folder_;
    std::unique_ptr<HttpServer> server_;
};

TEST_F(RESTServerTest, GetWithQuery) {
    server_->Script({200, "text/plain", "olá", 0});
    // The query is trimmed of surrounding spaces before it is sent.
    auto e = TRESTBuilder().SetMethod(1).SetBaseURL(server_->Url()).SetRoute("/consulta").SetQuery(" a=1&b=dois ").Build();
    e->Execute();
    EXPECT_EQ(e->StatusCode(), 200);
    EXPECT_EQ(e->BodyKind(), 0);
    EXPECT_EQ(e->Body(), "olá");
    const auto r = server_->Requests();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].method, "GET");
    EXPECT_EQ(r[0].path, "/consulta");
    EXPECT_EQ(r[0].query, "a=1&b=dois");
    // The user agent is always "curl", and no Authorization header is sent without a token.
    EXPECT_EQ(r[0].Header("User-Agent"), "curl");
    EXPECT_EQ(r[0].Header("Authorization"), "");
}

TEST_F(RESTServerTest, PostWithBodyTokenAndJsonAnswer) {
    server_->Script({201, "application/json; charset=utf-8", "{\"ok\":\"sim\"}", 0});
    auto e = TRESTBuilder()
                 .SetMethod(2)
                 .SetBaseURL(server_->Url() + "/api")
                 .SetRoute("/rotina")
                 .SetToken(" segredo ")
                 .SetJSONBody("{\"nome\":\"São Paulo\"}")
                 .Build();
    e->Execute();
    EXPECT_FALSE(e->Failed());
    EXPECT_EQ(e->BodyKind(), 2);
    EXPECT_EQ(e->Body(), "{\"ok\":\"sim\"}");
    const auto r = server_->Requests();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].method, "POST");
    EXPECT_EQ(r[0].path, "/api/rotina");
    EXPECT_EQ(r[0].query, "");
    EXPECT_EQ(r[0].body, "{\"nome\":\"São Paulo\"}");
    // The token is trimmed and sent with "Bearer " in front.
    EXPECT_EQ(r[0].Header("Authorization"), "Bearer segredo");
    EXPECT_EQ(r[0].Header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(r[0].Header("User-Agent"), "curl");
}

TEST_F(RESTServerTest, StatusesEmptyBodyAndNoRedirect) {
    struct Case {
        int status;
        std::string body;
        bool failed;
    } cases[] = {{399, "x", false}, {400, "recusado", true}, {204, "", false}, {302, "", false}};
    for (const auto& c : cases) {
        // An empty content type gives body kind 0, and a 302 is returned as it is rather than
        // followed.
        server_->Script({c.status, "", c.body, 0});
        auto e = TRESTBuilder().SetMethod(1).SetBaseURL(server_->Url()).Build();
        e->Execute();
        EXPECT_EQ(e->StatusCode(), c.status);
        EXPECT_EQ(e->Failed(), c.failed) << c.status;
        EXPECT_EQ(e->Body(), c.body);
        EXPECT_EQ(e->BodyKind(), 0);
    }
}

TEST_F(RESTServerTest, TransportFailureIsStatusZeroWithReason) {
    // A port with no listener makes the transport fail.
    auto e = TRESTBuilder().SetMethod(1).SetBaseURL("http://127.0.0.1:" + std::to_string(testsupport::SmtpServer::ClosedPort())).Build();
    e->Execute();
    EXPECT_EQ(e->StatusCode(), 0);
    EXPECT_TRUE(e->Failed());
    // When there is no HTTP status, the body carries the reason for the failure.
    EXPECT_EQ(e->Body(), "Não foi possível conectar ao servidor.");
}

TEST_F(RESTServerTest, TwoBuildsGiveIndependentExecutors) {
    TRESTBuilder b;
    b.SetMethod(1).SetBaseURL(server_->Url()).SetRoute("/um");
    auto first = b.Build();
    // Changing the builder after Build does not affect the executor already built, which still
    // holds "/um". Only the second executor runs, so the server sees "/dois" once.
    b.SetRoute("/dois");
    auto second = b.Build();
    server_->Script({200, "", "a", 0});
    second->Execute();
    first.reset();  // freeing one leaves the other intact
    EXPECT_EQ(second->Body(), "a");
    auto third = b.Build();
    // A newly built executor has no results until it runs, even though an earlier one from the
    // same builder did.
    EXPECT_THROW(third->StatusCode(), std::runtime_error);
    const auto r = server_->Requests();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].path, "/dois");
}

}  // namespace
