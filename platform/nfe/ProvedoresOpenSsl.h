#pragma once
// OpenSSL 3 keeps the algorithms of old PKCS#12 files (RC2-40, 3DES with SHA-1 MAC) in the
// legacy provider; loading any provider by name unloads the implicit default one, so both
// are loaded. Once per process, for the signer and the web-service client alike. Included
// by their sources only: no public header of theirs shows OpenSSL.
#include <openssl/provider.h>

#include <cstdlib>
#include <mutex>

namespace nfe {

inline void CarregaProvedoresOpenSsl() {
    static std::once_flag uma;
    std::call_once(uma, [] {
        static OSSL_PROVIDER* const legado = OSSL_PROVIDER_load(nullptr, "legacy");
        static OSSL_PROVIDER* const padrao = OSSL_PROVIDER_load(nullptr, "default");
        // Given back at exit. OpenSSL registered its own clean-up when it started, earlier,
        // so it runs after this and finds nothing of ours left.
        std::atexit([] {
            if (legado) OSSL_PROVIDER_unload(legado);
            if (padrao) OSSL_PROVIDER_unload(padrao);
        });
    });
}

}  // namespace nfe
