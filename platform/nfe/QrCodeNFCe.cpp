#include "platform/nfe/QrCodeNFCe.h"

#include <openssl/sha.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace nfe {

std::string Sha1Hex(const std::string& s) {
    unsigned char h[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(s.data()), s.size(), h);
    std::string r;
    char b[3];
    for (unsigned char c : h) {
        std::snprintf(b, sizeof b, "%02X", c);
        r += b;
    }
    return r;
}

namespace {
std::string hexMinusculo(const std::string& s) {
    std::string r;
    char b[3];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02x", c);
        r += b;
    }
    return r;
}
std::string semZeros(const std::string& s) {
    size_t i = s.find_first_not_of('0');
    return i == std::string::npos ? "0" : s.substr(i);
}
std::string apara(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}
}  // namespace

std::string QrCodeV2(const std::string& url, const TDadosQr& d) {
    std::string p = d.chave + "|2|" + std::to_string(d.tpAmb) + "|";
    if (d.offline) p += d.dia + "|" + d.vNF + "|" + hexMinusculo(d.digestValue) + "|";
    p += semZeros(d.idCSC);
    return url + "?p=" + p + "|" + Sha1Hex(p + d.csc);
}

bool QrCodeV3(const std::string& url, const TDadosQr& d,
              const std::function<bool(const std::string&, std::string&)>& assina, std::string& qr) {
    std::string p = d.chave + "|3|" + std::to_string(d.tpAmb);
    if (d.offline) {
        const std::string tp = d.cDest.size() == 14   ? "1"
                               : d.cDest.size() == 11 ? "2"
                               : d.cDest.empty()      ? ""
                                                      : "3";
        p += "|" + d.dia + "|" + d.vNF + "|" + tp + "|" + d.cDest;
        std::string sig;
        if (!assina(p, sig)) return false;
        p += "|" + sig;
    }
    qr = url + "?p=" + p;
    return true;
}

TTabelaUrls::TTabelaUrls() { SobrepoeTexto(TabelaUrlsPadrao()); }

bool TTabelaUrls::Sobrepoe(const std::string& arquivo) {
    std::ifstream f(arquivo);
    if (!f) return false;
    std::stringstream ss;
    ss << f.rdbuf();
    SobrepoeTexto(ss.str());
    return true;
}

void TTabelaUrls::SobrepoeTexto(const std::string& ini) {
    std::istringstream in(ini);
    std::string linha, secao;
    while (std::getline(in, linha)) {
        linha = apara(linha);
        if (linha.empty() || linha[0] == ';' || linha[0] == '#') continue;
        if (linha.front() == '[' && linha.back() == ']') {
            secao = apara(linha.substr(1, linha.size() - 2));
            for (auto& c : secao) c = char(std::toupper(static_cast<unsigned char>(c)));
            continue;
        }
        auto ig = linha.find('=');
        if (ig == std::string::npos || secao.empty()) continue;
        std::string k = apara(linha.substr(0, ig));
        for (auto& c : k) c = char(std::toupper(static_cast<unsigned char>(c)));
        const std::string v = apara(linha.substr(ig + 1));
        if (!v.empty()) v_[secao + "/" + k] = v;
    }
}

std::string TTabelaUrls::QrCode(const std::string& uf, int tpAmb) const {
    auto i = v_.find(uf + "/QRCODE_" + std::to_string(tpAmb));
    return i == v_.end() ? std::string() : i->second;
}

std::string TTabelaUrls::UrlChave(const std::string& uf, int tpAmb) const {
    auto i = v_.find(uf + "/CHAVE_" + std::to_string(tpAmb));
    return i == v_.end() ? std::string() : i->second;
}

}  // namespace nfe

#include "platform/nfe/dados/Dados.h"

namespace nfe {
const std::string& TabelaUrlsPadrao() {
    static const std::string s = [] {
        const char* t = ArquivoEmbutido("nfce-urls.ini");
        return std::string(t ? t : "");
    }();
    return s;
}
}  // namespace nfe
