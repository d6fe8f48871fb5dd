#pragma once
// The two records that cross the REST library boundary. Packed, in the library's field order;
// every text is a wide string of platform/WideString.h (a pointer, 8 bytes here).
#include <cstddef>
#include <cstdint>

extern "C" {

#pragma pack(push, 1)
struct TRESTRequestDTO {
    std::uint8_t metodo;     // 0 not set, 1 query (GET), 2 JSON submission (POST)
    std::uint8_t tipoCorpo;  // 0 no body, 2 JSON text
    char16_t* urlBase;
    char16_t* rota;
    char16_t* query;  // name=value&name=value, without "?"
    char16_t* token;
    char16_t* cliente;  // client identification (User-Agent)
    char16_t* corpo;
};

struct TRESTResponseDTO {
    std::int32_t status;     // HTTP status; 0 when the transport failed
    std::uint8_t tipoCorpo;  // 2 JSON text, otherwise not JSON
    char16_t* corpo;         // allocated by the library, freed by the program
};
#pragma pack(pop)

// The library's entry points.
using RESTRequestFn = void (*)(TRESTResponseDTO* response, TRESTRequestDTO request);
using GeraSHA256Fn = char16_t* (*)(const char16_t* text);
}

inline constexpr const char* kRESTLibraryName = "QuorvelREST.so";

// The largest answer body the library reads; a longer one is cut off there and refused. A page
// of the reception service (ten notes, each XML within the tax authority's 500 KB message
// limit, with its cancellation) stays below 6 MB as JSON; this leaves room for more than twice
// that and bounds the memory of a hostile or broken answer.
inline constexpr std::size_t kRESTMaxBodyBytes = 16u * 1024u * 1024u;
