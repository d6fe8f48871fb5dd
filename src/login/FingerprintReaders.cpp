/*
 * Maps the configured model text to a newly built reader of the matching family, returning nullptr
 * for other text.
 */
#include "login/FingerprintReaders.h"

#include "login/classNitgenFingerPrint.h"
#include "login/classZKFingerPrint.h"

std::unique_ptr<TSenhaBiometrica> CriarSenhaBiometrica(const std::string& modelo) {
    if (modelo == "0") return std::make_unique<TZKFingerPrint>();
    if (modelo == "1") return std::make_unique<TClassNitgenFingerPrint>();
    return nullptr;
}
