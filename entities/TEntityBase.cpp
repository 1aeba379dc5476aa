#include "entities/TEntityBase.h"

#include <exception>

std::string TrimSQL(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

bool TControllerEntityBase::cacheCarga(int64_t kib) {
    try {
        auto c = FDataSet->Conexao();
        if (kib > 0) {
            if (!FCacheAntes) {
                auto r = c->Consulta("PRAGMA cache_size");
                if (r->IsEmpty()) return false;
                FCacheAntes = r->Field(0).AsInteger();
            }
            // Negative: a size in KiB rather than in pages.
            c->Executa("PRAGMA cache_size=" + std::to_string(-kib));
            return true;
        }
        if (!FCacheAntes) return true;
        c->Executa("PRAGMA cache_size=" + std::to_string(*FCacheAntes));
        FCacheAntes.reset();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
