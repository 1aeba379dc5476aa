#pragma once
// The A1 certificate (PKCS#12) and the XMLDSig signature of notes and events:
// enveloped, C14N 20010315, RSA-SHA1, SHA-1 digest, the certificate in KeyInfo.
//
// The file is read and its key kept loaded: signing a note does not touch the disk.
// Old-format PKCS#12 files (RC2-40, 3DES) load because the OpenSSL "legacy" provider
// is loaded with the "default" one before the first file is read. The password is
// never written anywhere: error texts name the file, not the password.
#include <memory>
#include <string>
#include <vector>

#include "common/DateTime.h"

namespace nfe {

struct TCertInfo {
    std::string serie;    // upper-case hex, no leading zeros
    std::string cnpj;     // from the subject's CN "NAME:CNPJ" (ICP-Brasil A1), or empty
    std::string titular;  // the CN
    std::string arquivo;
    TDateTime validade = 0;  // not after, local time
};

class TAssinador {
  public:
    TAssinador();
    ~TAssinador();
    TAssinador(const TAssinador&) = delete;
    TAssinador& operator=(const TAssinador&) = delete;

    // Loads the certificate of serial `serie` (hex, any case; empty = the only file) from
    // the PKCS#12 files (*.pfx, *.p12) of `pasta`. False with Erro() on failure.
    [[nodiscard]] bool Carrega(const std::string& pasta, const std::string& serie, const std::string& senha);
    // Loads one PKCS#12 file.
    [[nodiscard]] bool CarregaArquivo(const std::string& arquivo, const std::string& senha);
    bool Carregado() const;
    const TCertInfo& Info() const { return info_; }
    const std::string& Erro() const { return erro_; }

    // Signs the element whose Id is `id` (without '#') of the document in place; the
    // document must hold the empty <Signature> to fill (the note's builder writes it),
    // or, with `criaModelo`, gets one appended to the signed element's parent.
    [[nodiscard]] bool AssinaXml(std::string& xml, const std::string& id, bool criaModelo = false);
    // RSA-SHA1 signature of `dados` with the certificate's key, base64.
    [[nodiscard]] bool AssinaTexto(const std::string& dados, std::string& base64);

    // Info of a PKCS#12 file (without keeping its key); false when it does not load.
    static bool LeInfo(const std::string& arquivo, const std::string& senha, TCertInfo& info,
                       std::string& erro);

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    TCertInfo info_;
    std::string erro_;
};

// Loads the OpenSSL providers and initialises libxml2/xmlsec once per process.
void IniciaCripto();

}  // namespace nfe
