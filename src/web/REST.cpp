/*
 * Wraps the REST library's request record. RESTRequest owns the record's six wide-string fields,
 * allocating, copying and freeing them together. TRESTBuilder fills a request through chained
 * setters, and Build hands a copy to a TRESTExecutor. The executor checks the base URL, route and
 * method, runs the request through TRESTBO and keeps the response, whose body it frees. Status,
 * body and kind can only be read after Execute.
 */
#include "web/REST.h"

#include "platform/WideString.h"
#include "web/RESTBO.h"

#include <stdexcept>

namespace {

using platform::FreeWideString;

std::string Trim(const std::string& s) {
    // Bytes up to space, and DEL, are stripped from both ends, so "\t/notas\r\n" becomes "/notas".
    const auto blankOrControl = [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7f'; };
    std::size_t b = 0, e = s.size();
    while (b < e && blankOrControl(s[b])) ++b;
    while (e > b && blankOrControl(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The constructor, copy and destructor all loop over this list. A text field added to the record
// must also be added here, or it will be neither allocated nor freed.
constexpr char16_t* TRESTRequestDTO::*kTexts[] = {&TRESTRequestDTO::urlBase, &TRESTRequestDTO::rota,
                                                   &TRESTRequestDTO::query,   &TRESTRequestDTO::token,
                                                   &TRESTRequestDTO::cliente, &TRESTRequestDTO::corpo};

}  // namespace

RESTRequest::RESTRequest() {
    // Every field starts as an empty wide string, never null.
    for (auto field : kTexts) record_.*field = platform::NewWideString("");
}

// The record is copied whole first, then each text pointer is replaced by its own copy, so two
// requests never share a string.
RESTRequest::RESTRequest(const RESTRequest& other) : record_(other.record_) {
    for (auto field : kTexts) record_.*field = platform::CopyWideString(other.record_.*field);
}

RESTRequest& RESTRequest::operator=(const RESTRequest& other) {
    if (this != &other) {
        // Copy-and-swap: the old strings end up in the copy and are freed by its destructor.
        RESTRequest copy(other);
        std::swap(record_, copy.record_);
    }
    return *this;
}

RESTRequest::~RESTRequest() {
    for (auto field : kTexts) FreeWideString(record_.*field);
}

void RESTRequest::Set(char16_t* TRESTRequestDTO::*field, const std::string& utf8) {
    // The old text is freed only after the new one has been allocated.
    char16_t* text = platform::NewWideString(utf8);
    FreeWideString(record_.*field);
    record_.*field = text;
}

TRESTBuilder::TRESTBuilder() {
    // These defaults mean only the base URL and the method must be set before Build.
    request_.Set(&TRESTRequestDTO::rota, "/");
    request_.Set(&TRESTRequestDTO::cliente, "curl");
}

TRESTBuilder& TRESTBuilder::SetMethod(std::uint8_t code) {
    request_.Record().metodo = code;
    return *this;
}
TRESTBuilder& TRESTBuilder::SetBaseURL(const std::string& text) {
    request_.Set(&TRESTRequestDTO::urlBase, Trim(text));
    return *this;
}
TRESTBuilder& TRESTBuilder::SetRoute(const std::string& text) {
    request_.Set(&TRESTRequestDTO::rota, Trim(text));
    return *this;
}
TRESTBuilder& TRESTBuilder::SetQuery(const std::string& text) {
    request_.Set(&TRESTRequestDTO::query, Trim(text));
    return *this;
}
TRESTBuilder& TRESTBuilder::SetToken(const std::string& text) {
    request_.Set(&TRESTRequestDTO::token, Trim(text));
    return *this;
}
TRESTBuilder& TRESTBuilder::SetJSONBody(const std::string& text) {
    request_.Record().tipoCorpo = 2;
    request_.Set(&TRESTRequestDTO::corpo, Trim(text));
    return *this;
}
TRESTBuilder& TRESTBuilder::ClearBody() {
    request_.Record().tipoCorpo = 0;
    request_.Set(&TRESTRequestDTO::corpo, "");
    return *this;
}

// Build copies the request, so the builder can be changed and built again. It throws whatever the
// executor's checks throw.
std::unique_ptr<TRESTExecutor> TRESTBuilder::Build() const { return std::make_unique<TRESTExecutor>(request_); }

TRESTExecutor::TRESTExecutor(const RESTRequest& request) {
    const auto& r = request.Record();
    // The checks compare byte lengths. Because setters trim, a blank base URL or route counts as
    // missing.
    if (platform::WideStringBytes(r.urlBase) == 0)
        throw std::runtime_error("URL base da requisição não foi informada.");
    if (platform::WideStringBytes(r.rota) == 0) throw std::runtime_error("Rota da requisição não foi informado.");
    if (r.metodo == 0) throw std::runtime_error("Tipo da requisição não foi informado.");
    request_ = request;
}

TRESTExecutor::~TRESTExecutor() { FreeWideString(response_.corpo); }

void TRESTExecutor::Execute() {
    // Starts as status 0 with no body, the same as a transport failure.
    TRESTResponseDTO response{0, 0, nullptr};
    TRESTBO::Instance().Execute(request_.Record(), response);
    TakeResponse(response);
}

void TRESTExecutor::TakeResponse(const TRESTResponseDTO& response) {
    // Running Execute a second time frees the previous body before keeping the new one.
    FreeWideString(response_.corpo);
    response_ = response;
    executed_ = true;
}

std::int32_t TRESTExecutor::StatusCode() const {
    if (!executed_)
        throw std::runtime_error("Erro ao requisitar código da resposta REST: a requisição não foi executada.");
    return response_.status;
}

std::string TRESTExecutor::Body() const {
    if (!executed_)
        throw std::runtime_error("Erro ao requisitar corpo da resposta REST: a requisição não foi executada.");
    return platform::WideStringToUtf8(response_.corpo);
}

std::uint8_t TRESTExecutor::BodyKind() const {
    if (!executed_)
        throw std::runtime_error(
            "Erro ao requisitar tipo do corpo da resposta REST: a requisição não foi executada.");
    return response_.tipoCorpo;
}

bool TRESTExecutor::Failed() const {
    const std::int32_t status = StatusCode();
    // Statuses 200 to 399 count as success, so 302 passes while 404 and a transport failure's 0 do
    // not. Like StatusCode, this throws if Execute was never called.
    return status < 200 || status > 399;
}
