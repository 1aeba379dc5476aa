#pragma once
// TFArqEnv: the small borderless window shown while a day file goes to the file server
// ("Enviando Arquivo...", "Excluindo Arquivo...") with the transfer's bar prgEnvia. The
// work is TArqEnv's (fiscal/uEnvArq.h); made, it has the remote database connected, and
// a database that cannot be reached makes the constructor throw.
//
// The cashier cannot close it: Escape does nothing while a file is on its way.
#include "fiscal/uEnvArq.h"
#include "frontend/dialogs/uDlgBase.h"

class QFrame;
class QLabel;
class QProgressBar;

class TFArqEnv : public TDlgBase, public IArqEnv, public IArqEnvTela {
  public:
    TFArqEnv(const TConfigNfp& cfg, IOperador& op, QWidget* pai = nullptr);
    ~TFArqEnv() override;

    [[nodiscard]] bool Enviar(const TNFP& nfp, int terminal, const std::string& local,
                              const std::string& remoto) override;
    [[nodiscard]] bool Delete(const std::string& remoto) override;
    std::string UltimoErro() const override { return FEnv ? FEnv->UltimoErro() : std::string(); }

    QFrame* panel = nullptr;
    QLabel* img = nullptr;
    QProgressBar* prgEnvia = nullptr;
    QLabel* labFaz = nullptr;

    // What the transfer shows (IArqEnvTela).
    void Rotulo(const std::string& texto) override;
    void Mostra() override;
    void Progresso(std::int64_t feito, std::int64_t total) override;
    void Fecha() override;

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    std::unique_ptr<TArqEnv> FEnv;
};
