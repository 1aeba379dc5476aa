#include "platform/nfe/NfceMotor.h"

#include <openssl/sha.h>

#include <filesystem>

#include "common/Paths.h"
#include "platform/nfe/Esquemas.h"
#include "platform/nfe/NFCeXml.h"
#include "platform/nfe/dados/Dados.h"

namespace {

std::string textoDe(const std::string& xml, const std::string& tag, size_t de = 0) {
    const std::string abre = "<" + tag + ">";
    auto i = xml.find(abre, de);
    if (i == std::string::npos) return {};
    i += abre.size();
    auto f = xml.find("</" + tag + ">", i);
    return f == std::string::npos ? std::string() : xml.substr(i, f - i);
}

std::string idDe(const std::string& xml, const char* elemento) {
    auto i = xml.find(std::string("<") + elemento);
    if (i == std::string::npos) return {};
    auto f = xml.find('>', i);
    auto id = xml.find("Id=\"", i);
    if (id == std::string::npos || id > f) return {};
    id += 4;
    return xml.substr(id, xml.find('"', id) - id);
}

std::string escapa(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '&')
            r += "&amp;";
        else if (c == '<')
            r += "&lt;";
        else if (c == '>')
            r += "&gt;";
        else
            r += c;
    }
    return r;
}

// A fingerprint of what was loaded, so the password itself is not kept twice.
std::string impressao(const std::string& s) {
    unsigned char h[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(s.data()), s.size(), h);
    return std::string(reinterpret_cast<const char*>(h), sizeof h);
}

std::string digitos(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

}  // namespace

TNfceMotor::TNfceMotor(INfceSefazPtr sefaz) : sefaz_(sefaz ? std::move(sefaz) : SefazIndisponivel()) {}

void TNfceMotor::Configura(const TNfceParametros& p) {
    p_ = p;
    pastaCertificados_ = Caminhos::Dat() + "certs/";
    {
        pastaEsquemas_ = Caminhos::Dat() + "SCHEMAS/";
        // An installation made before the schemas were shipped gets them now (only what
        // is missing is written).
        try {
            if (!std::filesystem::exists(pastaEsquemas_ + nfe::kEsquemaNFe))
                nfe::InstalaArquivosNFe(Caminhos::Dat());
        } catch (const std::exception& e) {
            erro_ = e.what();
        }
    }
    tabelaUrls_ = Caminhos::Dat() + "nfce-urls.ini";
    urls_ = nfe::TTabelaUrls();
    (void)urls_.Sobrepoe(tabelaUrls_);  // optional: the shipped table stands alone
    const auto& c = p_.emitente.CrtDig;
    TSefazParametros s;
    s.uf = c.UF.empty() ? p_.emitente.mun.UF : c.UF;
    s.ambiente = c.Amb == 1 ? 1 : 2;
    s.certificado = assinador_.Carregado() ? assinador_.Info().arquivo : std::string();
    s.senha = c.Sen;
    s.cnpj = digitos(p_.emitente.CNJPPF);
    sefaz_->Configura(s);
}

std::string TNfceMotor::PastaEsquemas() const { return pastaEsquemas_; }

void TNfceMotor::DefineSefaz(INfceSefazPtr s) {
    sefaz_ = s ? std::move(s) : SefazIndisponivel();
    Configura(p_);
}

int TNfceMotor::ConfigCertDig() {
    const auto& c = p_.emitente.CrtDig;
    const std::string quem = impressao(pastaCertificados_ + "|" + c.Ser + "|" + c.Sen);
    if (quem != carregado_ || !assinador_.Carregado()) {
        carregado_.clear();
        if (!assinador_.Carrega(pastaCertificados_, c.Ser, c.Sen)) {
            erro_ = assinador_.Erro();
            return -1;
        }
        carregado_ = quem;
        Configura(p_);  // the web-service client learns the file
    }
    const auto& info = assinador_.Info();
    const std::string cnpj = digitos(p_.emitente.CNJPPF);
    if (!info.cnpj.empty() && cnpj.size() == 14 && info.cnpj.substr(0, 8) != cnpj.substr(0, 8)) {
        erro_ =
            "Certificado Digital de outro CNPJ (" + info.cnpj + ") que o do emitente (FilCGC " + cnpj + ")";
        carregado_.clear();
        return -1;
    }
    if (info.validade < Now()) {
        erro_ = "Certificado Digital vencido em " + FormatDateTime("dd/mm/yyyy", info.validade);
        return -2;
    }
    erro_.clear();
    return 0;
}

TCertificadoA1 TNfceMotor::Certificado() const {
    const auto& i = assinador_.Info();
    return {i.serie, i.cnpj, i.titular, i.arquivo, i.validade};
}

std::string TNfceMotor::GeraXML(const nfe::TNFCe& nota) { return nfe::GeraNFCe(nota).xml; }

bool TNfceMotor::ValidaXML(const std::string& xml, std::string& erro) {
    const bool proc = xml.find("<nfeProc") != std::string::npos;
    const bool inut = !proc && xml.find("<inutNFe") != std::string::npos;
    auto r = nfe::ValidaContraEsquema(xml, pastaEsquemas_,
                                      inut   ? nfe::kEsquemaInutilizacao
                                      : proc ? nfe::kEsquemaProcNFe
                                             : nfe::kEsquemaNFe);
    erro = r.mensagem;
    return r.ok;
}

bool TNfceMotor::AssinaXML(std::string& xml, std::string& erro) {
    const std::string id = idDe(xml, "infNFe");
    if (id.size() != 47) {
        erro = "NFC-e sem chave de acesso";
        return false;
    }
    const std::string chave = id.substr(3);
    // A note signed before (contingency regenerated) loses its old supplement.
    if (auto i = xml.find("<infNFeSupl>"); i != std::string::npos) {
        auto f = xml.find("</infNFeSupl>", i);
        if (f != std::string::npos) xml.erase(i, f + 13 - i);
    }
    std::string assinado = xml;
    if (!assinador_.AssinaXml(assinado, id)) {
        erro = assinador_.Erro();
        return false;
    }
    nfe::TDadosQr d;
    d.chave = chave;
    d.tpAmb = std::atoi(textoDe(assinado, "tpAmb").c_str());
    d.offline = textoDe(assinado, "tpEmis") == "9";
    const std::string dh = textoDe(assinado, "dhEmi");
    d.dia = dh.size() >= 10 ? dh.substr(8, 2) : std::string();
    d.vNF = textoDe(assinado, "vNF");
    d.digestValue = textoDe(assinado, "DigestValue");
    if (auto dest = assinado.find("<dest>"); dest != std::string::npos) {
        d.cDest = textoDe(assinado, "CNPJ", dest);
        auto fimDest = assinado.find("</dest>", dest);
        if (d.cDest.empty() || assinado.find("<CNPJ>", dest) > fimDest)
            d.cDest = textoDe(assinado, "CPF", dest);
        if (assinado.find("<CPF>", dest) > fimDest && assinado.find("<CNPJ>", dest) > fimDest)
            d.cDest.clear();
    }
    d.idCSC = p_.emitente.CrtDig.ID;
    d.csc = p_.emitente.CrtDig.CSC;
    const std::string uf = p_.emitente.mun.UF;
    const std::string url = urls_.QrCode(uf, d.tpAmb), urlChave = urls_.UrlChave(uf, d.tpAmb);
    if (url.empty() || urlChave.empty()) {
        erro = "Endereço do QR Code / consulta da NFC-e não configurado para " + uf + " (ambiente " +
               std::to_string(d.tpAmb) + "): preencha " + tabelaUrls_;
        return false;
    }
    std::string qr;
    if (versaoQr_ == 3) {
        if (!nfe::QrCodeV3(
                url, d, [this](const std::string& t, std::string& s) { return assinador_.AssinaTexto(t, s); },
                qr)) {
            erro = assinador_.Erro();
            return false;
        }
    } else {
        if (digitos(d.idCSC).empty() || d.idCSC.size() > 6 || digitos(d.idCSC) != d.idCSC) {
            erro = "Identificador do CSC (FilCscID) ausente ou inválido";
            return false;
        }
        if (d.csc.size() < 16) {
            erro = "CSC (FilCscNum) ausente ou inválido";
            return false;
        }
        qr = nfe::QrCodeV2(url, d);
    }
    const std::string supl = "<infNFeSupl><qrCode>" + escapa(qr) + "</qrCode><urlChave>" + escapa(urlChave) +
                             "</urlChave></infNFeSupl>";
    auto sig = assinado.find("<Signature");
    if (sig == std::string::npos) {
        erro = "assinatura ausente";
        return false;
    }
    assinado.insert(sig, supl);
    xml = std::move(assinado);
    return true;
}

bool TNfceMotor::AssinaEvento(std::string& xml, std::string& erro) {
    return assinaPorId(xml, "infEvento", erro);
}

bool TNfceMotor::AssinaInutilizacao(std::string& xml, std::string& erro) {
    return assinaPorId(xml, "infInut", erro);
}

// Signs the element `elemento` by its Id; the signature goes after it, in its parent.
bool TNfceMotor::assinaPorId(std::string& xml, const char* elemento, std::string& erro) {
    const std::string id = idDe(xml, elemento);
    if (id.empty()) {
        erro = std::string(elemento) + " sem Id";
        return false;
    }
    const bool temModelo = xml.find("<Signature") != std::string::npos;
    if (!assinador_.AssinaXml(xml, id, !temModelo)) {
        erro = assinador_.Erro();
        return false;
    }
    return true;
}
