#pragma once
// IBalanca over a serial port: one protocol object says what to send and how to
// read the answer; this class owns the port, the time-outs and the device log.
#include <memory>

#include "platform/scale/Balanca.h"
#include "platform/scale/PortaSerial.h"
#include "platform/scale/ProtocoloBalanca.h"

class TBalancaSerial : public IBalanca {
  public:
    TBalancaSerial(std::string modelo, IProtocoloBalancaPtr protocolo);
    ~TBalancaSerial() override;

    void Ativar(const TConfigBalanca& cfg) override;
    void Desativar() override;
    bool Ativo() const override { return porta_ != nullptr; }
    std::string Modelo() const override { return modelo_; }
    TLeitura LePeso(int timeoutMs) override;

  private:
    void Log(const std::string& linha) const;

    std::string modelo_;
    IProtocoloBalancaPtr protocolo_;
    std::unique_ptr<TPortaSerial> porta_;
    TConfigBalanca cfg_;
};

// Bytes as a readable text for logs: "<STX>01250<ETX>", other control bytes as
// "<1F>".
std::string BytesLegiveis(std::string_view bytes);
