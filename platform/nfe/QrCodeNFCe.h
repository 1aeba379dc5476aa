#pragma once
// The QR code of the NFC-e (infNFeSupl/qrCode) and the key-lookup address (urlChave).
//
// Version 2 (with the CSC):
//   normal:  URL?p=key|2|tpAmb|idCSC|hash
//   offline: URL?p=key|2|tpAmb|dd|vNF|digValHex|idCSC|hash
//   idCSC without leading zeros; hash = upper-case hex SHA-1 of the parameters joined
//   by '|' followed directly by the CSC; digValHex = lower-case hex of the ASCII of the
//   signature's DigestValue; dd the day of dhEmi; vNF with two places and a point.
// Version 3 (no CSC):
//   normal:  URL?p=key|3|tpAmb
//   offline: URL?p=key|3|tpAmb|dd|vNF|tp_idDest|cDest|signature
//   tp_idDest 1 CNPJ, 2 CPF, 3 foreign id, empty without a consumer; the signature is the
//   base64 RSA-SHA1 signature, with the certificate's key, of the parameters before it
//   joined by '|'.
#include <functional>
#include <map>
#include <string>

namespace nfe {

struct TDadosQr {
    std::string chave;
    int tpAmb = 2;
    bool offline = false;
    std::string dia;          // "05"
    std::string vNF;          // "12.50"
    std::string digestValue;  // base64, as in the signature (v2 offline)
    std::string idCSC, csc;   // v2
    std::string cDest;        // v3 offline: the consumer's CPF/CNPJ, or empty
};

// Version 2; the CSC is never part of the result.
std::string QrCodeV2(const std::string& url, const TDadosQr& d);
// Version 3; `assina` signs the text (base64) and answers false when it cannot.
bool QrCodeV3(const std::string& url, const TDadosQr& d,
              const std::function<bool(const std::string&, std::string&)>& assina, std::string& qr);
// Upper-case hex SHA-1.
std::string Sha1Hex(const std::string& s);

// The QR and key-lookup URLs per state and environment: the table shipped with the
// program, with the values of the installation's file (same layout) taking precedence.
//   [SP]
//   QRCODE_1=...   production QR code address (without "?p=")
//   QRCODE_2=...   homologation
//   CHAVE_1=...    production key lookup (urlChave)
//   CHAVE_2=...
class TTabelaUrls {
  public:
    TTabelaUrls();  // the shipped table
    // Merges an INI file over the table; false when the file cannot be read.
    bool Sobrepoe(const std::string& arquivo);
    void SobrepoeTexto(const std::string& ini);
    std::string QrCode(const std::string& uf, int tpAmb) const;
    std::string UrlChave(const std::string& uf, int tpAmb) const;

  private:
    std::map<std::string, std::string> v_;  // "SP/QRCODE_1" -> url
};

// The shipped table as text (also written into new installations as dat/nfce-urls.ini).
const std::string& TabelaUrlsPadrao();

}  // namespace nfe
