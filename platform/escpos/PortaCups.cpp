// A CUPS queue: the bytes written between Abrir and Fechar go out as one raw job.
#include "platform/escpos/PortaPos.h"
#include "platform/rawprint/rPrint.h"

namespace zorbal::escpos::detalhe {
namespace {

// Wraps one TRawPrint: Abrir opens the device, Escrever adds bytes and Fechar ends the job.
// aberta_ makes repeated Abrir or Fechar calls do nothing.
class TPortaCups final : public IPortaPos {
  public:
    TPortaCups(std::string fila, const TOpcoesPorta& o) : fila_(std::move(fila)), raw_(o.servidorCups) {
        raw_.SetDeviceName(fila_);
        raw_.SetJobName(o.nomeJob);
    }
    // Closes without checking the result, so no exception leaves the destructor.
    ~TPortaCups() override {
        if (aberta_) raw_.CloseDevice();
    }

    void Abrir() override {
        if (aberta_) return;
        if (!raw_.OpenDevice()) throw EPortaPos(raw_.UltimoErro());
        aberta_ = true;
    }
    void Fechar() override {
        if (!aberta_) return;
        // Cleared before closing, so a failed close still leaves the port marked closed and the
        // destructor does not try again.
        aberta_ = false;
        if (!raw_.CloseDevice()) throw EPortaPos(raw_.UltimoErro());
    }
    bool Aberta() const override { return aberta_; }
    void Escrever(std::string_view bytes) override {
        if (!aberta_) throw EPortaPos("fila " + fila_ + " fechada");
        if (!raw_.WriteString(bytes)) throw EPortaPos(raw_.UltimoErro());
    }
    // Uses the same prefix that InterpretarPorta accepts, so the description can be given back as
    // a port.
    std::string Descricao() const override { return "RAW:" + fila_; }

  private:
    std::string fila_;
    rawprint::TRawPrint raw_;
    bool aberta_ = false;
};

}  // namespace

std::unique_ptr<IPortaPos> CriarPortaCups(std::string fila, const TOpcoesPorta& o) {
    return std::make_unique<TPortaCups>(std::move(fila), o);
}

}  // namespace zorbal::escpos::detalhe
