#pragma once
// The NFC-e engine this terminal carries: INfce over the builder (NFCeXml), the schema
// validation (Esquemas), the signer (Assinador), the QR code (QrCodeNFCe) and a
// web-service client given at construction (SefazIndisponivel() until one is).
#include <memory>
#include <mutex>

#include "platform/nfe/Assinador.h"
#include "platform/nfe/INfce.h"
#include "platform/nfe/QrCodeNFCe.h"

class TNfceMotor : public INfce {
public:
    explicit TNfceMotor(INfceSefazPtr sefaz = nullptr);
    bool Disponivel() const override { return true; }
    void Configura(const TNfceParametros& p) override;
    const TNfceParametros& Parametros() const override { return p_; }
    // Loads the certificate of FEmi.CrtDig.Ser from the certificate folder (kept loaded:
    // a later call with the same serial, folder and password only checks the expiry).
    // -1 when it does not load or belongs to another company (another CNPJ root); -2 expired.
    int ConfigCertDig() override;
    std::string UltimoErro() const override { return erro_; }
    TCertificadoA1 Certificado() const override;
    std::string GeraXML(const nfe::TNFCe& nota) override;
    [[nodiscard]] bool ValidaXML(const std::string& xml, std::string& erro) override;
    [[nodiscard]] bool AssinaXML(std::string& xml, std::string& erro) override;
    [[nodiscard]] bool AssinaEvento(std::string& xml, std::string& erro) override;
    INfceSefaz& Sefaz() override { return *sefaz_; }

    const nfe::TTabelaUrls& Urls() const { return urls_; }
    std::string PastaEsquemas() const;

private:
    TNfceParametros p_;
    INfceSefazPtr sefaz_;
    nfe::TAssinador assinador_;
    nfe::TTabelaUrls urls_;
    std::string carregado_;  // folder|serial|password digest of the certificate loaded
    std::string erro_;
};
