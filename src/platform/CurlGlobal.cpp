#include "platform/CurlGlobal.h"

#include <mutex>
#include <openssl/crypto.h>

namespace platform {

// The first call's result is kept and returned to every later caller; call_once makes concurrent
// first calls wait for it.
CURLcode InitCurlOnce() {
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] {
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        result = curl_global_init(CURL_GLOBAL_DEFAULT);
    });
    return result;
}

}  // namespace platform
