// scale-emulator: a serial scale on a pseudo-terminal, for demos and manual tests.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tools/scale-emulator/EmuladorBalanca.h"

using namespace emuladorbalanca;

namespace {
// Set only while Aguarda runs, so the signal handler never reaches an emulator that is not yet
// started or already gone.
TEmuladorBalanca* g_emulador = nullptr;

// Only async-signal-safe work here: Para() writes one byte to a pipe.
void AoSinal(int) {
    if (g_emulador) g_emulador->Para();
}

// Prints usage to stdout; main returns 0 right after it.
void Ajuda() {
    std::cout <<
        R"(usage: scale-emulator [options]

Opens a pseudo-terminal, prints its slave path and answers weight requests on it
like a serial checkout scale, until interrupted (Ctrl-C) or an "unplug" step.

  --protocol NAME   toledo (default), filizola, toledo2180, urano, magellan;
                    also the terminal's model names uranopop (as urano) and
                    lucastec, magna, digitron (as toledo)
  --weight KG       answer a fixed weight, e.g. 1.250 (the default is 1.250)
  --script LIST     answer each request with the next step, the last repeating:
                    a weight in kg, unstable, negative, overload, silent,
                    garbage, unplug (close the pty), cut (half an answer,
                    then close); STEP*N repeats a step, e.g.
                    --script 0.030*4,unstable,1.250
  --unstable        same as --script unstable
  --negative        same as --script negative
  --overload        same as --script overload
  --silent          same as --script silent (never answers)
  --garbage         same as --script garbage
  --unplug-after N  close the pty at request N+1 (after N answers)
  --byte-gap MS     pause between the bytes of an answer
  --link PATH       also make PATH a symbolic link to the slave (e.g. /tmp/balanca),
                    removed on exit
  --help            this text

The slave path is printed on stdout as "slave: /dev/pts/N"; point the terminal's
"BALANCA"/"PORTA" at it. Every request is reported on stderr.
)";
}
}  // namespace

// Options are parsed left to right, and a later script option replaces an earlier one, so
// "--weight 2 --unstable" answers unstable. Any parse error, bad script or failure to start ends
// with exit status 2.
int main(int argc, char** argv) {
    std::string protocolo = "toledo";
    std::string roteiro = "1.250";
    std::string link;
    // -1 leaves the script as given. A value of 0 or more truncates the script to that many
    // answers and appends an unplug.
    int desligaApos = -1;
    int intervalo = 0;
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
            } else if (a == "--protocol")
                protocolo = valor();
            else if (a == "--weight" || a == "--script")
                roteiro = valor();
            else if (a == "--unstable")
                roteiro = "unstable";
            else if (a == "--negative")
                roteiro = "negative";
            else if (a == "--overload")
                roteiro = "overload";
            else if (a == "--silent")
                roteiro = "silent";
            else if (a == "--garbage")
                roteiro = "garbage";
            else if (a == "--unplug-after")
                desligaApos = std::stoi(valor());
            else if (a == "--byte-gap")
                intervalo = std::stoi(valor());
            else if (a == "--link")
                link = valor();
            else
                throw std::invalid_argument("unknown option " + a + " (see --help)");
        }
        auto passos = LeRoteiro(roteiro);
        // For example, --script 1.0,2.0 --unplug-after 3 gives 1.0, 2.0, 2.0, unplug.
        // --unplug-after 0 gives only unplug, so the first request closes the pty.
        if (desligaApos >= 0) {
            // The script's first N answers (its last step repeating), then unplug.
            std::vector<TPasso> ate;
            for (int n = 0; n < desligaApos; ++n)
                ate.push_back(passos[std::min(size_t(n), passos.size() - 1)]);
            ate.push_back(TPasso{TPasso::Tipo::Desliga, 0});
            passos = ate;
        }
        TEmuladorBalanca emulador(ProtocoloPorNome(protocolo), passos);
        emulador.IntervaloEntreBytes(intervalo);
        // Runs on the emulator's thread. Control bytes and bytes from 0x7F up are shown as <HH>,
        // so a Toledo 1.25 kg frame prints as <02>01250<03>.
        emulador.AoPedido([](int n, const std::string& resposta) {
            std::string legivel;
            for (unsigned char c : resposta) {
                char b[8];
                if (c < 0x20 || c >= 0x7F)
                    std::snprintf(b, sizeof b, "<%02X>", c);
                else
                    b[0] = char(c), b[1] = 0;
                legivel += b;
            }
            std::cerr << "request " << n << ": " << (resposta.empty() ? "(no answer)" : legivel) << std::endl;
        });
        emulador.Inicia();
        // Any existing file at PATH is removed first so symlink can create it there. A failed link
        // only warns, and the emulator keeps running.
        if (!link.empty()) {
            ::unlink(link.c_str());
            if (::symlink(emulador.Escravo().c_str(), link.c_str()) != 0)
                std::cerr << "cannot link " << link << ": " << std::strerror(errno) << "\n";
        }
        // Printed after Inicia, once the path is known, and flushed so a program reading stdout
        // sees it at once.
        std::cout << "slave: " << emulador.Escravo() << std::endl;

        // The pointer is set before the handlers are installed, so a caught signal always finds
        // the emulator. Before this point, a signal's default action ends the process.
        g_emulador = &emulador;
        // The zeroed sigaction has no flags and an empty mask. The handler only wakes the emulator
        // thread through Para.
        struct sigaction sa {};
        sa.sa_handler = AoSinal;
        ::sigaction(SIGINT, &sa, nullptr);
        ::sigaction(SIGTERM, &sa, nullptr);
        // Returns when a signal's Para stops the thread or an unplug step ends it.
        emulador.Aguarda();
        // Cleared before the emulator goes out of scope, so a late signal does nothing.
        g_emulador = nullptr;
        if (!link.empty()) ::unlink(link.c_str());
        // Pedidos also counts silent and unplug requests.
        std::cerr << "requests: " << emulador.Pedidos() << (emulador.Desligado() ? " (unplugged)" : "")
                  << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "scale-emulator: " << e.what() << "\n";
        return 2;
    }
}
