#pragma once
// TProduto: the current item of the sale. It turns a typed or scanned code into
// a priced, taxed sale line: finds the item in the item database, reads the two
// in-store label forms (weight-priced labels of the label-printing scale, and
// internal 13-digit codes), asks the operator for what the item still needs (a
// quantity, a line total, a price, or a weight from the serial scale), computes
// the line total under the truncation or the rounding rule, and classifies the
// line for the fiscal document (CFOP, ICMS CST/CSOSN, ICMS, PIS and COFINS).
//
// For each line the caller sets `cod` (and the quantity when the operator typed
// a multiplier, `psq` "S" for a price check), calls busca, reads the fields or
// TraduzErroProduto, hands the line on, and calls limpa.
//
// Files:
//   uProdutoEcf.h         the item as the fiscal core sees it (IProduto)
//   uProduto.cpp          construction, configuration, writers, limpa, texts
//   uProduto_busca.cpp    busca: lookup by code, labels, pricing, classification
//   uProduto_balanca.cpp  the scale: set-up, the weighing loop and its event
//   uProdutoValores.*     the exact money arithmetic of a line
//
// Prompts go through the operator port (IOperador: TfQuant, TFTotal, TFPegVnd);
// the weighing loop pumps it and reads Escape through KeyIsDown.
// All calls come from the user-interface thread.
#include <memory>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/uStructs.h"

class TBalanca;
class iControllerEntityProdutos;

// Result codes of busca.
namespace ResultadoProduto {
constexpr int Pronto = 0;
constexpr int Desistencia = -1;    // empty code, Escape at the scale, no positive total/price
constexpr int Balanca = -2;        // "Produto de Balança"
constexpr int QtdInvalida = -3;    // "Quantidade Inválida"
constexpr int FalhaGeral = -4;     // "Falha Geral"
constexpr int Fracionamento = -5;  // "Fracionamento Inválido"
constexpr int NaoCadastrado = -6;  // "Produto não Cadastrado"
constexpr int SemPreco = -7;       // "Produto sem Preço": a rule would divide by a zero price
}  // namespace ResultadoProduto

class TProduto {
  public:
    // Reads config.ini ("SISTEMA", "BALANCA"), obtains the catalogue controller
    // and, when "PESO VARIAVEL" starts with "B", sets up the scale. A scale that
    // cannot be set up is left out; the object still serves other items.
    TProduto();
    ~TProduto();
    TProduto(const TProduto&) = delete;
    TProduto& operator=(const TProduto&) = delete;

    // Looks `cod` up with the current quantity, search flag and settings;
    // 0 when the line is ready, else a ResultadoProduto code. A code that is not
    // plain decimal digits is simply not found. How the unusual cases end:
    //  - a rule that would divide by a zero effective price (label, line-total
    //    prompt, requantification in NFC-e/SAT rounding mode, a scale reading):
    //    -7, before any prompt or reading;
    //  - a weighed item to be read from a scale that could not be set up or is
    //    gone: -4; a scale that fails during the reading: -4;
    //  - a taxed ICMS row whose code is not a rate: -4;
    //  - a quantity derived from a total that comes out as 0, or a typed total
    //    that prices to 0.00: -3;
    //  - a variable-quantity item with quantity 1 and no rule for it: one unit
    //    at its price; a weighed item with an unknown "PESO VARIAVEL": -2.
    // The total of an earlier line is never handed back.
    int busca();
    // Resets the line fields between lines (settings, ecf_model, crt, dec,
    // caixa, trn and vndEfet stay).
    void limpa();
    // The quantity as shown: "#########0" when whole, "#####0." + dec zeros
    // otherwise (decimal comma).
    std::string QtdMask() const;
    // The text of a result code; empty for 0, -1 and unknown codes.
    static std::string TraduzErroProduto(int cod);
    // The distinct ICMS tax codes of the item database (IcmImp), in order.
    std::vector<std::string> ListarAliquotas();
    // The scale's weight-read event: takes a weight into the line, or leaves
    // the reading pending (no valid weight, or one under the minimum).
    void balLePeso(double Peso, const std::string& Resposta);

    // ---- properties with effects ----
    double qtd() const { return Fqtd; }
    void Setqtd(double v) { Fqtd = (v == 0) ? 1 : v; }  // 0 stores 1
    const std::string& ecf_model() const { return Fecf_model; }
    void Setecf_model(const std::string& v);  // also sets dec: 4 for "NFC"/"SAT", else 3
    int dec() const { return Fdec; }
    const std::string& trunca() const { return Ftrunca; }  // first letter of "TRUNCAR"
    int LendoBal() const { return FLendoBal; }
    // -1 while a reading is awaited; 0 ends a pending reading (the screen's Escape).
    void SetLendoBal(int v) { FLendoBal = v; }
    // The scale, when one is configured and could be set up.
    TBalanca* bal() const { return Fbal.get(); }
    // After a lookup that ended in FalhaGeral because of the scale (not set up,
    // unplugged, not answering): which scale and what happened, for the cashier;
    // empty otherwise.
    const std::string& ErroBalanca() const { return FErroBalanca; }

    // ---- plain properties ----
    std::string cod;  // code typed or scanned; the product code of a label
    std::string cba;  // code under which the item was found
    int cint = 0;     // IteInt
    std::string dsc;  // IteDsc + " " + IteDsd, trimmed
    std::string dsd;
    std::string und = "UN";
    int emb = 1;
    int bai = 1;
    std::string tip = "N";  // "P" weighed, "V" variable quantity, else whole units
    std::string grp;        // "A": alcoholic drinks
    std::string ori = "0";
    std::string ncm;
    std::string cest;
    Currency vnd;              // normal price
    Currency vnp;              // alternative price
    Currency vndEfet;          // effective unit price of the line
    std::string TipVnd = "V";  // "V" selects vnd, anything else vnp
    Currency tot;              // line total
    Currency cst;              // item cost (set by callers only)
    double ImpFed = 0, ImpEst = 0, ImpMun = 0;
    TIcm icm;
    TPIS pis;
    TPIS cof;
    std::string psq = "N";  // "S": price check, no prompt and no scale
    std::string crt = "1";  // tax regime: "1" Simples Nacional
    std::string PVar;       // first letter of "PESO VARIAVEL"
    double PesMin = 0;      // minimum scale weight, kg (0: none)
    int CodBal = 4;         // length of the product code inside a scale label
    std::string VersaoCarga;
    int caixa = 1;
    int trn = 0;

  private:
    // Looks `codigo` up in the catalogue and copies the item; true when found.
    bool achaItem(const std::string& codigo);
    void copiaItem();
    void copiaVazio();
    bool modoTrunca() const { return Ftrunca == "S"; }
    bool modoCfe() const { return Fecf_model == "NFC" || Fecf_model == "SAT"; }
    // Pricing by kind and by label form; each answers a result code.
    int precoPesavel(bool& achado);
    int precoUnitario();
    int precoEtiqueta(bool& achado);
    int leBalanca(bool& achado);
    int classifica();
    void configuraBalanca();

    double Fqtd = 1;
    std::string Fecf_model;
    int Fdec = 3;
    std::string Ftrunca;
    int FLendoBal = 0;
    int FCntPes = 0;
    std::unique_ptr<TBalanca> Fbal;
    std::string FPortaBal;  // the configured port, named in the scale's errors
    std::string FModeloBal;
    std::string FErroBalanca;
    std::shared_ptr<iControllerEntityProdutos> FProdutos;
};
