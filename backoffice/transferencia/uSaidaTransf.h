#pragma once
// How the transfer program (bin/TavTrfPDV) ends, and what the main screen makes of it.
// The terminal only starts the program; it learns the outcome of a run from its exit
// status, so the program and the screen share these values and nothing else.
namespace Transf {

enum class TSaida : int {
    Enviado = 0,        // the back office was reached; everything pending was sent (or nothing was)
    SemRetaguarda = 1,  // the back office could not be reached, or refused the login
    FalhaLocal = 2,     // the local databases or the settings could not be read
    OutraCopia = 3,     // another copy was running: this one did nothing
    ComRecusas = 4,     // the back office was reached; some records were refused and set aside
};

// The main screen's network icon (imgErr_Net) means "the last transfer could not reach
// the back office".
enum class TIconeRede { Apaga, Mostra, Mantem };

// `status`: the exit status of a run (128 + n when signal n ended it).
inline TIconeRede IconeRedeApos(int status) {
    switch (status) {
        case int(TSaida::Enviado):
        case int(TSaida::ComRecusas):
            return TIconeRede::Apaga;
        case int(TSaida::OutraCopia):
            return TIconeRede::Mantem;
        default:
            // Unreachable back office, local failure, a crash or a kill: the records wait.
            return TIconeRede::Mostra;
    }
}

}  // namespace Transf
