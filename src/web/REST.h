#pragma once
// The REST layer's two small classes: a builder collecting the parts of one request and the
// executor that validates it, runs it once through the REST library and answers its results.
#include "web/ModelREST.h"

#include <memory>
#include <string>

class TRESTExecutor;

// Owns the wide strings of a request record.
class RESTRequest {
public:
    RESTRequest();
    RESTRequest(const RESTRequest& other);
    RESTRequest& operator=(const RESTRequest& other);
    ~RESTRequest();
    const TRESTRequestDTO& Record() const { return record_; }
    TRESTRequestDTO& Record() { return record_; }
    // Replaces one of the record's texts.
    void Set(char16_t* TRESTRequestDTO::*field, const std::string& utf8);

private:
    TRESTRequestDTO record_{};
};

class TRESTBuilder {
public:
    TRESTBuilder();  // route "/", client "curl", everything else empty / 0
    // Text arguments are trimmed of leading and trailing blanks and control characters.
    TRESTBuilder& SetMethod(std::uint8_t code);
    TRESTBuilder& SetBaseURL(const std::string& text);
    TRESTBuilder& SetRoute(const std::string& text);
    TRESTBuilder& SetQuery(const std::string& text);
    TRESTBuilder& SetToken(const std::string& text);
    TRESTBuilder& SetJSONBody(const std::string& text);
    TRESTBuilder& ClearBody();
    // A new executor from a copy of the current request; throws the executor's validation
    // messages. The builder can build again.
    std::unique_ptr<TRESTExecutor> Build() const;

private:
    RESTRequest request_;
};

class TRESTExecutor {
public:
    // Throws std::runtime_error with "URL base da requisição não foi informada.", "Rota da
    // requisição não foi informado." or "Tipo da requisição não foi informado.", in that order.
    explicit TRESTExecutor(const RESTRequest& request);
    ~TRESTExecutor();
    TRESTExecutor(const TRESTExecutor&) = delete;
    TRESTExecutor& operator=(const TRESTExecutor&) = delete;

    // Runs the request through the library (its load failure leaves as an exception).
    void Execute();
    std::int32_t StatusCode() const;
    std::string Body() const;
    std::uint8_t BodyKind() const;
    // Status below 200 or above 399.
    bool Failed() const;

    // For tests: the results as a given response record would give them (takes its body).
    void TakeResponse(const TRESTResponseDTO& response);

private:
    RESTRequest request_;
    TRESTResponseDTO response_{0, 0, nullptr};
    bool executed_ = false;
};
