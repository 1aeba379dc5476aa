#pragma once
// The NFC-e engine this terminal carries: INfce over the builder (NFCeXml), the schema
// validation (Esquemas), the signer (Assinador), the QR code (QrCodeNFCe) and a
// web-service client given at construction or later (SefazIndisponivel() until one is).
// Its files live below the installation root: dat/certs/ (the A1 PKCS#12 files),
// dat/SCHEMAS/ (the NF-e schemas), dat/nfce-urls.ini (the QR addresses).
#include <memory>
#include <mutex>

#include "platform/nfe/Assinador.h"
#include "platform/nfe/INfce.h"
#include "platform/nfe/INfceDocumento.h"
#include "platform/nfe/QrCodeNFCe.h"

class TNfceMotor : public INfce, public INfceDocumento {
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
    void DefineVersaoQrCode(int v) override { versaoQr_ = v == 3 ? 3 : 2; }
    void DefineSefaz(INfceSefazPtr s) override;
    TCertificadoA1 Certificado() const override;
    std::string GeraXML(const nfe::TNFCe& nota) override;
    [[nodiscard]] bool ValidaXML(const std::string& xml, std::string& erro) override;
    [[nodiscard]] bool AssinaXML(std::string& xml, std::string& erro) override;
    [[nodiscard]] bool AssinaEvento(std::string& xml, std::string& erro) override;
    [[nodiscard]] bool AssinaInutilizacao(std::string& xml, std::string& erro) override;
    INfceSefaz& Sefaz() override { return *sefaz_; }

    const nfe::TTabelaUrls& Urls() const { return urls_; }
    std::string PastaEsquemas() const;

  private:
    bool assinaPorId(std::string& xml, const char* elemento, std::string& erro);
    TNfceParametros p_;
    INfceSefazPtr sefaz_;
    nfe::TAssinador assinador_;
    nfe::TTabelaUrls urls_;
    std::string pastaCertificados_, pastaEsquemas_, tabelaUrls_;
    int versaoQr_ = 2;
    std::string carregado_;  // folder|serial|password digest of the certificate loaded
    std::string erro_;
};
