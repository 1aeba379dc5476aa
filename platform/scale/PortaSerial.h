#pragma once
// A serial port opened raw, owned by one object (closed in the destructor).
//
// Reads wait with poll() up to a time-out, so a scale that stops answering costs
// at most that time-out and never blocks the caller for good. A port that goes
// away (USB adapter pulled, pty master closed) raises ErroBalancaDesconectada.
#include <string>
#include <string_view>

#include "platform/scale/Balanca.h"

struct TParamSerial {
    int baud = 2400;
    int bitsDados = 8;
    EParidade paridade = EParidade::Nenhuma;
    int bitsParada = 1;
    EControleFluxo fluxo = EControleFluxo::Nenhum;
};

class TPortaSerial {
  public:
    // Opens `caminho` (a device path) and applies `param`. Throws ErroBalanca.
    TPortaSerial(const std::string& caminho, const TParamSerial& param);
    ~TPortaSerial();
    TPortaSerial(const TPortaSerial&) = delete;
    TPortaSerial& operator=(const TPortaSerial&) = delete;

    const std::string& Caminho() const { return caminho_; }

    // Writes every byte, waiting up to `timeoutMs` for room in the driver.
    void Escreve(std::string_view dados, int timeoutMs);
    // Waits up to `timeoutMs` for bytes and returns what arrived (empty: none).
    std::string Le(int timeoutMs);
    // Drops bytes received and not read yet (a late answer to an older request).
    void DescartaEntrada();

  private:
    [[noreturn]] void Falha(const char* operacao, int erro) const;
    std::string caminho_;
    int fd_ = -1;
};

// The device path for a "PORTA" value: "COM1" -> "/dev/ttyS0" (COMn is the n-th
// serial port, counted from 1 as the workstation numbers them), "ttyUSB0" ->
// "/dev/ttyUSB0", a path starting with '/' as it is.
std::string CaminhoPorta(const std::string& porta);
