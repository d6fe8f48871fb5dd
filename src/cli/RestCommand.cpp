// rest: one request through the REST layer, as the program's own callers make them.
#include "cli/Cli.h"
#include "web/REST.h"

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

namespace cli {
namespace {

// Builds one request from the options and runs it. It prints the status code and body kind, then
// the body, and returns kFailed when the executor reports failure.
int Rest(Context& c) {
    const Options o(c.args, {"url", "route", "query", "json", "token-env"});
    if (!o.Has("url")) throw UsageError("falta --url");
    // Exactly one of --query or --json. Both or neither is a usage error.
    if (o.Has("query") == o.Has("json")) throw UsageError("informe --query ou --json");
    TRESTBuilder builder;
    builder.SetBaseURL(o.Value("url"));
    if (o.Has("route")) builder.SetRoute(o.Value("route"));
    if (o.Has("token-env")) {
        // Reads the variable named by --token-env. An unset variable still sets a token, as an
        // empty string.
        const char* token = std::getenv(o.Value("token-env").c_str());
        builder.SetToken(token ? token : "");
    }
    if (o.Has("query")) {
        builder.SetMethod(1).SetQuery(o.Value("query"));
    } else {
        // The file is read whole, in binary, so its bytes reach the request unchanged.
        std::ifstream in(o.Value("json"), std::ios::binary);
        if (!in) {
            c.err << "Não foi possível ler o arquivo " << o.Value("json") << ".\n";
            return kFailed;
        }
        std::ostringstream body;
        body << in.rdbuf();
        builder.SetMethod(2).SetJSONBody(body.str());
    }
    auto executor = builder.Build();
    executor->Execute();
    const std::string body = executor->Body();
    // The body kind is printed as its integer value.
    c.out << executor->StatusCode() << '\t' << static_cast<int>(executor->BodyKind()) << '\n' << body;
    // A newline is added only when the body lacks one, so the output always ends a line.
    if (!body.empty() && body.back() != '\n') c.out << '\n';
    // The body is printed before the failure test, so a failed request still shows its response.
    return executor->Failed() ? kFailed : kOk;
}

}  // namespace

void RegisterRestCommand(std::vector<Command>& into) {
    into.push_back({{"rest"},
                    "rest --url URL [--route R] (--query TEXT | --json FILE) [--token-env NAME]",
                    "uma requisição pela camada REST (--query: consulta; --json: envio do arquivo JSON; o token "
                    "vem da variável de ambiente indicada); imprime STATUS<TAB>TIPO e o corpo da resposta",
                    Rest});
}

}  // namespace cli
