// scale-read: asks a serial scale for weights through the terminal's own driver.
// For demos against scale-emulator and for checking a real scale at the till.
#include <iostream>
#include <string>

#include "platform/scale/BalancaSerial.h"
#include "platform/scale/ComponenteBalanca.h"

namespace {
// Prints usage to stdout; main returns 0 right after it.
void Ajuda() {
    std::cout << R"(usage: scale-read --port PORT [options]

Reads weights from a serial scale with the terminal's driver and prints each
reading: status, weight (kg, or the code <= 0 for no valid weight) and raw answer.

  --port PORT     COM1, ttyUSB0 or a path such as /dev/pts/3 (required)
  --model NAME    TOLEDO (default), FILIZOLA, TOLEDO2180, URANO, LUCASTEC, MAGNA,
                  DIGITRON, MAGELLAN, URANOPOP
  --baud N        2400 (default), 1200 ... 115200
  --count N       readings to take (default 1)
  --timeout MS    time-out of each reading (default 1000)
  --log FILE      also write the device log to FILE
  --help          this text
)";
}
}  // namespace

// Options are read left to right, and a later repeat wins. valor takes the next argument and moves
// i past it, throwing when the option comes last. Numeric options go through std::stoi, whose
// invalid_argument or out_of_range lands in the same catch as an unknown option and gives exit
// status 1. After Ativar, each of the --count readings waits up to --timeout ms and prints status,
// weight and readable answer bytes. A --count of 0 or less takes no reading.
int main(int argc, char** argv) {
    TBalanca bal;
    int vezes = 1;
    int timeout = 1000;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            auto valor = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
                return argv[++i];
            };
            if (a == "--help" || a == "-h") {
                Ajuda();
                return 0;
            } else if (a == "--port")
                bal.Config.porta = valor();
            else if (a == "--model")
                bal.Config.modelo = valor();
            else if (a == "--baud")
                bal.Config.baud = std::stoi(valor());
            else if (a == "--count")
                vezes = std::stoi(valor());
            else if (a == "--timeout")
                timeout = std::stoi(valor());
            else if (a == "--log")
                bal.Config.arqLog = valor();
            else
                throw std::invalid_argument("unknown option " + a + " (see --help)");
        }
        bal.Ativar();
        std::cout << "model " << bal.Modelo() << " on " << CaminhoPorta(bal.Config.porta) << "\n";
        for (int n = 1; n <= vezes; ++n) {
            bal.LePeso(timeout);
            const TLeitura& l = bal.UltimaLeitura();
            // std::endl flushes each line, so readings show as they arrive even when output is
            // piped.
            std::cout << n << ": " << NomeStatus(l.status) << " " << l.peso << " ["
                      << BytesLegiveis(l.resposta) << "]" << std::endl;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "scale-read: " << e.what() << "\n";
        return 1;
    }
}
