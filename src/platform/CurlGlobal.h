#pragma once
// curl's process-wide set-up, shared by the SMTP component and the REST library (each is
// built with CurlGlobal.cpp in it).
#include <curl/curl.h>

namespace platform {

// Runs curl's global set-up once per process and returns its result. OpenSSL is first told
// not to clean itself up at program end: requests still running on other threads then
// (usage reports, a background mailing) would use the state that clean-up frees, and the
// heap would be corrupted. The system takes the memory back at exit anyway.
CURLcode InitCurlOnce();

}  // namespace platform
