#pragma once
// The operator port on the Qt screens. Status texts go to whichever window
// shows them (the splash at start-up); dialogs are added by the screens.
#include <QPointer>
#include <functional>
#include <string>

#include "common/ports/IOperador.h"
#include "frontend/common/uAcoCfe.h"

class TOperadorQt : public IOperador {
  public:
    std::function<void(const std::string&)> aoStatus;
    std::function<void()> aoErro;

    void Status(const std::string& texto) override;
    void MostraErro() override;
    void ProcessMessages() override;
    bool KeyIsDown(int tecla) override;
    void Espera(int ms) override;

    // The dialogs of the checkout (frontend/dialogs), each shown modally over
    // the active window and read back from its fields.
    void TfMessQPara(const std::string& linha1, const std::string& linha2) override;
    void TfMessQParaTempo(const std::string& linha1, const std::string& linha2, int segundos) override;
    bool TFMessageFec(const std::string& titulo, const std::string& linha1,
                      const std::string& linha2) override;
    // The notice stays up, not blocking, until `ms` passed (0: until the next one).
    void TfMessNPara(const std::string& linha1, const std::string& linha2, int ms) override;
    // The notice titled "title (n)", n counting down the seconds left every 200 ms, that
    // closes by itself when they run out.
    void TfMessNParaContagem(const std::string& titulo, const std::string& linha1, const std::string& linha2,
                             int segundos) override;
    // The "ENVIANDO EMAIL" window (frontend/dialogs/uEnvEmailJanela.h), one at a time.
    void EnviandoEmailAbre(const std::string& endereco) override;
    void EnviandoEmailFecha() override;
    double TfQuant(int decimais) override;
    Currency TFTotal() override;
    Currency TFPegVnd(const std::string& titulo, const std::string& rotulo) override;
    TIdOper PedeUsuario() override;
    TRespSangria PedeSangria(const std::string& labMot, const std::string& motivo) override;
    bool TFMessageSan(const std::string& titulo, const std::string& motivo, const std::string& responsavel,
                      const std::string& dinheiro) override;
    int PedeTransacao(const std::string& operacao, const std::string& dha,
                      const std::string& modEcf) override;
    TRespCancelamento ConfirmaCancelamento(const std::string& pedirMotivo) override;
    TRespDatas PedeDataArquivoFiscal() override;
    TRespDatas PedePeriodoExpXML() override;
    TRespDatas PedeLeituraMemoriaFiscal() override;
    std::string PedeDocAlcool() override;
    std::string PesquisaItem(const std::string& letra) override;
    TRespItemDev EscolheItemDev(int pdv, const std::string& dha, int trn) override;
    TIdOper EscolheVendedor() override;
    int EscolheLinha(const std::string& titulo, const std::vector<std::string>& linhas) override;
    TIdCons IdentificaConsumidor() override;
    Currency PedeDesconto(Currency total) override;

    // The progress window of an electronic fiscal document (TfAcoCfe): not modal, on top,
    // kept up while the core works and repainted at each line; one at a time.
    void AcoCfeAbre(const std::string& oque) override;
    void AcoCfeMostra(const std::string& texto, const std::string& linha) override;
    void AcoCfeMostraCrt(const std::string& texto) override;
    void AcoCfeMostraCrtValidade(const std::string& texto, double validade) override;
    void AcoCfeFecha() override;
    // The window showing now (null when none), for the screens' tests.
    TfAcoCfe* AcoCfe() const { return FAcoCfe.data(); }

  private:
    QPointer<TfAcoCfe> FAcoCfe;
};
