#pragma once
// The NFC-e engine as the fiscal core sees it: composing (NFCeXml), validating against
// the official schemas (Esquemas), signing with the A1 certificate (Assinador), the QR
// code (QrCodeNFCe) and the web services (INfceSefaz.h). The core holds only this
// interface; TNfceMotor (NfceMotor.h) is the engine this terminal carries.
//
// The operations added after the first four have defaults that answer "not available",
// so an engine written before them (a test's) still builds.
#include <memory>
#include <stdexcept>
#include <string>

#include "common/DateTime.h"
#include "common/uStructs.h"
#include "platform/nfe/INfceSefaz.h"
#include "platform/nfe/NFCe.h"

// ---- NFC-e ----------------------------------------------------------------------------

struct TNfceParametros {
    std::string envio;       // "LOCAL" or other
    TSATImp imp;             // the printout's ESC/POS printer
    std::string reg;
    TCli emitente;
    // Where the engine finds its files (empty: below the installation root).
    std::string pastaCertificados;  // PKCS#12 files of the A1 certificates (<root>/dat/certs/)
    std::string pastaEsquemas;      // the NF-e 4.00 schemas (<root>/dat/SCHEMAS/)
    std::string tabelaUrls;         // QR code and key-lookup URLs per state (<root>/dat/nfce-urls.ini)
    int versaoQrCode = 2;           // 2 (with the CSC) or 3 (signed, no CSC)
};

// The certificate as loaded.
struct TCertificadoA1 {
    std::string serie;       // hexadecimal, upper case, as the installer types it
    std::string cnpj;        // from the subject (CN "NAME:CNPJ" or the ICP-Brasil field)
    std::string titular;     // subject common name
    std::string arquivo;     // the PKCS#12 file it came from
    TDateTime validade = 0;  // not after (local time)
};

class INfce {
public:
    virtual ~INfce() = default;
    virtual bool Disponivel() const = 0;
    virtual void Configura(const TNfceParametros& p) = 0;
    virtual const TNfceParametros& Parametros() const = 0;
    // 0 ready, -1 certificate with problems, -2 certificate expired.
    virtual int ConfigCertDig() = 0;

    // The last error, readable by the operator (never holds the certificate password).
    virtual std::string UltimoErro() const { return "NFC-e não disponível neste terminal"; }
    // The certificate ConfigCertDig loaded.
    virtual TCertificadoA1 Certificado() const { return {}; }
    // The access key and the unsigned note (with its signature template); raises
    // ENfceCampo when the record cannot make a valid note.
    virtual std::string GeraXML(const nfe::TNFCe& nota) { throw nfe::ECampo("", UltimoErro()); }
    // Validates a note (signed or not) against the schemas; false with the schema's message.
    [[nodiscard]] virtual bool ValidaXML(const std::string& xml, std::string& erro) {
        erro = UltimoErro();
        return false;
    }
    // Signs the note in place and completes its QR code and key-lookup URL (infNFeSupl).
    [[nodiscard]] virtual bool AssinaXML(std::string& xml, std::string& erro) {
        erro = UltimoErro();
        return false;
    }
    // Signs an event (<evento> with infEvento Id="ID…") in place.
    [[nodiscard]] virtual bool AssinaEvento(std::string& xml, std::string& erro) {
        erro = UltimoErro();
        return false;
    }
    // The web services; never null.
    virtual INfceSefaz& Sefaz() {
        static INfceSefazPtr s = SefazIndisponivel();
        return *s;
    }
};
using INfcePtr = std::shared_ptr<INfce>;
