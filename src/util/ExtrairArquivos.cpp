#include "util/ExtrairArquivos.h"

#include "log/LogArquivo.h"
#include "platform/ProgramFolder.h"
#include "util/TFuncoes.h"

#include <stdexcept>

TArquivoExtraido ExtrairBibliotecaREST() {
    // Only the REST library: the suite's Windows libraries are not carried (a stand-in under
    // their names would stop the Windows programs writing the real ones).
    return {platform::ProgramFolder() / "QuorvelREST.so",
            TFuncoes::ExtrairRecurso("RESTDLL", "QuorvelREST.so", "", TFuncoes::kDllFile)};
}

std::vector<TArquivoExtraido> ExtrairArquivosPrograma() {
    std::vector<TArquivoExtraido> feitos{ExtrairBibliotecaREST()};
    for (auto& f : ExtrairLogosBancos()) feitos.push_back(std::move(f));
    return feitos;
}

std::vector<TArquivoExtraido> ExtrairLogosBancos() {
    std::vector<TArquivoExtraido> feitos;
    try {
        const auto logos = platform::ProgramFolder() / "Logos";
        std::filesystem::create_directories(logos);
        for (const auto& [recurso, arquivo] : {std::pair{"CREDISISBMP", "097.bmp"}, std::pair{"BBBMP", "001.bmp"}})
            feitos.push_back({logos / arquivo, TFuncoes::ExtrairRecurso(recurso, arquivo, logos.string(), TFuncoes::kRcData)});
    } catch (const std::exception& e) {
        TLogArquivo::getInstancia().LogDebug("TFuncoes", std::string("Erro ao extrair logos dos bancos. Motivo: ") + e.what());
    }
    return feitos;
}
