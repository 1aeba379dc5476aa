#pragma once
// Confirms the cancellation of a sale, with its reason when one is asked for.
#include <string>
#include <vector>

#include "entities/tavri.controller.entity.Motivos.h"
#include "frontend/dialogs/logic/ListasDialogos.h"
#include "frontend/dialogs/uDlgBase.h"

class QComboBox;
class QPushButton;

class TfConfCncCup : public TDlgBase {
  public:
    explicit TfConfCncCup(QWidget* pai = nullptr, iControllerEntityMotivosPtr motivos = nullptr);

    std::string PedirMotivo;      // "S" asks for a reason
    std::string Resultado = "N";  // "S" or "N"
    int motivo = 0;               // code of the reason, 0 for the fixed one

    QComboBox* cbxMot = nullptr;
    QPushButton* btnSim = nullptr;
    QPushButton* btnNao = nullptr;
    bool LetrasLiberadas() const { return liberado_; }

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void saiuDe(QObject* campo) override;
    void aoMostrar() override;

  private:
    void libera();
    void responde(bool sim);
    iControllerEntityMotivosPtr FMotivos;
    bool liberado_ = false;
};
