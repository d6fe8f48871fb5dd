#include "mailing/CompactarXML.h"

#include <zip.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace envioxml {

namespace {

std::string Motivo(zip_t* z) {
    const char* texto = zip_strerror(z);
    return texto ? texto : "erro desconhecido";
}

}  // namespace

void CompactarPasta(const std::filesystem::path& pasta, const std::filesystem::path& arquivo,
                    const std::function<bool()>& cancelar) {
    std::vector<std::filesystem::path> arquivos;
    for (const auto& e : std::filesystem::directory_iterator(pasta))
        if (e.is_regular_file()) arquivos.push_back(e.path());
    std::sort(arquivos.begin(), arquivos.end());

    int erro = 0;
    // libzip writes a temporary file beside the archive and renames it into place at close.
    zip_t* z = zip_open(arquivo.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, erro);
        const std::string motivo = zip_error_strerror(&e);
        zip_error_fini(&e);
        throw std::runtime_error("não foi possível criar " + arquivo.string() + ": " + motivo);
    }
    if (cancelar) {
        zip_register_cancel_callback_with_state(
            z, [](zip_t*, void* estado) { return (*static_cast<const std::function<bool()>*>(estado))() ? 1 : 0; },
            nullptr, const_cast<std::function<bool()>*>(&cancelar));
    }
    for (const auto& f : arquivos) {
        // The file is read while the archive is written, not now: memory stays flat.
        zip_source_t* fonte = zip_source_file(z, f.c_str(), 0, -1);
        if (!fonte || zip_file_add(z, f.filename().c_str(), fonte, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            const std::string motivo = Motivo(z);
            if (fonte) zip_source_free(fonte);
            zip_discard(z);
            throw std::runtime_error(f.filename().string() + ": " + motivo);
        }
    }
    if (arquivos.empty()) {
        // libzip leaves no file for an empty archive; nothing would be mailed.
        zip_discard(z);
        throw std::runtime_error("nenhum arquivo para compactar em " + pasta.string());
    }
    if (zip_close(z) != 0) {
        const std::string motivo = Motivo(z);
        zip_discard(z);
        throw std::runtime_error(arquivo.string() + ": " + motivo);
    }
}

}  // namespace envioxml
