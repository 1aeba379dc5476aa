#pragma once
// The online states of the fiscal core (TEcf::OnLine, FOB) and the scoped reprint mode.
//
// The state is kept as the number the terminal has always used: it is read from
// "NFISC INICIAL" of config.ini (FNFiIni) and is what the menus switch between, so any
// number may arrive; these names are the ones the core acts on.
#include <string>

class TEcf;

namespace ModoOnLine {
// Everything goes to the device as it happens.
inline constexpr int Normal = 0;
// Only totals and records are kept; the device is left alone (SAT and NFC-e sales until
// the document is issued, a fiscal printer without a terminal number).
inline constexpr int SoRegistros = 21;
// The state a Z reduction or the database maintenance leaves a SAT/NFC-e terminal in.
inline constexpr int Reduzido = 25;
// Replaying a stored sale: no new records, no on-screen list, the totals cleared at the
// closing.
inline constexpr int Reimpressao = 99;
}  // namespace ModoOnLine

// The kind of a fiscal device. config.ini and the records name them as text ("ECF" or the
// printer's brand, "NFISC", "SAT", "NFC"); the core compares kinds, never text.
enum class TDispositivo {
    Nenhum,     // no device
    Ecf,        // a fiscal printer (any brand name)
    NaoFiscal,  // the non-fiscal receipt printer ("NFISC")
    Sat,        // the SAT unit ("SAT")
    Nfce,       // NFC-e issuing ("NFC")
};
// The kind a device name of config.ini selects: "" none, "SAT", "NFC", "NFISC", and any
// other name a fiscal printer.
TDispositivo DispositivoDoNome(const std::string& nome);
// The text of a kind where text is what is stored or shown: "ECF", "NFISC", "SAT", "NFC", "".
std::string NomeDoDispositivo(TDispositivo d);
// SAT or NFC-e: the sale keeps totals and records until its electronic document is issued.
inline bool EhDocumentoEletronico(TDispositivo d) {
    return d == TDispositivo::Sat || d == TDispositivo::Nfce;
}

// Puts the fiscal core in the reprint mode for as long as it lives and gives back the
// state it found on every way out, an exception included. Callers used to set 99 and
// restore by hand; a throw in between left the terminal unable to record a sale.
class TModoReimpressao {
  public:
    explicit TModoReimpressao(TEcf& ecf);
    // Gives back `volta` instead (the main screen's saved state, tmpFOB).
    TModoReimpressao(TEcf& ecf, int volta);
    ~TModoReimpressao();
    TModoReimpressao(const TModoReimpressao&) = delete;
    TModoReimpressao& operator=(const TModoReimpressao&) = delete;

  private:
    TEcf& FEcf;
    int FAntes;
};
