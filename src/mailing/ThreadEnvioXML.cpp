/*
 * Runs the fiscal XML mailing on detached threads and counts those still running; each thread
 * opens its own connection and logs any std::exception instead of letting it escape.
 */
#include "mailing/ThreadEnvioXML.h"

#include "data/UConexao.h"
#include "log/LogArquivo.h"
#include "mailing/EnvioEmailController.h"

#include <atomic>
#include <exception>
#include <thread>

namespace {
std::atomic<int> gAtivas{0};
}

int TThreadEnvioXML::Ativas() { return gAtivas.load(); }

void TThreadEnvioXML::Iniciar(const std::string& codEmpresa, const std::string& usuario) {
    // Counted before the thread exists, so Ativas already sees it when Iniciar returns; the
    // decrement follows the try block, after the controller and connection are destroyed.
    ++gAtivas;
    std::thread([codEmpresa, usuario] {
        try {
            // Never the shared connection: it belongs to the thread that made it.
            auto conexao = TConexao::getInstancia().CreateConnection();
            TEnvioEmailController controller(*conexao, usuario, codEmpresa);
            controller.Executar();
        } catch (const std::exception& e) {
            TLogArquivo::getInstancia().LogError("TThreadEnvioXML", e.what());
        }
        --gAtivas;
    }).detach();
}
