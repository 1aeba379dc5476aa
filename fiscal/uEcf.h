#pragma once
// TEcf: the one object through which the sale screen drives everything fiscal or
// printed — the fiscal device (a fiscal printer, a SAT unit or NFC-e issuing), the
// non-fiscal receipt printer, the drawer, the card-payment route, the sale's
// running totals and the cash operations.
//
// The main screen creates exactly one when it is created, calls IdEcf once when it
// is first shown, and frees it with itself. The unit is split by concern:
//   uEcf.cpp         construction, destruction, selectors, simple writers
//   uEcf_config.cpp  IdEcf: config.ini, devices, the fiscal printer's tables
//   uEcf_tabelas.cpp the name tables of config.ini (ESC/POS models,
//                    code pages, SAT test brands)
//   uEcf_recibo.cpp  the non-fiscal receipt (nf*), the POSPRINTER reports (POS*),
//                    ImpRecibo
// The sale flow, SAT, NFC-e, TEF and cash operations add their own files.
//
// Return codes follow the terminal's convention: 0 success, negative (or 1) failure,
// the operator told through the message windows of the operator port.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/DateTime.h"
#include "common/HoraLegal.h"
#include "common/uStructs.h"
#include "fiscal/IDispositivos.h"
#include "fiscal/IProduto.h"
#include "fiscal/ITelaVenda.h"
#include "fiscal/uDadosEcf.h"
#include "fiscal/uDependenciasEcf.h"
#include "fiscal/uEcfModos.h"
#include "fiscal/uEcfReceber.h"
#include "fiscal/uEcfResultados.h"
#include "fiscal/uEcf_documentos.h"
#include "fiscal/uPagVenda.h"
#include "fiscal/uRepositorioVenda.h"
#include "fiscal/uTotaisVenda.h"
#include "platform/ecf/EcfModelos.h"
#include "platform/escpos/CodePage.h"
#include "platform/escpos/Dialeto.h"
#include "platform/sat/CFeSat.h"

class TIniFile;
class iControllerEntityCupons;
namespace zorbal::escpos {
class TPosPrinter;
}
namespace zorbal::pdf {
struct TPaginaBobina;
}
namespace zorbal::rawprint {
class TRawPrint;
}

// ---- the name tables of config.ini -----------------------------------------------------

// ECF brands ("MARCA" of "ECF") and the fiscal printer model each selects: the one
// table is platform/ecf/EcfModelos.h (ModeloEcfPorMarca, EhMarcaECF).

// ESC/POS printer names ("MARCA" of "IMPSAT", "IMPNFC", "POSPRINTER"); unknown -> EPSON.
zorbal::escpos::TModeloPos ModeloPosPorMarca(const std::string& marca);
// "PAGINA DE CODIGO": "0" none, "437", "850", "852", "860", "UTF8", "1252"; nullopt otherwise.
std::optional<zorbal::escpos::TPaginaCodigo> PaginaPosPorNome(const std::string& nome);

// The SAT brands used for tests and development kits: fixed values replace the configured ones.
struct TMarcaSatTeste {
    std::string marca;
    std::string ativacao;
    std::string assinatura;
    std::string cnpjEmitente;
    std::string ieEmitente;
    std::string cnpjSwHouse;
    std::string pathDll;
};
std::optional<TMarcaSatTeste> MarcaSatTeste(const std::string& marca, const TPastas& pastas);
// The software house's CNPJ sent to the SAT.
std::string CnpjSoftwareHouse();
// The SAT simulator's library (outside the installation below `pastas`).
std::string PathDllSimulador(const TPastas& pastas);

// The CF-e payment of a sale's payment row: kind (PagEsp), amount, the card's kind ("C",
// "D" or empty) and its acquirer's code (0 when unknown).
zorbal::sat::TCFePagamento PagamentoSat(const std::string& esp, Currency valor, const std::string& tipoCartao,
                                        int credenciadora);

// The serial number of a terminal whose fiscal device is not a fiscal printer.
inline constexpr const char* kSerieNaoFiscal = "000000000000000";

class TEcf {
  public:
    // `deps` complete (uDependenciasEcf.h); raises TDependenciasIncompletas naming the field
    // an incomplete record lacks.
    explicit TEcf(TDependenciasEcf deps);
    virtual ~TEcf();
    TEcf(const TEcf&) = delete;
    TEcf& operator=(const TEcf&) = delete;

    // What the core works with (uDependenciasEcf.h): every operation of the core reaches the
    // operator, the clock and the transaction database through these.
    IOperador& Op() const { return FOpSemAviso ? *FOpSemAviso : FDeps.Op(); }
    // The clock as the legal time of the emitter's place (common/HoraLegal.h): the zone
    // config.ini names ([SISTEMA] FUSO HORARIO) or the emitter's state's; before the emitter
    // is known (and in the modes that never load it), the machine's. Documents, receipts,
    // the sale's stamps and the names of logs all take their time from here.
    THoraLegal AgoraLegal() const;
    TDateTime Agora() const { return AgoraLegal().local; }
    TSQLiteConexaoPtr Banco() const { return FDeps.Banco(); }
    // The sale's records on that database: every read and write of a sale's rows.
    TRepositorioVenda Vendas() const { return TRepositorioVenda(Banco()); }
    TFabricaDispositivos Dispositivos() const { return FDeps.Dispositivos(); }
    TPastas Pastas() const { return FDeps.Pastas(); }
    // Appends a line to the installation's error log (log/logErro.log), stamped by the core's
    // clock. Never raises.
    void GravaLog(const std::string& texto) const;
    // The system record was changed by the core, or is about to be read by the screens:
    // whoever keeps a copy reads it again (the record's sistemaAlterado).
    void AvisaSistema() const { FDeps.SistemaAlterado(); }

    // Reads config.ini and sets up the devices: 0 ready, -1 device or certificate
    // failure, -9 receipt header file missing. Errors of the SAT library pack are
    // raised again with their message.
    [[nodiscard]] int IdEcf();

    // Name of the current device: FImp.Fisc when Atual is 1, FImp.NFisc when 2.
    std::string ImpNow() const;
    // The kind of the fiscal device (never NaoFiscal: "NFISC" there is none) and of the
    // current one (ImpNow). The core compares these; the texts below are for the records,
    // config.ini and the screens.
    TDispositivo TipoFiscal() const;
    TDispositivo TipoAtual() const;
    // "SAT", "NFC", "ECF" (any other non-empty name but "NFISC") or empty.
    std::string DspFiscal() const;
    // "ECF" when ImpNow names a fiscal printer; otherwise ImpNow itself.
    std::string DspAtual() const;
    // The fiscal printer's paper-low event.
    void NoPaper();

    // ---- non-fiscal receipt (uEcf_recibo.cpp) ------------------------------------------
    [[nodiscard]] bool nfGeraCabec();
    [[nodiscard]] int nfAbreCupom(const std::string& cpf, const std::string& nom, const std::string& ender);
    [[nodiscard]] int nfAbreCupomNF();
    [[nodiscard]] int nfNumCupom();
    [[nodiscard]] int nfVendeItem(const std::string& codigo, const std::string& descricao,
                                  const std::string& tipoAjuste, const std::string& formaAjuste,
                                  const std::string& unidade, Currency ajuste, Currency precoUnitario,
                                  double quantidade, const std::string& aliquota);
    [[nodiscard]] int nfCancelaItemVendido(int item, Currency total);
    [[nodiscard]] int nfSubTotalizacupom(Currency des);
    [[nodiscard]] int nfEfetuaPagamento(const std::string& forma, Currency valor);
    [[nodiscard]] int nfFechaCupom(const std::string& frase);
    [[nodiscard]] int nfFimCup();
    [[nodiscard]] int nfCancelaCupom();
    [[nodiscard]] int nfCupomVinculado(const std::string& coo, const std::string& pag, int copias,
                                       const std::vector<std::string>& linhas, Currency valor,
                                       const std::string& tipo);
    [[nodiscard]] int nfRelatorioGerencial(const std::vector<std::string>& linhas, int copias);
    [[nodiscard]] int nfEnviaComando(const std::string& comando);
    [[nodiscard]] int nfAbreGaveta();
    // The slip of a sale cancelled after its receipt was printed: DAV, transaction, value.
    [[nodiscard]] int nfComprovanteCancelamento(int trn, int dav, Currency total);
    [[nodiscard]] int ImpNFis(const std::string& linha);
    [[nodiscard]] int ImpRecibo(const std::vector<std::string>& corpo, const std::string& tipo);
    [[nodiscard]] int POSRelatorioGerencial(const std::vector<std::string>& linhas, int copias,
                                            const std::string& corte);
    [[nodiscard]] int POSAbreCupom();
    [[nodiscard]] int POSFechaCupom(const std::string& frase);
    [[nodiscard]] int POSFimCup(const std::string& corte);

    // ---- the main screen's controls -------------------------------------------------------
    void DefineTela(ITelaVendaPtr tela) { FTela = std::move(tela); }
    ITelaVenda& Tela();

    // ---- properties -----------------------------------------------------------------------
    int Fil() const { return FFil; }
    int OnLine() const { return FOnLine; }
    void SetOnLine(int v) { FOnLine = v; }
    int FOB() const { return FFOB; }
    void SetFOB(int v) { FFOB = v; }
    int ecf() const { return FEcf; }
    const std::string& ser() const { return FSer; }
    int Trn() const { return FTrn; }
    void SetTrn(int trn);
    int UltTrn() const { return FUltTrn; }
    void SetUltTrn(int v) { FUltTrn = v; }
    int Caixa() const { return FCaixa; }
    void SetCaixa(int caixa);
    Currency TotCup() const { return FTCup; }
    void SetTotCup(Currency v) { FTCup = v; }
    Currency TotPag() const { return FTPag; }
    void SetTotPag(Currency v) { FTPag = v; }
    Currency Desconto() const { return FDes; }
    Currency Saldo() const { return FSld; }
    void SetSaldo(Currency v) { FSld = v; }
    int Itens() const { return FTItens; }
    const std::string& Tip() const { return FTip; }
    void SetTip(const std::string& v) { FTip = v; }
    const std::string& DHA() const { return FDHA; }
    void SetDHA(const std::string& v) { FDHA = v; }
    int Cupom() const { return FCup; }
    int Dav() const { return FDav; }
    void SetDav(int v) { FDav = v; }
    const std::string& TipoGaveta() const { return FGavTip; }
    const std::string& GavVerif() const { return FGavVerf; }
    const std::string& GavInvert() const { return FGavInvert; }
    int tmpEsp() const { return FTmpEsp; }
    const std::string& crtpap() const { return FCrtPap; }
    const std::string& posZ() const { return FPOSZ; }
    const std::string& Trace() const { return FTrace; }
    void SetTrace(const std::string& v) { FTrace = v; }
    const std::string& Reimp() const { return FReimp; }
    const std::string& VersaoApl() const { return FVrsApl; }
    const std::string& ecfModelo() const { return FEcfMod; }
    const std::string& Fsc() const { return FImp.Fisc; }
    const std::string& NFsc() const { return FImp.NFisc; }
    const std::string& FecPrc() const { return FFecPrc; }
    const std::string& Imp2Via() const { return F2Via; }
    const std::string& TemVendedor() const { return FTemVendedor; }
    const std::string& CodVendedor() const { return FCodVendedor; }
    const std::string& NomVendedor() const { return FNomVendedor; }
    const std::string& MensCupom() const { return FMsgCup; }
    int TamPap() const { return FTamPap; }
    int CarCab() const { return FCarCab; }
    Currency UltTrc() const { return FTrcAnt; }
    const std::string& IdCod() const { return FOper.cod; }
    const std::string& IdOpe() const { return FOper.nom; }
    int IdNiv() const { return FOper.niv; }
    void SetIdCod(const std::string& v) { FOper.cod = v; }
    void SetIdOpe(const std::string& v) { FOper.nom = v; }
    void SetIdNiv(int v) { FOper.niv = v; }
    int ConsCod() const { return FCons.cli; }
    const std::string& ConsCpf() const { return FCons.cpf; }
    const std::string& ConsNom() const { return FCons.nom; }
    const std::string& ConsEnd() const { return FCons.ender; }
    const std::string& ConsDoc() const { return FCons.doc; }
    Currency ConsLim() const { return FCons.lim; }
    const TCpVinc& Vinc() const { return FVinc; }
    IProduto& Prod() { return *FProduto; }
    void DefineProd(IProdutoPtr p);
    bool FazConsult() const { return FFazConsult; }
    bool FalaCons() const { return FFalaConsult; }
    bool Dual() const { return FDual; }
    bool HabMCx() const { return FMultHb; }
    void SetHabMCx(bool v) { FMultHb = v; }
    bool MultiCx() const { return FMultCx; }
    const std::string& FazerNFP() const { return FFazNFP; }
    int LendoBal() const { return FLendoBal; }
    void SetLendoBal(int v);
    const std::string& ImpComanda() const { return FImpCom; }
    const std::string& AbreComX() const { return FAbreComX; }
    const std::string& PsqCliNum() const { return FPsqCliNum; }
    bool CPFCliNFP() const { return FCPFCliNFP; }
    const std::string& SitCFE() const { return FSit; }
    void SetSitCFE(const std::string& v) { FSit = v; }
    TDateTime DHC() const { return FDHC; }
    void SetDHC(TDateTime v) { FDHC = v; }

    // ---- NFC-e documents waiting to be sent (uEcf_nfce_envio.cpp) ----------------------------
    // Sales whose NFC-e waits ("F", "H", "I"); 0 outside NFC-e mode.
    [[nodiscard]] int ContingenciaSemEnviar();
    // The main screen's timer: a call while no contingency runs (FDHC unset) starts a run of
    // the transfer (at most two documents) on a worker thread and answers -1; the calls after it answer -1
    // while it runs, then collect it (FDHC, the documents refused for their content kept apart) and answer
    // how many documents left the pending letters. 0 outside NFC-e mode.
    int TransfContingencia();
    // Waits for a run in flight (the screen kept alive) and collects it: the sale flow
    // calls it before it composes or sends a note with the same engine.
    void AguardaTransferencia();
    const std::string& NFCServer() const { return FNFCServer; }
    const std::string& CrtObr() const { return FNFCCrtObr; }
    const std::string& CliPsq() const { return FCliPsq; }
    const std::string& MotCnc() const { return FMotCnc; }
    const std::string& MotDsc() const { return FMotDsc; }
    const std::string& RecFnt() const { return FRecibo.fonte; }
    const std::string& RecPAG() const { return FRecibo.ImpPAG; }
    const std::string& RecREC() const { return FRecibo.ImpREC; }
    // [RECIBOS] FONTE: where receipts print ("ECF", "NFISC", "SAT"); empty: nowhere.
    const std::string& FonteRecibo() const { return FRecibo.fonte; }
    bool TemDin() const { return FTemDin; }
    bool TemChq() const { return FTemChq; }
    bool TemCor() const { return FTemCor; }
    bool TemCrd() const { return FTemCrd; }
    bool TemTkt() const { return FTemTkt; }
    bool TemPrm() const { return FTemPrm; }
    bool TemBol() const { return FTemBol; }
    bool TemCrt() const { return FTemCrt; }
    bool TemTef() const { return FTemTEF; }
    bool RFD() const { return FRFDGera; }
    void SetRFD(bool v) { FRFDGera = v; }
    bool JaDoc() const { return FJaDoc; }
    void SetJaDoc(bool v) { FJaDoc = v; }

    // Read-only views of the configuration, for the later operations and the tests.
    const TImpressoras& Imp() const { return FImp; }
    const TRecibo& Recibo() const { return FRecibo; }
    const TSATCfg& SatCfg() const { return SATCfg; }
    const TNFCCfg& NfcCfg() const { return NFCCfg; }
    const TNFP& Nfp() const { return FNFP; }
    const TTrn& aTrn() const { return FaTrn; }
    int TamMaxLin() const { return FTamMaxLin; }
    int LinFimCup() const { return FLinFimCup; }
    bool FimLinObr() const { return FFimLinObr; }
    int CarImpAnt() const { return FCarImpAnt; }
    int CarImpDep() const { return FCarImpDep; }
    int NFiIni() const { return FNFiIni; }
    const std::string& SubNFis() const { return FSubNFis; }
    bool CupSol() const { return FCupSol; }
    int IndRec() const { return FIndRec; }
    const std::string& CabLi(int i) const;
    const std::vector<std::string>& CupPOSPRT() const { return FCupPOSPRT; }
    const TSrvPDV& SrvPDV() const { return FSrvPDV; }
    TTefRota TEFTip() const { return FTEFTip; }
    const std::string& ModDual() const { return modDual; }
    const TCli& Emi() const { return FEmi; }

    // The devices made by IdEcf (null when not configured).
    IEcfDriver* EcfDriver() const { return _ecf.get(); }
    ISat* Sat() const { return SAT.get(); }
    INfce* Nfce() const { return NFC.get(); }
    ITef* Tef() const { return FTEF.get(); }
    zorbal::rawprint::TRawPrint* RawPrint() const { return Necf.get(); }
    zorbal::escpos::TPosPrinter* PosPrinterNFis() const { return PosPrinter.get(); }
    // The ESC/POS printer of the non-fiscal receipts: [POSPRINTER]'s own beside the NFC-e's
    // ([IMPNFC]), else the one printer configured.
    zorbal::escpos::TPosPrinter* PosRecibo() const {
        return PosPrinterRecibo ? PosPrinterRecibo.get() : PosPrinter.get();
    }
    zorbal::escpos::TPosPrinter* PosPrinterExtrato() const { return PosPrinterDANFE.get(); }
    iControllerEntityCupons* EntityCupons() const { return FEntityCupons.get(); }
    // The data access of the core.
    TDadosEcf& Dados() { return *FDados; }

    // ---- SAT CF-e (uEcf_sat.cpp, uEcf_sat_extrato.cpp) --------------------------------------
    // Results of Inicializar_SAT (ConfigCertDig in SAT mode): 0 ready; n > 0 days since the
    // unit last talked to SEFAZ (more than 2); the negatives below.
    enum : int {
        kSatPronto = 0,
        kSatSemResposta = -1,
        kSatCertificadoVencido = -2,
        kSatBloqueado = -3,
        kSatAssinaturaInvalida = -10,
        kSatOcupado = -98,
    };
    [[nodiscard]] int Inicializar_SAT();
    // The error box of a SAT result (or of a unit's code and message); answers `err`.
    int MostraErroSAT(int err, const std::string& msg = "");
    // Results of MontarSAT.
    enum : int {
        kCfeEmitido = 0,
        kCfeEmitidoSemImpressao = 99,
        kCfeNaoEncontrado = -2,
        kCfeRecusado = -3,
        kCfeProblemaSat = -7,
        kCfeErroMontagem = -1,
    };
    // The unit's return code of the unblock / software-update command; -1 on error.
    [[nodiscard]] int Desbloquear_SAT();
    [[nodiscard]] int AtualizarSAT();
    // Activation (AtivarSAT with the emitter's CNPJ) and the AC's signature associated with
    // the software house's and the emitter's CNPJ: the unit's code of each step (-1: not
    // reached, or no answer). Activated only on the unit's success code 04000; a unit
    // already active (04003) has the signature associated all the same; any other code is
    // a failure, shown to the operator with the unit's message.
    struct TResAtivacaoSat {
        static constexpr int kAtivado = 4000, kJaAtivado = 4003, kAssociada = 13000;
        int ativacao = -1, assinatura = -1;
        bool Ativado() const { return ativacao == kAtivado && assinatura == kAssociada; }
        bool JaAtivado() const { return ativacao == kJaAtivado && assinatura == kAssociada; }
    };
    [[nodiscard]] TResAtivacaoSat AtivarSAT();
    // The end-to-end test (uEcf_sat_teste.cpp): the unit issues a test CF-e from the test
    // sale data and sends it to SEFAZ; the answer is shown (the screen's text box on success,
    // the error box otherwise). The unit's code (9000 issued); -1 when it did not answer.
    [[nodiscard]] int TesteFimAFimSAT();
    // The test sale data: the emitter's and the AC's, one item of R$ 1,00 paid in cash.
    [[nodiscard]] zorbal::sat::TCFeVenda ComporCFeTeste() const;
    // The zip of the SAT's logs (<root>/tmp/LogSat.zip), or empty.
    [[nodiscard]] std::string ExtrairLogSAT();
    // The driver's questions: the activation code and the AC's signature.
    std::string SATGetcodigoDeAtivacao() const { return SATCfg.ATIVACAO; }
    std::string SATGetsignAC() const { return SATCfg.ASSINATURA; }
    // The labelled status lines of the last status query (status box, log e-mail).
    const std::vector<std::string>& StatusSAT() const { return FStatusSat; }
    // The layout version, the AC (software house, signature, till) and the emitter of every
    // CF-e input, sale or test.
    [[nodiscard]] zorbal::sat::TCFeVenda CabecalhoCFe() const;
    // The CF-e input of a stored sale (items, taxes, payments), as MontarSAT sends it.
    [[nodiscard]] zorbal::sat::TCFeVenda ComporCFe(int trn);
    // A sale whose answer was lost with the program (EnviarDadosVenda or CancelarUltimaVenda
    // called, nothing stored): asks the unit for that session's answer and stores (and, for
    // a sale, prints) what it had issued. 0 nothing pending or resolved; -1 the unit could
    // not tell (the session stays pending and no sale is sent until it can).
    [[nodiscard]] int RecuperaSessaoSAT(bool imprime);

    // ---- cash operations and reports -------------------------------------------------------
    // uEcf_caixa.cpp (shifts, withdrawals, additions, refunds, cash boxes),
    // uEcf_relatorios.cpp (the fiscal printer's readings), uEcf_cancela.cpp (cancelling the
    // last sale, freeing the fiscal printer). Every operation that writes more than one row
    // writes them in one database transaction: on failure nothing is kept, the operator is
    // told and the answer is negative; receipts are printed only for what was stored.

    // The amount that, given to IdOper, resumes (opening) or suspends (closing) a shift.
    static constexpr Currency kRetomaTurno = Currency(-1);
    // Opening (code given) or closing (empty code) the operator's shift; AbrindoCaixa false
    // only identifies the operator of the shift already open. 0, or -1 when not stored.
    [[nodiscard]] int IdOper(const std::string& cod, const std::string& nom, int niv, Currency Valor,
                             bool AbrindoCaixa);
    // Withdrawal, addition and refund: each takes a new transaction number. Amounts of 0 or
    // less do nothing. 0, or -1 when not stored.
    [[nodiscard]] int FazSangria(const std::string& mot, Currency Valor, const TIdOper& aut);
    [[nodiscard]] int FazSuprimento(const std::string& mot, Currency Valor, const TIdOper& aut);
    [[nodiscard]] int FazDevolucao(Currency Valor);
    // Makes the cash box (1..4, 0 = the current one) current and reloads its open sale: its
    // header, totals and payments, its lines on the screen and the receipt waiting for its end.
    [[nodiscard]] int TrocaCaixa(int caixa);
    // At start-up: takes up the sale left open on the current box (after a crash or a power
    // cut). A sale already closed whose conclusion was missing is concluded. Answers the
    // transaction taken up, 0 when none.
    int RetomaCaixa();
    // The fiscal printer's reports (only with DspFiscal "ECF").
    [[nodiscard]] int LeituraX();
    [[nodiscard]] int LeituraMemFiscal(TDateTime dti, TDateTime dtf, const std::string& tip,
                                       const std::string& arq);
    [[nodiscard]] int ReducaoZ();
    [[nodiscard]] int MudaHorVerao();
    [[nodiscard]] bool HorVerao();
    // The state invoice programme files (uEcf_nfp.cpp, fiscal/uEnvArq.h): every closed day's
    // file made and sent, 0 or 1 when a day's file could not be made; one date's file made,
    // 0 when it exists.
    [[nodiscard]] int FazNFP();
    [[nodiscard]] int FazNFPData(TDateTime data);
    // Cancels the current or last sale: 0 cancelled, 1 error.
    [[nodiscard]] int CncCup(int _MOD_, int motivo);
    // Brings the fiscal printer back to the free state: 0; -1 blocked until midnight; -2 state unknown.
    [[nodiscard]] int LiberaECF();

    // ---- pending documents (uEcf_pendentes.cpp) ---------------------------------------------
    // A paid sale whose SAT or NFC-e document is due and not out yet is a pending document:
    // the closing marks it in its header (PagPnd, the reason) in the same statement that
    // closes it, and only an issued document (authorised, accepted, or printed in
    // contingency) takes the mark away. A crash at any instant of the issue leaves it marked.
    struct TDocPendente {
        std::string dha;     // PagDHA
        int trn = 0;         // PagTrn
        std::string hora;    // "hh:nn:ss" of PagDHT
        Currency total;      // PagTot
        std::string sta;     // PagSta
        std::string motivo;  // PagPnd: why it is not out
    };
    // The reason a sale's document is due and not issued yet, as it is first marked.
    static constexpr const char* kEmissaoPendente = "EMISSAO NAO CONCLUIDA";
    // Does a sale of this kind, paid with a hand-entered card (or not), to a consumer with a
    // CPF (or not), get its SAT or NFC-e document? (The REG rule: "E" only with card or CPF.)
    // `semImpressao`: issued without printing ("P" without card and CPF).
    struct TRegraDocumento {
        bool devido = false;
        bool semImpressao = false;
    };
    TRegraDocumento RegraDocumento(bool cartao, bool cpf) const;
    // The pending documents, oldest first; empty on a read error (logged).
    std::vector<TDocPendente> DocumentosPendentes();
    // How many there are; -1 when they could not be counted.
    [[nodiscard]] int ContaDocumentosPendentes();
    // Issues the document of one sale (a pending one, or the sale just concluded): the SAT's
    // or the authority's answer first (a lost answer may have issued it), then a new send, or
    // the NFC-e in offline contingency. Emitido also when the sale has nothing pending.
    enum class TResPendente { Emitido, Pendente, NaoEncontrado };
    [[nodiscard]] TResPendente EmiteDocumento(const std::string& dha, int trn);
    // The start-up and the main screen's timer: issues at most `maximo` pending documents,
    // stopping at the first one that stays pending. Answers how many were issued.
    int EmitePendentes(int maximo);
    // The same while the cashier works (start-up, timer): no window opens; what the issue
    // would have shown is logged and its reason kept on the document (PagPnd).
    int EmitePendentesSemAviso(int maximo);
    // Cancels a pending sale (its records; no document was issued): 0, or 1 with the
    // operator told (an NFC-e already signed may be at the authority: it is issued first).
    [[nodiscard]] int CancelaPendente(const std::string& dha, int trn, int motivo);
    // What the last failed issue said (the unit's or the authority's code and message).
    void AnotaFalhaDocumento(const std::string& motivo) { FFalhaDoc = motivo; }

  protected:
    // Runs the statements of one cash operation in one transaction on the transaction
    // database (the data module's connection once it exists). False, with the operator
    // told `oque` could not be stored, when any of them failed; nothing is then kept.
    [[nodiscard]] bool GravaNoBanco(const std::string& oque,
                                    const std::function<void(TEscritaVenda&)>& passos);
    [[nodiscard]] bool GravaNoBanco(const std::string& oque,
                                    const std::function<void(class TSQLiteConexao&)>& passos);
    // The withdrawal (true) or addition: header, movement, receipt.
    [[nodiscard]] int MovimentoCaixa(bool sangria, const std::string& mot, Currency Valor,
                                     const TIdOper& aut);

  public:
  protected:
    // ---- configuration steps (uEcf_config.cpp) --------------------------------------------
    [[nodiscard]] int ConfiguraSat(TIniFile& ini);
    [[nodiscard]] int ConfiguraNfce(TIniFile& ini);
    [[nodiscard]] int ConfiguraEcf(TIniFile& ini);
    [[nodiscard]] int ChecaFormasPagamento();
    [[nodiscard]] int ChecaAliquotas();
    void ConfiguraTef(TIniFile& ini);
    void LeImpressoraPos(TIniFile& ini, const std::string& secao, TSATImp& imp, int linhasPadrao);

    // ---- receipt helpers (uEcf_recibo.cpp) ------------------------------------------------
    bool CaminhoPos() const { return FSubNFis == "POSPRINTER"; }
    // The receipt is held (in FCupPOSPRT) and sent whole at its end: always on the POSPRINTER
    // path, and on the raw path while several cash boxes sell at once, so a box switch never
    // interleaves two receipts on the paper.
    bool RetemRecibo() const { return CaminhoPos() || FMultCx; }
    // Raw bytes of the receipt: held when the receipt is, else sent now.
    [[nodiscard]] int SaidaRaw(const std::string& bytes);
    std::string LinhaCheia(char c) const;
    [[nodiscard]] int EnviaRaw(const std::string& bytes);
    // One line of a sale receipt (or raw bytes when `bruto`). A sale is never refused for
    // its non-fiscal paper: a line that does not reach the printer is logged and told once
    // per receipt by FalhaImpressao, and the sale goes on in the records.
    void LinhaRecibo(const std::string& linha, bool bruto = false);
    void FalhaImpressao(const std::string& mensagem);
    zorbal::escpos::TPosPrinter& PosAtivo();
    // The two lines of one item on the non-fiscal receipt.
    int nfLinhaItem(const std::string& codigo, const std::string& descricao, const std::string& unidade,
                    Currency precoUnitario, double quantidade, Currency total);

    // ---- fields, in the order the terminal has always declared them -------------------------
    std::shared_ptr<iControllerEntityCupons> FEntityCupons;
    std::unique_ptr<TDadosEcf> FDados;  // system record and branch
    TCli FEmi;
    std::string FZonaLegal;  // [SISTEMA] FUSO HORARIO: the municipality's zone, when not the state's
    INfcePtr NFC;
    TNFCCfg NFCCfg;
    TSATCfg SATCfg;
    std::string FNFCServer;
    std::string FNFCCrtObr;
    std::unique_ptr<zorbal::rawprint::TRawPrint> Necf;
    IEcfDriverPtr _ecf;
    TNFP FNFP;
    TDateTime FDHC = 0;
    struct TTransfNfce;
    std::shared_ptr<TTransfNfce> FTransf;
    int ColheTransferencia();
    void EncerraTransferencia() noexcept;
    ISatPtr SAT;
    std::unique_ptr<zorbal::escpos::TPosPrinter> PosPrinter;
    std::unique_ptr<zorbal::escpos::TPosPrinter> PosPrinterDANFE;
    std::unique_ptr<zorbal::escpos::TPosPrinter> PosPrinterRecibo;  // see PosRecibo()
    TSatParametros SATParametros;  // the SAT driver and its extract (SATDanfeESC / SATDanfeFrt)
    ITefPtr FTEF;
    TTefRota FTEFTip = TTefRota::Nenhuma;
    int FOnLine = 0;
    int FFOB = 0;
    int FFil = 0;
    int FEcf = 0;
    std::string FEcfMod;
    std::string FSer;
    TIdOper FOper;
    std::string FMsgCup;
    TImpressoras FImp;
    bool FFazConsult = false;
    bool FFalaConsult = false;
    std::string FFazNFP;
    std::string FVrsApl;
    std::string FDHA;
    std::string FTrf;
    int FTrn = 0;
    TTrn FaTrn;
    int FUltTrn = 0;
    int FCup = 0;
    int FDav = 0;
    std::string FTip;
    int FTmpEsp = 0;
    int FTamPap = 0;
    int FCarCab = 0;
    std::string FGavTip;
    std::string FGavVerf;
    std::string FGavInvert;
    std::string FCrtPap;
    std::string FTrace;
    std::string FReimp;
    int FTItens = 0;
    Currency FImpFed, FImpEst, FImpMun;
    std::string FFecPrc;
    std::string FMotCnc, FMotDsc;
    std::string F2Via;
    int FIndRec = 0;
    std::string FCliPsq;
    std::string FImpCom;
    std::string FAbreComX;
    std::string FPsqCliNum;
    bool FCPFCliNFP = false;
    Currency FTCup;
    Currency FTPag;
    Currency FTrcAnt;
    Currency FDes;
    Currency FSld;
    std::string FTemVendedor, FCodVendedor, FNomVendedor;
    TIdCons FCons;
    TCpVinc FVinc;
    bool FTemDin = true, FTemChq = false, FTemCor = false, FTemCrd = false, FTemTkt = false, FTemPrm = false,
         FTemBol = false, FTemCrt = false;
    bool FRFDGera = false;
    std::string FPOSZ;
    IProdutoPtr FProduto;
    ITelaVendaPtr FTela;  // FCupVnd, FSemPap, FLabMen: the main screen's, only referenced
    bool FDual = false;
    std::string modDual;
    bool FPedDoc = false, FJaDoc = false;
    int FCaixa = 1;
    bool FMultCx = false, FMultHb = false;
    std::string FSit;
    bool FTemTEF = false;
    TRecibo FRecibo;
    bool FCupSol = false;
    std::vector<std::string> FCupPOSPRT;
    // The receipt text of each box's open sale while another box is current (TrocaCaixa).
    std::array<std::vector<std::string>, 5> FReciboCaixa;
    std::string FSubNFis;
    int FTamMaxLin = 48;
    int FLinFimCup = 12;
    bool FFimLinObr = false;
    int FCarImpAnt = 0, FCarImpDep = 0;
    int FNFiIni = 0;
    std::string FCabLi1, FCabLi2, FCabLi3, FCabLi4, FCabLi5;
    int FLendoBal = 0;

    // The server settings IdEcf reads for the data module (TDM.SrvPDV).
    TSrvPDV FSrvPDV;
    // A raw-path failure already told to the operator in the receipt being printed.
    bool FFalhaAvisada = false;
    std::string FMotivoReimp;
    std::string FFalhaDoc;             // why the last SAT or NFC-e document was not issued
    IOperador* FOpSemAviso = nullptr;  // set while pending documents are issued unattended
    // The pending mark of a sale's header after an issue: cleared when issued, else the reason.
    void AnotaPendencia(const std::string& dha, int trn, bool emitido);

    // ---- sale flow ---------------------------------------------------------------------------
    // uEcf_venda.cpp (state, opening, items, writers, device switching, drawer),
    // uEcf_pagamento.cpp (discount, payment phase, payments and their rows),
    // uEcf_fechamento.cpp (closing, concluding, clearing, replay of a stored sale),
    // uEcf_venda_doc.cpp (the SAT and NFC-e documents, until their own units take them).
    // The sale's running totals are kept so that FTCup is always the items' total and FTPag
    // starts at the discount (negative for a surcharge): what is due is FTCup - FTPag.
  public:
    // The line being rung up, as the sale screen copies it from its product lookup (or the
    // replay of a stored sale fills it).
    struct TLinhaVenda {
        std::string cod;  // bar code (digits)
        int cint = 0;     // internal code
        std::string dsc;
        std::string und = "UN";
        int emb = 1;
        int bai = 1;
        std::string tip = "N";  // "P" weighed
        std::string ori = "0";
        std::string ncm, cest;
        double qtd = 0;
        Currency vnd;                               // effective unit price
        Currency des;                               // adjustment: negative = discount, else surcharge
        Currency tot;                               // line total
        Currency cst;                               // cost
        double ImpFed = 0, ImpEst = 0, ImpMun = 0;  // approximate tax rates, percent
        TIcm icm;
        TPIS pis, cof;
    };
    // One payment row of the open sale (fiscal/uPagVenda.h).
    using TPagVenda = ::TPagVenda;

    TLinhaVenda& Linha() { return FLinha; }
    void DefineLinha(const TLinhaVenda& l);

    std::string Estado();
    [[nodiscard]] TResAbertura ImpCab(int _MOD_, const std::string& forcado);
    [[nodiscard]] TResVenda vender();
    [[nodiscard]] TResItem SalvarItemNoCupom();
    [[nodiscard]] TResCncIte CncIte(int item);
    void SetDesconto(Currency v);
    [[nodiscard]] TResIniciaPag IniciaPag(int _MOD_);
    [[nodiscard]] TResPagar pagar(const std::string& QPag, Currency VPag, int _MOD_);
    [[nodiscard]] TResJaPago JaPago(int _MOD_);
    [[nodiscard]] TResFechamento FechaCupom(int _MOD_);
    [[nodiscard]] TResConclusao ConcluirVenda();
    // Always 0 (as TrocaVendedor and AbreGav): nothing for a caller to act on.
    int LimparCupomVenda();
    void LimparProduto();
    [[nodiscard]] TResReImprime ReImprime(int trn, int _MOD_, const std::string& forcado);
    // Why the last ReImprime printed nothing though it answered done (a cancelled
    // sale, one already printed, ...); empty when it printed.
    const std::string& MotivoReimpressao() const { return FMotivoReimp; }
    std::string QualReg() const;
    int TrocaVendedor(const std::string& cVend, const std::string& nVend);
    [[nodiscard]] int FrmPag(const std::string& frmPagto);
    [[nodiscard]] int ContarTransacoes(const std::string& aTipoTransacao);
    [[nodiscard]] int GetTrn4Cx(int caixa) const;
    [[nodiscard]] int SwitchDual(int forcado);
    [[nodiscard]] int ConsultDual() const;
    [[nodiscard]] int ToFisc();
    [[nodiscard]] int ToNFisc();
    [[nodiscard]] int ToAntes();
    int AbreGav();
    [[nodiscard]] int VerifGav(int RetForcado);
    void SetConsCod(int v);
    void SetConsCpf(const std::string& v);
    void SetConsNom(const std::string& v);
    void SetConsEnd(const std::string& v);
    void SetConsDoc(const std::string& v);
    void SetConsLim(Currency v);
    Currency ImpFed() const { return FImpFed; }
    Currency ImpEst() const { return FImpEst; }
    Currency ImpMun() const { return FImpMun; }

    // Writes one payment row of the open sale (the next PagSeq taken under the same write
    // lock; PagUsd the part of the amount still due); "TRC" writes the sale's one change row
    // (replacing an earlier one; a zero change only removes it), "DSC" the discount row.
    // 0, or -1 with the operator told when it was not stored.
    [[nodiscard]] TResGravaPag GravaPagamento(const TPagVenda& p);
    // A tender stored first and then sent to the device (pagar); a tender the device refuses
    // is taken out of the records again. 0 accepted; 1 refused; -1 not stored (nothing sent).
    [[nodiscard]] TResRegistraPag RegistraPagamento(const TPagVenda& p, int _MOD_);
    // After a restart: the totals of the sale left open on the current box, read back from
    // its records (items not cancelled, discount, payments). False when the box has none.
    [[nodiscard]] bool RetomaVenda();
    // Records that comanda `com` (order `num`) went into the open sale: one tmcom000 row with
    // this terminal and the sale's session date-time and transaction, in one transaction.
    // A comanda already linked to the open sale answers JaLigada and writes nothing.
    [[nodiscard]] TResLigaComanda LigaComanda(int num, int com);
    // Whether comanda `com` is already linked to the open sale (false with no sale open, or
    // when the store cannot be read: LigaComanda checks again inside its transaction).
    [[nodiscard]] bool ComandaNaVenda(int com);
    // The comandas linked to the open sale are taken off it (the sale is cancelled), in one
    // transaction; the links of other sales stay for the transfer program. False when
    // nothing could be stored (logged).
    [[nodiscard]] bool DesligaComandas();
    // The same for sale `trn` of session `dha`, inside the caller's transaction.
    void DesligaComandasDe(TEscritaVenda& w, const std::string& dha, int trn);

    // ---- receivables (uEcf_receber.cpp) ------------------------------------------------------
    // A payment towards a customer's account runs in mode 5 with kind "R": ImpCab(5) opens its
    // header, each tender is a row written here (one transaction each, the next PagSeq taken
    // under the write lock), and the conclusion writes the change row and closes the header in
    // one transaction, before any receipt is printed.

    // The customer's account balance (negative when the customer owes): the back office's
    // answer, or the local one of cdcli000 when the back office cannot be reached.
    TSaldoCliente SaldoCliente(int cliente);
    // This terminal's movements on the customer's account not yet taken by the transfer
    // program (never sent, or refused by the back office and set aside): receivables
    // credited less account sales, with the account's sign.
    Currency MovimentosNaoEnviados(int cliente);
    // How many of those the back office refused (flag "R"); -1 when they cannot be read.
    int MovimentosRecusados(int cliente);
    // A tender, or the discount ("DSC": value and used value both the discount), of the open
    // receivable, stored and then counted as paid (pagar in mode 5).
    [[nodiscard]] TResRecebimento RegistraRecebimento(const TPagVenda& p);
    // The receivable is paid: the change row (|T - P|, when not zero) and the header (new
    // balance |B + T|, the customer, subtotal, discount, total, PagTrf 'N') in one transaction;
    // the customer's local balance becomes B + T. `saldo` is B, the balance before this payment.
    [[nodiscard]] TResRecebimento ConcluiRecebimento(Currency saldo);
    // The tenders of the open receivable are dropped (the operator left with Escape).
    [[nodiscard]] TResRecebimento DescartaRecebimento();

  protected:
    // The payment row of the open sale or receivable for the tender `p` (the records write it,
    // its sequence computed inside their transaction).
    TPagamentoNovo PagamentoNovo(const TPagVenda& p, Currency valor, Currency usado, const std::string& agora,
                                 Currency total) const;
    // The part of a tender that pays what is still due (the rest is change).
    Currency PorcaoUsada(Currency valor) const;

    TDependenciasEcf FDeps;

    // The SAT document at hand and its cancellation, as the store of uEcf_documentos.h keeps them.
    TDocumentoFiscal FDoc, FDocCanc;

    // The SAT and NFC-e documents of a stored sale (uEcf_sat.cpp, uEcf_nfce.cpp).
    int MontarSAT(int trn, int _MOD_);
    int MontarNFC(int trn, int _MOD_);
    // SAT helpers (uEcf_sat.cpp, uEcf_sat_extrato.cpp).
    int EnviaCFe(const std::string& dados, int trn);
    bool GuardaCFe(const ISat::TResposta& r, const std::string& pasta);
    int CancelaCFe();
    std::string EtiquetaSessao(int trn) const;
    int ImprimeExtratoSAT(const zorbal::sat::TCFeLido& c);
    int ImprimeExtratoCancelamentoSAT(const zorbal::sat::TCFeLido& venda, const zorbal::sat::TCFeLido& canc);
    std::vector<std::string> LinhasExtratoSAT(const zorbal::sat::TCFeLido& c) const;
    // The extract through a system printer (uEcf_sat_extrato_pdf.cpp): the lines laid out as
    // a PDF on the roll ([IMPSAT] width and margins, QR code beside or below) and sent as one
    // job to the CUPS queue named by [IMPSAT] PORTA. 0 printed; -1 told to the operator.
    int ImprimeExtratoPdfSAT(const std::vector<std::string>& linhas);
    // Characters across the extract: the ESC/POS printer's, or those of the PDF's roll.
    int ColunasExtratoSAT() const;
    zorbal::pdf::TPaginaBobina PaginaExtratoSAT() const;
    std::vector<std::string> LinhasExtratoCancelamentoSAT(const zorbal::sat::TCFeLido& venda,
                                                          const zorbal::sat::TCFeLido& canc) const;
    int ImprimeLinhasSAT(const std::vector<std::string>& linhas);
    std::vector<std::string> FStatusSat;  // labelled lines of the last status query
    std::string FEstadoSat;               // the unit's operation state, as text
    // The driver initialised (ConsultarSAT answered once), and the last status check: its
    // answer and when it was made. A sale reuses a good answer while it is fresh instead
    // of asking the unit twice before every CF-e (a round trip each with a real unit).
    bool FSatInicializado = false;
    // The till's rule for a line total ([SISTEMA] TRUNCAR, as the product lookup reads it):
    // the CF-e tells the unit the same rule (indRegra "T" or "A"), so both compute one total.
    bool FSatTrunca = true;
    int FStatusSatUltimo = 0;
    TDateTime FStatusSatEm = 0;
    [[nodiscard]] int StatusSatParaVenda();
    // Days without reaching SEFAZ after which the unit blocks itself (the SAT's rules).
    static constexpr int kSatDiasSemSefazBloqueio = 10;
    // The cashier warned, at a sale, that the unit has not reached SEFAZ for `dias` days.
    void AvisaSemSefaz(int dias);
    std::string FAvisoSemSefaz;  // the day ("yyyymmdd") the box was last shown
    // Helpers of the sale flow.
    // The running totals (FTCup, FTItens, FImpFed/Est/Mun) as one record, and a line's
    // share added or taken (fiscal/uTotaisVenda.h holds the rule).
    TTotaisVenda Totais() const;
    void DefineTotais(const TTotaisVenda& t);
    void SomaLinha(const TParcelaVenda& p);
    void TiraLinha(const TParcelaVenda& p);
    void RegraOffline();
    bool NoDispositivo(int _MOD_) const { return FOnLine != ModoOnLine::SoRegistros && _MOD_ != 5; }
    [[nodiscard]] bool GravaVenda(const std::string& oque, const std::function<void(TEscritaVenda&)>& passos);
    // The one way the core writes: `passos` in one transaction of the sale's records. Empty
    // when stored; else why not (nothing is then kept). GravaNoBanco and GravaVenda tell the
    // operator and the log each in their own words.
    std::string Grava(const std::function<void(TEscritaVenda&)>& passos);
    // Whether a result of the records was stored; else the operator and the log are told.
    [[nodiscard]] bool Gravou(const std::string& oque, const TResGravacaoVenda& r);
    // The sale's state a replay on the device borrows and gives back.
    struct TEstadoVenda {
        int trn = 0;
        std::string tip;
        TTotaisVenda totais;
        Currency des, pag, sld, pagos;
    };
    TEstadoVenda EstadoVenda() const;
    void DefineEstadoVenda(const TEstadoVenda& e);
    // The steps of closing (FechaCupom): the header's totals stored, then the device's closing.
    [[nodiscard]] bool GravaFechamento(int trn);
    [[nodiscard]] TResFechamento FechaNoDispositivo(int _MOD_);
    // The steps of a replay (ReImprime): the stored header, the document or the printer.
    struct TVendaLida {
        Currency des, tot, sld;
        std::string cancel = "S";  // absent until found
    };
    TVendaLida LeVendaParaReplay(int trn);
    [[nodiscard]] TResReImprime EmiteDocumentoGravado(int trn, int _MOD_, TDispositivo imp,
                                                      const std::vector<TPagamentoGravado>& pags);
    [[nodiscard]] TResReImprime RepeteNaImpressora(int trn, int _MOD_, const std::string& forcado,
                                                   const TVendaLida& venda,
                                                   const std::vector<TPagamentoGravado>& pags);
    // The one replay of a stored sale on the current device (ReImprime, ReImprimeTEF): its
    // lines not returned, then (comPagamento) its tenders, each handed to `aoPagar` once the
    // device took it. Empty when every step went through; else what failed.
    std::string RepeteVenda(const std::vector<TLinhaGravada>& linhas,
                            const std::vector<TPagamentoGravado>& pags, bool comPagamento, int _MOD_,
                            const std::function<void(const TPagamentoGravado&)>& aoPagar = {});
    // One consumer field of the open sale's header (coluna: a name of this unit's own).
    void gravaConsumidor(const char* coluna, const class Valor& v);
    std::string LegendaPagamento(const std::string& esp);

    TLinhaVenda FLinha;
    bool FSubTotalizado = false;  // the payment subtotal is on the receipt
    int FItensDisp = 0;           // lines sent to the device in this coupon
    int FTrnFechada = 0;          // the transaction FechaCupom closed, for ConcluirVenda
    Currency FPagos;              // tenders of this sale counted as paid (discount apart)

    // ---- card payments (uEcf_tef.cpp) ------------------------------------------------------
  public:
    // The kinds of message the route shows, the fiscal-printer commands it asks for, the
    // voucher kinds and the printer information it reads.
    enum class TTefMsg { OK, SimNao, DestaqueVia, Outras };
    enum class TTefComandoEcf {
        AbreGerencial,
        PulaLinhas,
        SubTotaliza,
        FechaCupom,
        CancelaCupom,
        FechaRelatorio,
        FechaVinculado,
        ImprimePagamentos
    };
    enum class TTefRelatorio { Gerencial, Vinculado, Outro };
    enum class TTefInfo { SubTotal, EstadoImpressora, TotalAPagar };

    // A card transaction of `valor` for the open sale: Result 0 with the answer and the
    // sequence of its tender, its cdtef000 row stored pending ("P"); -1 refused or failed
    // (the operator told).
    [[nodiscard]] TRespTEF pagaTEF(Currency valor);
    // The tender of an approved card that could not be taken: the card is undone and its
    // row flagged "C". 0, or -1 when the manager could not be told (the journal keeps it).
    [[nodiscard]] int DesfazPagamentoTef(const TRespTEF& r);
    // After the sale's document is closed: vouchers, then CNF of each card, TefSit "T".
    [[nodiscard]] int ConfirmarTef();
    // A sale cancelled before its closing: NCN of each of its pending cards.
    [[nodiscard]] int DesfazTef(const std::string& dha, int trn);
    // A concluded sale cancelled: each of its confirmed cards (TefSit "T") is cancelled at
    // the manager (CNC, its voucher printed, CNF) and flagged "C". A card the manager does
    // not cancel is flagged pending reversal (kTefEstornoPendente) and the operator is told
    // which to reverse by hand. 0, or -1 when some are left to reverse by hand.
    [[nodiscard]] int EstornaTef(const std::string& dha, int trn);
    // TefSit of a card whose sale was cancelled and that the manager did not cancel.
    static constexpr const char* kTefEstornoPendente = "E";
    // At start: what a power cut left pending is confirmed when its sale was concluded and
    // undone otherwise (a cancellation: confirmed when the terminal had decided to, undone
    // otherwise), the operator told which; then AssentaCartoes. 0, or -1 when some could not
    // be settled.
    [[nodiscard]] int RecuperaTef();
    // A card whose outcome its row does not show yet: pending ("P"), pending reversal ("E"),
    // or confirmed ("T") in a cancelled sale (uEcf_pendentes.cpp).
    using TCartaoSemDesfecho = ::TCartaoSemDesfecho;
    // Empty also on a read error (logged).
    std::vector<TCartaoSemDesfecho> CartoesSemDesfecho();
    // After the journal is settled: each pending row the journal no longer holds takes its
    // outcome from its sale (a closed sale paid by it: confirmed; otherwise undone), and the
    // cards of cancelled sales still charged are cancelled at the manager again. 0, or -1
    // when some are left (the operator told which).
    [[nodiscard]] int AssentaCartoes();
    // A card the operator reversed by hand (at the acquirer, the route's own menu): its row
    // flagged cancelled, with a line in the log. False when not stored (the operator told).
    [[nodiscard]] bool CartaoEstornadoAMao(const TCartaoSemDesfecho& c);
    // The administrative menu of the route: 0, or -1 on error.
    [[nodiscard]] int TEFADM();
    // Puts the open sale (rung up offline) on the fiscal printer: 0, or -1.
    [[nodiscard]] int ReImprimeTEF();
    // The cdtef000 row of an approved card, pending: its sequence, or -1 when not stored.
    [[nodiscard]] int GravaTef(const TRespostaTEF& r);

    bool OnTEFExibeMsg(TTefMsg op, const std::string& msg);
    int onTEFComandaECF(TTefComandoEcf op);
    int onTEFComandaECFAbreVinculado(const std::string& coo, const std::string& indice, Currency valor);
    int onTEFComandaECFImprimeVia(TTefRelatorio tipo, int via, const std::vector<std::string>& linhas);
    void onTEFAguardaResp(const std::string& arquivo, int segundos, bool& interromper);
    std::string onTEFInfoECF(TTefInfo info);
    bool onTEFRestauraFocoAplicacao();
    // The journal's tag of a sale's cards.
    static std::string ReferenciaTef(const std::string& dha, int trn);

    // ---- the operation menu's writes (uEcf_menu.cpp), one transaction each ------------------
    enum class TResGravaMenu { Gravado, NaoGravado };
    // A multi-box cash closing: the sale of every box flagged returned and not sent
    // (PagDev 'S', PagTrf 'N'), and the boxes emptied.
    [[nodiscard]] TResGravaMenu DevolveCaixasAbertos();

  protected:
    int ImprimeComprovanteTef(const TTefTransacao& t);
    int ImprimeViaNaoFiscal(const std::vector<std::string>& linhas);
    bool VendaConcluida(const std::string& dha, int trn);
    // The card of a cancelled sale flagged cancelled ("C") or pending reversal (the operator
    // told which card to reverse by hand, and the log). 0, or -1 when left to reverse.
    int MarcaEstorno(const std::string& dha, int trn, const TTefTransacao& cartao, bool cancelado);
    bool FTefAtivo = false;  // the manager answered ATV in this run
};
