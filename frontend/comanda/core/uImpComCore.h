#pragma once
// TImpCom: what the comanda screen (TFImpCom) does, without the window. The operator
// types a comanda number; the back office answers the order behind it and its lines
// (event "ComandaPDV", docs/backoffice-protocol.md); on "S" every line is rung up in
// the open sale through the main screen's own code entry, with its quantity, and the
// sale records which comanda went into it (tmcom000, through the fiscal core).
//
// The screen holds a back-office token from the moment it shows until it closes.
// Everything runs on the user-interface thread, as the main screen does.
#include <optional>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/ports/IOperador.h"
#include "common/uStructs.h"
#include "fiscal/uEcfResultados.h"

class TMainVenda;

// One line of the order, with the grid's captions.
struct TLinhaOrc {
    int OrcSeq = 0;      // "SEQ"
    double OrcQtd = 0;   // "QUANT"
    std::string PreDsc;  // "DESCRIÇÃO DO PRODUTO"
    std::string OrcEmb;  // "EMB"
    int OrcEmbQtd = 0;   // "UND"
    Currency OrcVnd;     // "VENDA"
    Currency OrcTot;     // "TOTAL"
    std::string PreCba;  // not shown: the code rung up
};

// The sale the comanda goes into.
class IVendaComanda {
  public:
    virtual ~IVendaComanda() = default;
    // Rings the code up with the quantity as if typed; true when the line is in the sale.
    [[nodiscard]] virtual bool VendeCodigo(const std::string& codigo, double qtd) = 0;
    // The link row of an imported comanda.
    [[nodiscard]] virtual TResLigaComanda LigaComanda(int num, int com) = 0;
    // Whether the comanda is already in the open sale (then it is not imported again).
    [[nodiscard]] virtual bool ComandaNaVenda(int com) = 0;
    // Whom the comanda screen tells and lets paint: the sale core's operator.
    virtual IOperador& Op() = 0;
    // A line in the installation's error log (never raises).
    virtual void GravaLog(const std::string& texto) = 0;
};

// The main screen's sale (TMainVenda) as the comanda screen uses it.
class TVendaComandaMain : public IVendaComanda {
  public:
    explicit TVendaComandaMain(TMainVenda& venda) : FVenda(venda) {}
    [[nodiscard]] bool VendeCodigo(const std::string& codigo, double qtd) override;
    [[nodiscard]] TResLigaComanda LigaComanda(int num, int com) override;
    [[nodiscard]] bool ComandaNaVenda(int com) override;
    IOperador& Op() override;
    void GravaLog(const std::string& texto) override;

  private:
    TMainVenda& FVenda;
};

// The window's side.
class IImpComTela {
  public:
    virtual ~IImpComTela() = default;
    // 435 while a number is typed, 500 (with the confirmation strip) while a comanda is shown.
    virtual void Altura(int px) = 0;
    virtual void TextoNumero(const std::string& t) = 0;
    virtual void FocaNumero() = 0;
    virtual void FocaGrade() = 0;
    // The order's lines in the grid (none: the grid is closed).
    virtual void MostraLinhas(const std::vector<TLinhaOrc>& linhas) = 0;
    virtual void Fecha() = 0;
};

namespace ImpCom {
constexpr int kLargura = 800;
constexpr int kAlturaNumero = 435;
constexpr int kAlturaComanda = 500;
constexpr int kDigitos = 6;     // the number box takes at most this many digits
constexpr int kColunaSeq = 53;  // width of the grid's first column
// The grid's captions, in column order.
inline const std::vector<std::string>& Titulos() {
    static const std::vector<std::string> t{"SEQ",   "QUANT", "DESCRIÇÃO DO PRODUTO", "EMB", "UND",
                                            "VENDA", "TOTAL"};
    return t;
}
// What the number box holds, as a comanda to look up: nothing when it is empty, 0, or
// not a number.
std::optional<int> LeNumero(const std::string& texto);
}  // namespace ImpCom

class TImpCom {
  public:
    enum class TEstado { Numero, Comanda, Fechada };

    TImpCom(IImpComTela& tela, IVendaComanda& venda);
    // Releases the token if the screen was not closed through Fecha.
    ~TImpCom();
    TImpCom(const TImpCom&) = delete;
    TImpCom& operator=(const TImpCom&) = delete;

    int pFil = 0;            // branch number
    int pEcf = 0;            // terminal number
    std::string pDspFiscal;  // fiscal device kind ("SAT", "NFC", "ECF")

    TEstado Estado() const { return FEstado; }
    // A back-office call is in progress (keys and closing wait for it).
    bool Ocupado() const { return FOcupado; }
    const std::string& Token() const { return FToken; }
    const TOrcCom& Com() const { return TCom; }
    const std::vector<TLinhaOrc>& Linhas() const { return FLinhas; }

    // The screen shows: number entry and a token. False when no token could be had
    // (the operator told): the screen is abandoned.
    [[nodiscard]] bool FormShow();
    // The number box takes the focus: number entry, no lines, the box empty.
    void edtOrcEnter();
    // Enter (Tecla::Enter) or Escape in the number box holding `texto`.
    void edtOrcKeyPress(int tecla, const std::string& texto);
    // A key in the grid: "S"/"s" imports, "N"/"n" back to the number, Escape closes.
    void dbgOrcDetKeyPress(int tecla);
    // Closes the screen and releases the token (not while a call is in progress).
    void Fecha();

    // The back office's answer for comanda `com` of branch `fil` (num -1 when it could not
    // be reached); the lines are kept for Linhas(). Raises when the lines cannot be read.
    TOrcCom Consulta(int fil, int com);

  private:
    void procura(const std::string& texto);
    void importa();
    void focaNumero();
    void registraErro(const std::string& texto);

    IImpComTela& FTela;
    IVendaComanda& FVenda;
    TEstado FEstado = TEstado::Numero;
    bool FOcupado = false;
    std::string FToken;
    std::string FDigitado;  // the number as typed, for the messages
    TOrcCom TCom;
    int FEmUso = 0;  // the other terminal that took the comanda looked up last (0: none)
    std::vector<TLinhaOrc> FLinhas;
};
