// The REST library: a shared object the program loads at first use and hands request records
// to. HTTP through libcurl; a transport failure answers status 0 with its reason as the body.
#include "platform/CurlGlobal.h"
#include "platform/WideString.h"
#include "web/ModelREST.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace {

using platform::NewWideString;
using platform::WideStringToUtf8;

// The body as it arrives, refused (the transfer stops) past kRESTMaxBodyBytes.
struct Received {
    std::string body;
    bool tooLarge = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* into) {
    auto& r = *static_cast<Received*>(into);
    const std::size_t n = size * count;
    if (n > kRESTMaxBodyBytes - r.body.size()) {
        r.tooLarge = true;
        return 0;  // anything else than n stops the transfer
    }
    // Room for the largest body at once: only the pages written to take memory, and growing
    // never holds an old and a new copy together (or reserves twice the limit).
    if (r.body.capacity() < kRESTMaxBodyBytes) r.body.reserve(kRESTMaxBodyBytes);
    r.body.append(data, n);
    return n;
}

std::string TooLarge() {
    return "A resposta do servidor passa do limite de " + std::to_string(kRESTMaxBodyBytes / (1024 * 1024)) + " MiB.";
}

std::string Reason(CURLcode code) {
    switch (code) {
    case CURLE_FILESIZE_EXCEEDED:
        return TooLarge();
    case CURLE_PARTIAL_FILE:
        return "A conexão foi encerrada antes do fim da resposta.";
    case CURLE_RECV_ERROR:
        return "A conexão com o servidor foi interrompida.";
    case CURLE_GOT_NOTHING:
        return "O servidor encerrou a conexão sem responder.";
    case CURLE_SEND_ERROR:
        return "Falha ao enviar a requisição ao servidor.";
    case CURLE_PEER_FAILED_VERIFICATION:
        return "Falha na conexão segura com o servidor: o certificado do servidor não foi aceito.";
    case CURLE_COULDNT_CONNECT:
        return "Não foi possível conectar ao servidor.";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "Não foi possível encontrar o endereço do servidor.";
    case CURLE_OPERATION_TIMEDOUT:
        return "Tempo de espera da requisição esgotado.";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return std::string("Falha na conexão segura com o servidor: ") + curl_easy_strerror(code);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return "Endereço da requisição inválido.";
    default:
        return std::string("Falha na requisição: ") + curl_easy_strerror(code);
    }
}

void Answer(TRESTResponseDTO* response, std::int32_t status, std::uint8_t kind, const std::string& body) {
    response->status = status;
    response->tipoCorpo = kind;
    response->corpo = NewWideString(body);
}

bool IsJson(const char* contentType) {
    if (!contentType) return false;
    std::string type(contentType);
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    type = type.substr(0, type.find(';'));
    return type.find("json") != std::string::npos;
}

void Perform(TRESTResponseDTO* response, const TRESTRequestDTO& request) {
    platform::InitCurlOnce();
    if (request.metodo != 1 && request.metodo != 2) {
        Answer(response, 0, 0, "Tipo da requisição não suportado.");
        return;
    }
    std::string url = WideStringToUtf8(request.urlBase) + WideStringToUtf8(request.rota);
    const std::string query = WideStringToUtf8(request.query);
    if (request.metodo == 1 && !query.empty()) url += "?" + query;
    const std::string body = WideStringToUtf8(request.corpo);
    const std::string token = WideStringToUtf8(request.token);
    const std::string client = WideStringToUtf8(request.cliente);

    // One handle per thread, reset for each request: its live connections serve the next
    // request to the same server (a paged download asks hundreds in a row).
    struct Handle {
        CURL* curl = nullptr;
        ~Handle() {
            if (curl) curl_easy_cleanup(curl);
        }
    };
    thread_local Handle cached;
    if (cached.curl) curl_easy_reset(cached.curl);
    else cached.curl = curl_easy_init();
    CURL* curl = cached.curl;
    if (!curl) {
        Answer(response, 0, 0, "Falha ao iniciar a requisição.");
        return;
    }
    curl_slist* headers = nullptr;
    if (!token.empty()) headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
    Received received;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // An announced length above the limit is refused before any of the body is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kRESTMaxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 15000L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, client.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    if (request.metodo == 2) {
        headers = curl_slist_append(headers, "Content-Type: application/json; charset=utf-8");
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        Answer(response, 0, 0, received.tooLarge ? TooLarge() : Reason(code));
    } else {
        long status = 0;
        char* contentType = nullptr;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType);
        Answer(response, static_cast<std::int32_t>(status), IsJson(contentType) ? 2 : 0, received.body);
    }
    // The handle keeps the pointer until the next reset: no dangling list.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void Request(TRESTResponseDTO* response, TRESTRequestDTO request) {
    if (!response) return;
    try {
        Perform(response, request);
    } catch (...) {
        // Nothing may cross the C boundary.
        response->status = 0;
        response->tipoCorpo = 0;
        response->corpo = nullptr;
    }
}

// The SHA-256 of the text's UTF-8 bytes, as 64 lower-case hexadecimal digits.
__attribute__((visibility("default"))) char16_t* GeraSHA256(const char16_t* text) {
    try {
        const std::string bytes = WideStringToUtf8(text);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return nullptr;
        std::string hex;
        char pair[3];
        for (unsigned i = 0; i < length; ++i) {
            std::snprintf(pair, sizeof pair, "%02x", digest[i]);
            hex += pair;
        }
        return NewWideString(hex);
    } catch (...) {
        return nullptr;
    }
}
}
