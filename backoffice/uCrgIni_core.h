#pragma once
// The master-data download run by the download screen TFCrgIni: items, ICMS
// rates and units into the item database; customers, users, card types and
// reasons into the transaction database.
//
// Qt-free. The screen implements ICrgIniTela (its label, its progress bar and
// the message pump) and calls Executa() once, when it becomes active.
//
// Rows are stored as they arrive from the back office, one row at a time, so a
// catalogue of a million items never sits in memory. Each table is replaced
// inside one transaction of its own: it is begun and the table emptied when the
// server's dataset starts, and committed only when the whole dataset arrived and
// every row was stored. A fetch that fails (time-out, HTTP error, refusal,
// broken answer) or a row that cannot be stored (a field the dataset lacks, a
// database error) rolls the transaction back: the table keeps what it had.
#include <cstdint>
#include <memory>
#include <string>

class iModelServicoCargaInicial;

// What the run shows while it works.
class ICrgIniTela {
  public:
    virtual ~ICrgIniTela() = default;
    // The status line (labCrg).
    virtual void Texto(const std::string& texto) = 0;
    // The progress bar (pgCrg).
    virtual void BarraMax(int64_t maximo) = 0;
    virtual void BarraPos(int64_t posicao) = 0;
    // Let pending window messages run (repaint, keys).
    virtual void ProcessMessages() = 0;
};

// Which download: 0 complete, 1 customers, 2 users, 3 parameters (card types and reasons).
enum TCrgTipo { kCrgCompleta = 0, kCrgClientes = 1, kCrgUsuarios = 2, kCrgParametros = 3 };

// Status texts of the run.
inline constexpr const char* kMsgTrabalhosIniciais = "Trabalhos Iniciais";
inline constexpr const char* kMsgReparando = "Reparando Banco de Dados";
inline constexpr const char* kMsgFalhaCarga = "Ocorreram erros na Carga - <ESC>";
inline constexpr const char* kPrefixoJaCarga = "Ja Carga : ";
// "Carga executada com " + "Sucesso" or "Erros" + " <ESC>".
std::string MsgFimCarga(bool sucesso);

class TDM;

class TCrgIni {
  public:
    // The download window and the data module (its error log), from whoever runs the load.
    TCrgIni(ICrgIniTela& tela, TDM& dm) : FTela(tela), FDM(dm) {}

    int crg = 0;            // which download (TCrgTipo)
    int fil = 0;            // branch number
    int ecf = 0;            // terminal number
    std::string DspFiscal;  // "SAT", "NFC", "ECF" or empty
    std::string FToken;     // token of this run, empty until obtained

    // The run. 0 when every download selected by `crg` went through, -1 otherwise
    // (including when no token could be had: then nothing was replaced).
    int Executa();
    // Whether the screen closes now that the run returned. It stays open only
    // when the login answered without a token (the run stopped before anything).
    bool FechaTela() const { return FFecha; }
    // After a failed run: what failed and why, for the cashier ("Itens",
    // "HTTP 500 ..."); empty after a good run.
    const std::string& OQueFalhou() const { return FOQue; }
    const std::string& Motivo() const { return FMotivo; }

  private:
    struct TDescarga;
    int Grupo(const TDescarga* const* descargas, int n, iModelServicoCargaInicial& srv);
    int GrupoItens(iModelServicoCargaInicial& srv);
    int Baixa(const TDescarga& d, iModelServicoCargaInicial& srv);
    void MostraTexto(const std::string& texto);
    void Falha();

    ICrgIniTela& FTela;
    TDM& FDM;
    bool FFecha = true;
    std::string FOQue, FMotivo;
};
