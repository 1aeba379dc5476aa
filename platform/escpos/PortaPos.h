#pragma once
// Where the printer's bytes go. One port per form of the "PORTA" setting:
//
//   "COM1".."COM99"            serial port, Linux /dev/ttyS0.. (COMn -> ttyS(n-1))
//   "/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyACM0", other "/dev/tty*", "/dev/pts/N"
//                              serial port
//   "LPT1".."LPT9"             parallel port /dev/lp0..
//   "/dev/usb/lp0", "/dev/lp0", other "/dev/..."   device file (written as it is)
//   "TCP:host[:port]", "host:port"  raw TCP socket (port 9100 when omitted)
//   "RAW:queue", "CUPS:queue", or a bare name ("IMPPDV")
//                              a raw job on a CUPS queue (one job per send)
//   "FILE:path", or a path     plain file, appended to (tests, demos, logs)
//
// Serial ports are 8 data bits, no parity, 1 stop bit, at the configured baud, no
// flow control unless asked. Every failure raises EPortaPos naming the operation
// and the port ("não foi possível abrir /dev/ttyS0: Permission denied").
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zorbal::escpos {

class EPortaPos : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class TTipoPorta { Serial, Dispositivo, Tcp, Cups, Arquivo };

struct TEnderecoPorta {
    TTipoPorta tipo = TTipoPorta::Arquivo;
    std::string caminho;  // device or file path, host, or queue
    int porta = 0;        // TCP port
};

// Parses a "PORTA" value; raises EPortaPos for an empty or malformed one.
TEnderecoPorta InterpretarPorta(std::string_view porta);

struct TOpcoesPorta {
    int baud = 115200;
    bool controleFluxoHardware = false;  // RTS/CTS
    int timeoutMs = 5000;                // TCP connect and write time-out
    std::string servidorCups;            // empty: the user's default CUPS server
    std::string nomeJob = "PosPrinter";  // CUPS job name
};

class IPortaPos {
  public:
    virtual ~IPortaPos() = default;
    virtual void Abrir() = 0;
    virtual void Fechar() = 0;
    virtual bool Aberta() const = 0;
    // Writes every byte (or raises).
    virtual void Escrever(std::string_view bytes) = 0;
    // Reads what the printer answered within timeoutMs (status bytes); may be empty.
    virtual std::string Ler(size_t maximo, int timeoutMs) { return {}; }
    virtual std::string Descricao() const = 0;
};

std::unique_ptr<IPortaPos> CriarPorta(std::string_view porta, const TOpcoesPorta& opcoes = {});

// Helpers of the POSIX ports (PortaSerial.cpp, PortaArquivo.cpp, PortaTcp.cpp).
namespace detalhe {
std::unique_ptr<IPortaPos> CriarPortaSerial(std::string caminho, const TOpcoesPorta& o);
std::unique_ptr<IPortaPos> CriarPortaArquivo(std::string caminho, bool dispositivo);
std::unique_ptr<IPortaPos> CriarPortaTcp(std::string host, int porta, const TOpcoesPorta& o);
std::unique_ptr<IPortaPos> CriarPortaCups(std::string fila, const TOpcoesPorta& o);
// Writes all of buf to fd, retrying on EINTR/EAGAIN (waiting up to timeoutMs for
// the descriptor to drain); raises EPortaPos naming `oque`.
void EscreverTudo(int fd, std::string_view buf, int timeoutMs, const std::string& oque);
std::string LerDisponivel(int fd, size_t maximo, int timeoutMs, const std::string& oque);
}  // namespace detalhe

}  // namespace zorbal::escpos
