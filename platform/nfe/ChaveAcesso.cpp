#include "platform/nfe/ChaveAcesso.h"

#include <cstdio>
#include <random>
#include <stdexcept>

namespace nfe {

int DigitoChave(const std::string& chave43) {
    int soma = 0, peso = 2;
    for (auto i = chave43.rbegin(); i != chave43.rend(); ++i) {
        soma += (int(static_cast<unsigned char>(*i)) - 48) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

bool ChaveValida(const std::string& chave44) {
    if (chave44.size() != 44) return false;
    const char ultimo = chave44.back();
    if (ultimo < '0' || ultimo > '9') return false;
    return DigitoChave(chave44.substr(0, 43)) == ultimo - '0';
}

std::string MontaChave(const TPartesChave& p) {
    auto faixa = [](const char* campo, long long v, long long min, long long max) {
        if (v < min || v > max)
            throw std::invalid_argument(std::string(campo) + " fora da faixa: " + std::to_string(v));
    };
    faixa("cUF", p.cUF, 11, 53);
    faixa("mes", p.mes, 1, 12);
    faixa("ano", p.ano, 2000, 2099);
    faixa("mod", p.modelo, 55, 65);
    faixa("serie", p.serie, 0, 999);
    faixa("nNF", p.nNF, 1, 999999999);
    faixa("tpEmis", p.tpEmis, 1, 9);
    faixa("cNF", p.cNF, 0, 99999999);
    if (p.cnpj.size() != 14) throw std::invalid_argument("CNPJ do emitente deve ter 14 caracteres");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", p.cUF, p.ano % 100, p.mes);
    std::string k = buf;
    k += p.cnpj;
    std::snprintf(buf, sizeof buf, "%02d%03d%09d%d%08d", p.modelo, p.serie, p.nNF, p.tpEmis, p.cNF);
    k += buf;
    k += char('0' + DigitoChave(k));
    return k;
}

namespace {
bool padraoRecusado(int c) {
    char s[16];
    std::snprintf(s, sizeof s, "%08d", c);
    bool iguais = true, sobe = true, desce = true;
    for (int i = 1; i < 8; ++i) {
        iguais = iguais && s[i] == s[0];
        sobe = sobe && s[i] == s[i - 1] + 1;
        desce = desce && s[i] == s[i - 1] - 1;
    }
    return iguais || sobe || desce;
}
}  // namespace

int SorteiaCNF(int nNF, const std::function<uint32_t()>& aleatorio) {
    for (;;) {
        const int c = int(aleatorio() % 100000000u);
        if (c == nNF % 100000000 || padraoRecusado(c)) continue;
        return c;
    }
}

int SorteiaCNF(int nNF) {
    std::random_device rd;  // the system's random source: cNF must not be guessable
    return SorteiaCNF(nNF, [&] { return uint32_t(rd()); });
}

}  // namespace nfe
