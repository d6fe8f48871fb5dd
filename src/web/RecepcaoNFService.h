#pragma once
// The client of the fiscal-note reception service: one page of a branch's documents per call.
#include "web/ModelRecepcaoNF.h"

#include <memory>
#include <string>

class TRecepcaoNFService {
public:
    // The service's address when RecepcaoNF.ini does not name another.
    static constexpr const char* kURLPadrao = "https://recepcaonf.quorvel.com.br/api";
    static constexpr const char* kRota = "/v1/nota";

    static TRecepcaoNFService& getInstancia();

    // RecepcaoNF.ini of the program folder, section SERVICO, key URL; else kURLPadrao.
    static std::string URLBase();
    // The query text: the non-blank items in the service's order, values percent-encoded,
    // dates "dd/mm/yyyy" sent as "yyyy-mm-dd"; then size=10 and sort=numNF. Throws for a
    // date that cannot be read.
    static std::string MontarQuery(const std::string& cnpj, const std::string& ambiente, int pagina,
                                   const std::string& serieFinal, const std::string& serieInicial,
                                   const std::string& numFinal, const std::string& numInicial,
                                   const std::string& dataFinal, const std::string& dataInicial,
                                   const std::string& tipo);

    // One page. Throws "Erro ao obter os dados da nota:\r..." when the answer is not JSON
    // (no answer at all: followed by " Motivo: " and the transport's reason) or is the
    // service's error answer; the REST layer's own exceptions pass through.
    std::unique_ptr<TJSONColNota> ConsultarNotas(const std::string& cnpj, const std::string& ambiente, int pagina,
                                                 const std::string& serieFinal, const std::string& serieInicial,
                                                 const std::string& numFinal, const std::string& numInicial,
                                                 const std::string& dataFinal, const std::string& dataInicial,
                                                 const std::string& tipo);

private:
    TRecepcaoNFService() = default;
};
