#pragma once
// What the fiscal core asks of the NFC-e engine beyond INfce (INfce.h): composing the
// note, validating it against the official schemas, signing it with the A1 certificate
// (with its QR code and key-lookup address), signing events, and the web services.
// TNfceMotor (NfceMotor.h) implements both; the core reaches this one with
// dynamic_cast from its INfce. An engine without it cannot issue NFC-e.
#include <memory>
#include <string>

#include "common/DateTime.h"
#include "platform/nfe/INfceSefaz.h"
#include "platform/nfe/NFCe.h"

// The certificate as loaded.
struct TCertificadoA1 {
    std::string serie;       // hexadecimal, upper case, as the installer types it
    std::string cnpj;        // from the subject (CN "NAME:CNPJ")
    std::string titular;     // subject common name
    std::string arquivo;     // the PKCS#12 file it came from
    TDateTime validade = 0;  // not after (local time)
};

class INfceDocumento {
  public:
    virtual ~INfceDocumento() = default;
    // The last error, readable by the operator (never holds the certificate password).
    virtual std::string UltimoErro() const = 0;
    // The certificate INfce::ConfigCertDig loaded.
    virtual TCertificadoA1 Certificado() const = 0;
    // QR code version 2 (with the CSC, the default) or 3 (signed, no CSC).
    virtual void DefineVersaoQrCode(int versao) = 0;
    // The unsigned note (with its empty signature); raises nfe::ECampo naming the field
    // when the record cannot make a valid note.
    virtual std::string GeraXML(const nfe::TNFCe& nota) = 0;
    // Validates a note (signed or not), an nfeProc or a request voiding numbers (inutNFe)
    // against the schemas.
    [[nodiscard]] virtual bool ValidaXML(const std::string& xml, std::string& erro) = 0;
    // Signs the note in place and completes its QR code and key-lookup address (infNFeSupl).
    [[nodiscard]] virtual bool AssinaXML(std::string& xml, std::string& erro) = 0;
    // Signs an event (<evento> with infEvento Id="ID…") in place.
    [[nodiscard]] virtual bool AssinaEvento(std::string& xml, std::string& erro) = 0;
    // Signs a request voiding numbers (<inutNFe> with infInut Id="ID…") in place.
    [[nodiscard]] virtual bool AssinaInutilizacao(std::string& xml, std::string& erro) = 0;
    // The web services (never null; SefazIndisponivel() until one is given).
    virtual INfceSefaz& Sefaz() = 0;
    virtual void DefineSefaz(INfceSefazPtr s) = 0;
};
