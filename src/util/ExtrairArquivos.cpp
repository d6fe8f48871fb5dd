#include "util/ExtrairArquivos.h"

#include "log/LogArquivo.h"
#include "platform/ProgramFolder.h"
#include "util/TFuncoes.h"

#include <stdexcept>

std::vector<TArquivoExtraido> ExtrairArquivosPrograma() {
    const auto pasta = platform::ProgramFolder();
    std::vector<TArquivoExtraido> feitos;
    // Only the REST library: the suite's Windows libraries are not carried (a stand-in under
    // their names would stop the Windows programs writing the real ones).
    feitos.push_back({pasta / "QuorvelREST.so", TFuncoes::ExtrairRecurso("RESTDLL", "QuorvelREST.so", "", TFuncoes::kDllFile)});
    try {
        const auto logos = pasta / "Logos";
        std::filesystem::create_directories(logos);
        for (const auto& [recurso, arquivo] : {std::pair{"CREDISISBMP", "097.bmp"}, std::pair{"BBBMP", "001.bmp"}})
            feitos.push_back({logos / arquivo, TFuncoes::ExtrairRecurso(recurso, arquivo, logos.string(), TFuncoes::kRcData)});
    } catch (const std::exception& e) {
        TLogArquivo::getInstancia().LogDebug("TFuncoes", std::string("Erro ao extrair logos dos bancos. Motivo: ") + e.what());
    }
    return feitos;
}
