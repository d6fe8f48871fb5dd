#include "web/RESTBO.h"

#include "platform/CurlGlobal.h"
#include "platform/ProgramFolder.h"
#include "platform/WideString.h"
#include "util/ExtrairArquivos.h"
#include "util/TFuncoes.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace {
std::mutex gLoad;
std::atomic<TRESTBO*> gInstance{nullptr};
std::atomic<int> gLoads{0};
}  // namespace

TRESTBO::TRESTBO() { EnsureLoaded(); }

void TRESTBO::EnsureLoaded() {
    if (handle_) return;
    // Set up here, before the library: a library written by an older version would set curl
    // up with OpenSSL's exit-time clean-up.
    platform::InitCurlOnce();
    // A program folder without the library (a fresh one, or one someone cleaned) gets it
    // written, as the login window's creation does, when this program carries it.
    std::string motivo;
    if (!platform::FindFileNoCase(platform::ProgramFolder(), kRESTLibraryName) &&
        TFuncoes::RecursoExiste("DLLFILE", "RESTDLL")) {
        try {
            ExtrairBibliotecaREST();
        } catch (const std::exception& e) {
            motivo = std::string(" Motivo: ") + e.what();
        }
    }
    const std::string beside = platform::FileInFolder(platform::ProgramFolder(), kRESTLibraryName).string();
    void* handle = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) handle = ::dlopen(kRESTLibraryName, RTLD_NOW | RTLD_LOCAL);
    const auto fail = [&motivo] {
        return std::runtime_error(std::string("Erro ao carregar a biblioteca ") + kRESTLibraryName + "." + motivo);
    };
    if (!handle) throw fail();
    auto* request = reinterpret_cast<RESTRequestFn>(::dlsym(handle, "Request"));
    if (!request) {
        ::dlclose(handle);
        throw fail();
    }
    handle_ = handle;
    request_ = request;
    geraSHA256_ = reinterpret_cast<GeraSHA256Fn>(::dlsym(handle, "GeraSHA256"));
    ++gLoads;
}

TRESTBO& TRESTBO::Instance() {
    if (TRESTBO* ready = gInstance.load(std::memory_order_acquire)) return *ready;
    const std::lock_guard lock(gLoad);
    if (TRESTBO* ready = gInstance.load(std::memory_order_relaxed)) return *ready;
    auto* created = new TRESTBO();  // throws, leaving no instance, when the load fails
    gInstance.store(created, std::memory_order_release);
    return *created;
}

int TRESTBO::LoadCount() { return gLoads.load(); }

bool TRESTBO::Loaded() { return gInstance.load(std::memory_order_acquire) != nullptr; }

void TRESTBO::Execute(const TRESTRequestDTO& request, TRESTResponseDTO& response) const {
    using platform::CopyWideString;
    TRESTRequestDTO copy{request.metodo,
                         request.tipoCorpo,
                         CopyWideString(request.urlBase),
                         CopyWideString(request.rota),
                         CopyWideString(request.query),
                         CopyWideString(request.token),
                         CopyWideString(request.cliente),
                         CopyWideString(request.corpo)};
    response = TRESTResponseDTO{0, 0, nullptr};
    request_(&response, copy);
    for (char16_t* text : {copy.urlBase, copy.rota, copy.query, copy.token, copy.cliente, copy.corpo})
        platform::FreeWideString(text);
}
