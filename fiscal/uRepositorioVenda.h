#pragma once
// The sale's records: the one place that reads and writes a sale's rows.
//
//   cdcup00c   the sale's header (PagDHA, PagTrn)     cdcup00d  its item lines
//   cdpag000   its payments and the cash movements     cdtef000  its card transactions
//   cdcup000   the sale open on each cash box          tmcom000  the comandas it took in
//   cdcup00x / cdcup00xc  its SAT documents (uEcf_documentos.cpp reads them through here)
//
// A write is one transaction (store/TTransacao.h): Grava runs the given statements, each a
// named member of TEscritaVenda, and answers a result that must be looked at; nothing is
// kept when any statement fails. Inside a transaction already open on the connection it
// is a savepoint, so a write may run inside another.
//
// The statements, table and column names are those the stored databases were written with;
// every value is bound.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "fiscal/uTotaisVenda.h"
#include "store/SQLiteConexao.h"

// The answer of a write: stored, or not (and why; nothing was kept).
enum class TGravacaoVenda { Gravada, NaoGravada };
struct [[nodiscard]] TResGravacaoVenda {
    TGravacaoVenda res = TGravacaoVenda::NaoGravada;
    std::string erro;  // empty when stored
    bool Gravada() const { return res == TGravacaoVenda::Gravada; }
};

// The header of a stored sale as the sale taken up again reads it.
struct TCabecalhoVenda {
    Currency des, tot;
    std::string dev;  // PagDev: "-" open, "N" closed, "S" cancelled
    int cup = 0, dav = 0;
    std::string tip;
    int cli = 0;
    std::string cpf, nom, ender;
};

// A payment row to write. `seq` 0: the sale's next sequence, computed inside.
struct TPagamentoNovo {
    std::string dha;
    int trn = 0, seq = 0, cup = 0, pdv = 0, cli = 0;
    std::string tip, dht, esp, ope, cpf, nom, ender;
    Currency val, usd, tot;
    int bco = 0;           // card brand or bank ("CRT", "DEB", "CRE", "CHQ")
    std::string doc, dtv;  // instalments + authentication or cheque number; the cheque's date
};

// A stored payment row as a replay reads it.
struct TPagamentoGravado {
    std::string dha, dht, esp, trf;
    Currency val;
};

// A card row to write (cdtef000).
struct TCartaoNovo {
    std::string dha;
    int trn = 0;
    std::string rede, nsu, fin, vnc;
    Currency tot, ori, saq, des;
    std::string aut, dc, codRedAut, nomAdm, lot, horHst;
    int prcTip = 0, prc = 0;
    std::string cp1, cp2;
};

// An approved card of a sale as read back to reverse it.
struct TCartaoGravado {
    std::string rede, nsu, fin, horHst;
    Currency tot;
};

// A cash movement (withdrawal, addition, return, the shift's opening and closing figures).
struct TMovimentoCaixa {
    std::string dha, dht, esp, ope, nom, tip, ven;
    int trn = 0, pdv = 0;
    std::string val;  // as the movements have always been written
};

// A sale open on a box at the time of a mass cancellation, with what it held.
struct TVendaAberta {
    int trn = 0;
    Currency itens, pago;
};

// The SAT document stored for a sale (cdcup00x) or for its cancellation (cdcup00xc).
struct TDocumentoGravado {
    std::string xml, chv, ser;
    int cup = 0, ses = 0;
};

// A sale closed with its document due (PagPnd not empty).
struct TDocumentoPendente {
    std::string dha, dht, sta, pnd;
    int trn = 0;
    Currency tot;
};

// A sale whose NFC-e waits to be sent.
struct TNfcePendente {
    std::string dha, sit;
    int trn = 0, cup = 0;
};

// The pending mark of a sale and what decides its document.
struct TPendenciaVenda {
    std::string dev, pnd, cpf, sta;
    int cartoes = 0;
};

// A card transaction without an outcome: pending ('P'), left for reversal ('E'), or confirmed
// ('T') in a cancelled sale.
struct TCartaoSemDesfecho {
    std::string dha;
    int trn = 0;
    int seq = 0;
    std::string nsu, rede, sit;
    Currency valor;
    std::string venda;  // the sale's PagDev: "N" closed, "S" cancelled, anything else open
    bool pago = false;  // its tender row is in the sale
};

// The statements of one write, valid only inside TRepositorioVenda::Grava.
class TEscritaVenda {
  public:
    // -- the header
    std::optional<std::string> SituacaoDaVenda(const std::string& dha, int trn);  // PagDev
    // One field of the header (coluna: a name given by the core, never from outside).
    void DefineCampo(const std::string& dha, int trn, const std::string& coluna, const class Valor& v);
    // Closing: the totals and the pending-document mark. False when the sale is not there.
    bool Fecha(const std::string& dha, int trn, Currency sub, Currency des, Currency tot,
               const std::string& pendente);
    void Conclui(const std::string& dha, int trn, int caixa);
    void MarcaPendente(const std::string& dha, int trn, const std::string& motivo);
    // Header, payments and lines flagged as cancelled; `sat` keeps the SAT's status rule.
    void Cancela(const std::string& dha, int trn, int motivo, bool sat);
    // Every sale open on a box cancelled with its comanda links (terminal `pdv`), the boxes emptied.
    std::vector<TVendaAberta> CancelaAbertas(std::string& dha, bool sat, int pdv);
    int CartoesPagos(const std::string& dha, int trn);  // card tenders of the sale
    // The header as closed ('N') or not, when the sale is a sale; nullopt otherwise.
    std::optional<bool> VendaFechada(const std::string& dha, int trn);
    // Adds `sinal` times each customer's "COR" tenders of the sale to the customer's CliSal.
    void LancaVendaNaConta(const std::string& dha, int trn, int sinal);

    // -- payments
    int ProximaSeqPag(const std::string& dha, int trn);
    void InserePagamento(const TPagamentoNovo& p);
    void InsereDesconto(const TPagamentoNovo& p);
    // The sale's one change row written again (a zero change only takes it away).
    void GravaTroco(const TPagamentoNovo& p);
    void RemoveUltimoPagamento(const std::string& dha, int trn);
    void RemovePagamentos(const std::string& dha, int trn);
    void MarcaPagamentos(const std::string& dha, int trn, int cup);
    void MarcaPagamento(const TPagamentoGravado& p, const std::string& trf, int cup, int dav);
    // The receivable concluded: its header (customer, totals `c.des`/`c.tot`, subtotal `sub`)
    // and the customer's local balance `saldoNovo`. Raises when the header is not there.
    void ConcluiRecebimento(const std::string& dha, int trn, const TCabecalhoVenda& c, Currency sub,
                            Currency saldoNovo);

    // -- cards
    int InsereCartao(const TCartaoNovo& c);  // its sequence
    void SituacaoCartao(const std::string& dha, int trn, const std::string& nsu, const std::string& sit);
    void CancelaCartaoSeq(const std::string& dha, int trn, int seq);
    // The multi-box cash closing: every sale still open on a box is given back (cancelled, to
    // be sent again) and the boxes emptied.
    void DevolveCaixasAbertos(const std::string& dha);
    // A pending card settled: confirmed ('T') or undone ('C', its tender taken out of an open sale).
    void AssentaCartao(const TCartaoSemDesfecho& c, bool vendaFechada, bool confirmado);
    // A card the operator says was reversed by hand ('C').
    void CartaoEstornadoAMao(const TCartaoSemDesfecho& c);
    // A card undone: its tender leaves the sale, the card stays as cancelled.
    void DesfazCartao(const std::string& dha, int trn, const std::string& nsu);

    // -- comandas
    bool ComandaLigada(int com, int pdv, const std::string& dha, int trn);
    void LigaComanda(int num, int com, int pdv, const std::string& dha, int trn);
    // The sale's own comanda links taken off (those of other sales wait for the transfer).
    void DesligaComandas(int pdv, const std::string& dha, int trn);

    // -- cash movements
    int MovimentoComCabecalho(const TMovimentoCaixa& m);  // the transaction taken
    int Movimento(const TMovimentoCaixa& m);              // the same, payment row only
    void MovimentoDoTurno(const TMovimentoCaixa& m);      // opening/closing row, its own number
    // A shift opened (`m` its opening row) or resumed (`retoma`: its stamp read back into
    // `stamp`), the day record and the system row; `porOperador` keeps the operator's shift.
    void AbreTurno(const TMovimentoCaixa& m, bool retoma, const std::string& cod, const std::string& nom,
                   bool porOperador, int filial, std::string& stamp);
    // The shift closed (`m` its closing row, for the operator of the system row) or suspended.
    void FechaTurno(const TMovimentoCaixa& m, bool suspende);
    std::string CampoSistema(const std::string& campo);  // SisDHA, SisUsu

    // -- SAT and NFC-e documents
    void GravaDocumentoCancelamento(int pdv, const std::string& dha, int trn, const TDocumentoGravado& d);
    // The document's new XML (`d.xml`, `d.chv`) and its status letter; a cancellation's
    // protocol goes on the header and its event (when there is one) is kept in cdcup00xc.
    void AtualizaDocumento(int pdv, const std::string& dha, int trn, const TDocumentoGravado& d,
                           const std::string& sit);
    void AtualizaDocumento(int pdv, const std::string& dha, int trn, const TDocumentoGravado& d,
                           const std::string& sit, const std::string& protocolo, const std::string& evento);
    void DefineStatus(const std::string& dha, int trn, const std::string& sit);  // PagSta

  private:
    void AtualizaXml(int pdv, const std::string& dha, int trn, const TDocumentoGravado& d);

  public:
  private:
    friend class TRepositorioVenda;
    explicit TEscritaVenda(TSQLiteConexao& db) : FDb(db) {}
    TSQLiteConexao& FDb;
};

class TRepositorioVenda {
  public:
    explicit TRepositorioVenda(TSQLiteConexaoPtr db);

    // Runs `passos` in one transaction: every statement kept, or none.
    TResGravacaoVenda Grava(const std::function<void(TEscritaVenda&)>& passos);

    // -- single writes, one transaction each
    TResGravacaoVenda GravaPagamento(const TPagamentoNovo& p);  // the sale must be open
    TResGravacaoVenda RemoveUltimoPagamento(const std::string& dha, int trn);
    TResGravacaoVenda Conclui(const std::string& dha, int trn, int caixa);
    TResGravacaoVenda Cancela(const std::string& dha, int trn, int motivo, bool sat);
    TResGravacaoVenda SituacaoCartao(const std::string& dha, int trn, const std::string& nsu,
                                     const std::string& sit);

    // -- reads; they raise the connection's error when the records cannot be read
    std::optional<TCabecalhoVenda> Cabecalho(const std::string& dha, int trn);
    std::optional<std::string> SituacaoDaVenda(const std::string& dha, int trn);
    // The stored lines of the sale in the order they were rung up (one query shape).
    std::vector<TLinhaGravada> Linhas(const std::string& dha, int trn);
    // The sale's payments in the order they were made.
    std::vector<TPagamentoGravado> Pagamentos(const std::string& dha, int trn);
    // What the tenders paid (change and discount left out).
    Currency Pago(const std::string& dha, int trn);
    bool AbertaEmCaixa(int trn);
    // The sale's confirmed cards ('T') and those left pending reversal ('E').
    std::vector<TCartaoGravado> CartoesAprovados(const std::string& dha, int trn);
    std::vector<TCartaoSemDesfecho> CartoesSemDesfecho();
    bool ComandaLigada(int com, int pdv, const std::string& dha, int trn);
    int UltimaTransacao();
    std::string Sessao();  // the open session's stamp (SisDHA)
    // A customer's account moves not yet transmitted: what the receivables credited and
    // what the account sales used.
    Currency Recebido(int cli);
    std::optional<Currency> SaldoCliente(int cli);  // the customer's local balance (cdcli000)
    Currency VendidoNaConta(int cli);
    int Recusados(int cli);  // those the back office refused (flag "R")
    // Sales closed with their SAT or NFC-e document still due.
    std::vector<TDocumentoPendente> DocumentosPendentes();
    int ContaDocumentosPendentes();
    // A sale's pending mark with what decides its document (card tenders, consumer).
    std::optional<TPendenciaVenda> Pendencia(const std::string& dha, int trn);
    // A sale's document status with its pending mark and cancel flag.
    std::optional<TPendenciaVenda> Documento(const std::string& dha, int trn);
    std::string Status(const std::string& dha, int trn);  // PagSta; empty when none
    // Sales whose NFC-e waits to be sent (status among `letras`), oldest first.
    std::vector<TNfcePendente> NfcePendentes(const std::string& a, const std::string& b,
                                             const std::string& c);
    int ContaNfcePendentes(const std::string& a, const std::string& b, const std::string& c);
    std::optional<TDocumentoGravado> DocumentoDaVenda(int pdv, const std::string& dha, int trn);
    std::optional<TDocumentoGravado> DocumentoCancelamento(int pdv, const std::string& dha, int trn);

    TSQLiteConexao& Conexao() { return *FDb; }

  private:
    TSQLiteConexaoPtr FDb;
};
