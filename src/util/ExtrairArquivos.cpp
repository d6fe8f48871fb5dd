#include "util/ExtrairArquivos.h"

#include "log/LogArquivo.h"
#include "platform/ProgramFolder.h"
#include "util/TFuncoes.h"

#include <algorithm>
#include <stdexcept>

ExtractedFile ExtrairBibliotecaREST() {
    // Only the REST library: the suite's Windows libraries are not carried (a stand-in under
    // their names would stop the Windows programs writing the real ones). Any spelling of the
    // name is the same file.
    const auto pasta = platform::ProgramFolder();
    if (const auto existente = platform::FindEntryNoCase(pasta, kNomeBiblioteca)) return {*existente, false};
    return {pasta / kNomeBiblioteca, TFuncoes::ExtrairRecurso("RESTDLL", kNomeBiblioteca, "", TFuncoes::kDllFile)};
}

std::vector<ExtractedFile> ExtrairArquivosPrograma() {
    std::vector<ExtractedFile> feitos{ExtrairBibliotecaREST()};
    for (auto& f : ExtrairLogosBancos()) feitos.push_back(std::move(f));
    return feitos;
}

std::vector<ExtractedFile> ExtrairLogosBancos() {
    std::vector<ExtractedFile> feitos;
    try {
        const auto pasta = platform::ProgramFolder();
        const auto logos = platform::FindEntryNoCase(pasta, "Logos").value_or(pasta / "Logos");
        std::filesystem::create_directories(logos);
        // A link may lead anywhere: the logos are written inside the program folder or not at all.
        const auto dentro = std::filesystem::canonical(logos), raiz = std::filesystem::canonical(pasta);
        const auto [fimRaiz, _] = std::mismatch(raiz.begin(), raiz.end(), dentro.begin(), dentro.end());
        if (fimRaiz != raiz.end())
            throw std::runtime_error("a pasta " + logos.string() + " leva para fora da pasta do programa (" +
                                     dentro.string() + ").");
        for (const auto& [recurso, arquivo] : {std::pair{"CREDISISBMP", "097.bmp"}, std::pair{"BBBMP", "001.bmp"}}) {
            const auto existente = platform::FindEntryNoCase(logos, arquivo);
            feitos.push_back(existente ? ExtractedFile{*existente, false}
                                       : ExtractedFile{logos / arquivo, TFuncoes::ExtrairRecurso(recurso, arquivo, logos.string(),
                                                                                                  TFuncoes::kRcData)});
        }
    } catch (const std::exception& e) {
        TLogArquivo::getInstancia().LogDebug("TFuncoes", std::string("Erro ao extrair logos dos bancos. Motivo: ") + e.what());
    }
    return feitos;
}
