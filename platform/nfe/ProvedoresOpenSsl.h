#pragma once
// OpenSSL 3 keeps the algorithms of old PKCS#12 files (RC2-40, 3DES with SHA-1 MAC) in the
// legacy provider; loading any provider by name unloads the implicit default one, so both
// are loaded. Once per process, for the signer and the web-service client alike. Included
// by their sources only: no public header of theirs shows OpenSSL.
#include <openssl/provider.h>

#include <mutex>

namespace nfe {

inline void CarregaProvedoresOpenSsl() {
    static std::once_flag uma;
    std::call_once(uma, [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
    });
}

}  // namespace nfe
