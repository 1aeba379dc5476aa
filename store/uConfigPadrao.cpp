// The configuration file written on a new installation: every key the terminal
// reads, with its default, commented.
#include "store/uInstalacao.h"

namespace Instalacao {

const std::string& ConfigIniPadrao() {
    static const std::string s = R"INI(; ZORBAL PDV - configuration
; Lines starting with ';' are comments. Section and key names are matched
; without regard to case. Values shown are the defaults used when a key is absent.

[SISTEMA]

[SERVIDOR PDV]

[SERVER]

[ECF]
; MARCA=NFISC

[RECIBOS]

[GAVETA]

[MENU]

[BALANCA]

[SAT]

[IMPSAT]

[POSPRINTER]

[NFC]

[IMPNFC]

[NCF]

[NFP]

[TEF]
)INI";
    return s;
}

}  // namespace Instalacao
