#pragma once
// libcurl's process-wide set-up, shared by every client that speaks through libcurl (the
// back office, SEFAZ, FTP, SMTP): done once, before the first handle, from whichever thread
// gets there first. Never undone; it goes with the process.
#include <curl/curl.h>

namespace zorbal::curl {

inline void IniciaGlobal() {
    static const CURLcode feito = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)feito;
}

}  // namespace zorbal::curl
