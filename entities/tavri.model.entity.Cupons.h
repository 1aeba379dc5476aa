/*
 * Declares the sale-record entity. It has value structs for a header, an item line and a
 * transaction key, fluent interfaces for setting and reading those values, and the operation
 * interface. TModelEntityCupons implements all seven interfaces on one object, so every group
 * switch and End... call returns *this and a single chain can set header, customer and item values
 * and then run an operation. The overloads taking structs, where defined here, call Recebe to
 * replace FCab and FIte whole before delegating to the parameterless operation. TTransacaoCupons
 * and ValorMascara are the transaction and rounding helpers the implementation relies on.
 */
#pragma once
// Sale records: the transaction header (cdcup00c), its item lines (cdcup00d),
// its fiscal XML (cdcup00x), the pointer from each cash drawer to the sale open
// on it (cdcup000) and the transaction counter SisTrn (cdsis000).
//
// A transaction is identified by terminal, session stamp "DHA" and number; the
// number restarts with each cash session. Values reach SQLite as bound
// parameters only; decimal values are rounded to the places the stored data has
// always had (quantities 3, amounts and rates 2) before they are bound.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/Currency.h"
#include "store/TTransacao.h"
#include "store/tavri.model.conexoes.interfaces.h"

// The values of one sale record, one item line and a sale's customer. The record
// operations below take them whole: what a record leaves out is blank (or the default
// given here), never a value an earlier call set.
struct TCupomCliente {
    int Codigo = 0;
    // AbrirCupom writes Nome, CNPF and Ender to the header; LeCabecalho also reads Doc back from
    // PagDoc.
    std::string Nome, CNPF, Doc, Ender;
    // Read back from PagLim and PagSld; AbrirCupom's insert does not include them.
    Currency Limite, Saldo;
};

// Serves as the record written, the record read back, and the filter for listing; which fields
// matter depends on the operation.
struct TCupomCabecalho {
    // Goes to CupFil in the XML row and is read back from PagFil; the header insert does not set
    // it.
    int Filial = 1;
    // DHT, the opening time "yyyymmddhhnnss": empty, AbrirCupom takes the clock's.
    std::string Tipo, DHA, DHT, DHI;
    // Used only for the drawer pointer; TransacaoDoCaixa treats 0 or below as no drawer.
    int Caixa = 1;
    // TRN is the number within DHA, and 0 means no number filter in listings. CUP is the fiscal
    // number, which the cancel and reprint rules treat specially at 0. PDV is part of the XML key.
    int TRN = 0, PDV = 0, CUP = 0, DAV = 0;
    // Written to PagSta by SalvarXML; the cancel and reprint filter accepts only blank, "O" or
    // "F".
    std::string Status;
    // Written to CupSes in the XML row and read back from PagSes.
    int Sessao = 0;
    // SerieSAT is written to CupSer; Operador and Vendedor go to PagOpe and PagVen.
    std::string SerieSAT, Protocolo, Operador, Vendedor, Autorizador;
    // Read back from PagSub, PagDes, PagAcr and PagTot; a PagTot above zero is required for cancel
    // or reprint.
    Currency SubTotal, Desconto, Acresc, Total;
    // Stored in PagDev. The filters read "N" as not cancelled and "-" as open. When Encerrados is
    // empty, a non-empty Cancel filters on an exact match.
    std::string Cancel;
    int Motivo = 0;
    // TRF filters listings by exact match. Chave and XML are written only to the cdcup00x row.
    std::string TRF, Chave, XML;
    // Read back from PagTrnCnc and exported as TRNCNC.
    int TrnCnc = 0;
    // Filters of Listar and ContarTransacao.
    std::string Operacao, DspFiscal, Encerrados;
    TCupomCliente Cliente;
};

// One item line. Only ItemTipo, Qtde, IteTotal, ImpMun, ImpEst and ImpFed have getters.
struct TCupomItem {
    int ItemSeq = 0, CodInt = 0;
    // Held in 64 bits, unlike the int codes beside it.
    int64_t Cba = 0;
    double Qtde = 0;
    std::string Und, Descr, ItemTipo;
    Currency IteTotal, IteCst, IteVnd;
    int Emb = 0, Bai = 0;
    std::string Ori, Ncm, Cest;
    Currency ImpMun, ImpEst, ImpFed;
    std::string CFOP, ImpIcmImp, ImpIcmCST;
    Currency ImpIcmBas;
    double ImpIcmRed = 0, ImpIcmAlq = 0;
    Currency ImpIcmVal;
    std::string ImpPisCST;
    Currency ImpPisBas;
    double ImpPisAlq = 0;
    Currency ImpPisVal;
    std::string ImpCofCST;
    Currency ImpCofBas;
    double ImpCofAlq = 0;
    Currency ImpCofVal;
    // Read back only: the line was cancelled (CupDev "S").
    bool Cancelado = false;
};

// A transaction as the item operations find it.
struct TChaveCupom {
    // Recebe copies these three into a blank header and leaves every other field at its default.
    int PDV = 0;
    std::string DHA;
    int TRN = 0;
};

// Declared ahead because the nested groups return to their parent interfaces through their End...
// methods.
class iModelEntityCupons;
class iModelEntityCuponsParametros;
class iModelEntityCuponsGetters;

// Customer setters. Each returns the same group for chaining, and EndCliente returns to the header
// setters.
class iModelEntityCuponsParametrosCliente {
  public:
    virtual ~iModelEntityCuponsParametrosCliente() = default;
    virtual iModelEntityCuponsParametrosCliente& Codigo(int v) = 0;
    virtual iModelEntityCuponsParametrosCliente& Nome(const std::string& v) = 0;
    virtual iModelEntityCuponsParametrosCliente& CNPF(const std::string& v) = 0;
    virtual iModelEntityCuponsParametrosCliente& Doc(const std::string& v) = 0;
    virtual iModelEntityCuponsParametrosCliente& Ender(const std::string& v) = 0;
    virtual iModelEntityCuponsParametrosCliente& Limite(Currency v) = 0;
    virtual iModelEntityCuponsParametrosCliente& Saldo(Currency v) = 0;
    virtual iModelEntityCuponsParametros& EndCliente() = 0;
};

// Item setters for one line. EndItem returns to the header setters, so a chain can describe the
// header and a line together.
class iModelEntityCuponsParametrosItem {
  public:
    virtual ~iModelEntityCuponsParametrosItem() = default;
    virtual iModelEntityCuponsParametrosItem& ItemSeq(int v) = 0;
    virtual iModelEntityCuponsParametrosItem& CodInt(int v) = 0;
    virtual iModelEntityCuponsParametrosItem& Cba(int64_t v) = 0;
    virtual iModelEntityCuponsParametrosItem& Qtde(double v) = 0;
    virtual iModelEntityCuponsParametrosItem& Und(const std::string& v) = 0;
    virtual iModelEntityCuponsParametrosItem& Descr(const std::string& v) = 0;
    virtual iModelEntityCuponsParametrosItem& ItemTipo(const std::string& v) = 0;
    virtual iModelEntityCuponsParametrosItem& IteTotal(Currency v) = 0;
    virtual iModelEntityCuponsParametrosItem& IteCst(Currency v) = 0;
    virtual iModelEntityCuponsParametrosItem& IteVnd(Currency v) = 0;
    virtual iModelEntityCuponsParametrosItem& Emb(int v) = 0;
    virtual iModelEntityCuponsParametrosItem& Bai(int v) = 0;
    virtual iModelEntityCuponsParametrosItem& Ori(const std::string& v) = 0;
    virtual iModelEntityCuponsParametrosItem& Ncm(const std::string& v) = 0;
    virtual iModelEntityCuponsParametrosItem& Cest(const std::string& v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpMun(Currency v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpEst(Currency v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpFed(Currency v) = 0;
    virtual iModelEntityCuponsParametrosItem& CFOP(const std::string& v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpIcmImp(const std::string& v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpIcmCST(const std::string& v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpIcmBas(Currency v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpIcmRed(double v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpIcmAlq(double v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpIcmVal(Currency v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpPisCST(const std::string& v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpPisBas(Currency v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpPisAlq(double v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpPisVal(Currency v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpCofCST(const std::string& v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpCofBas(Currency v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpCofAlq(double v) = 0;
    virtual iModelEntityCuponsParametrosItem& ImpCofVal(Currency v) = 0;
    virtual iModelEntityCuponsParametros& EndItem() = 0;
};

// Header setters. Cliente() and Item() switch to the nested groups, and EndParametros returns the
// operation interface so a chain can end in a call such as AbrirCupom.
class iModelEntityCuponsParametros {
  public:
    virtual ~iModelEntityCuponsParametros() = default;
    virtual iModelEntityCuponsParametros& Filial(int v) = 0;
    virtual iModelEntityCuponsParametros& Tipo(const std::string& v) = 0;
    virtual iModelEntityCuponsParametros& DHA(const std::string& v) = 0;
    virtual iModelEntityCuponsParametros& DHT(const std::string& v) = 0;
    virtual iModelEntityCuponsParametros& DHI(const std::string& v) = 0;
    virtual iModelEntityCuponsParametros& Caixa(int v) = 0;
    virtual iModelEntityCuponsParametros& TRN(int v) = 0;
    virtual iModelEntityCuponsParametros& PDV(int v) = 0;
    virtual iModelEntityCuponsParametros& CUP(int v) = 0;
    virtual iModelEntityCuponsParametros& DAV(int v) = 0;
    virtual iModelEntityCuponsParametros& Status(const std::string& v) = 0;
    virtual iModelEntityCuponsParametros& Sessao(int v) = 0;
    virtual iModelEntityCuponsParametros& SerieSAT(const std::string& v) = 0;
    virtual iModelEntityCuponsParametros& Protocolo(const std::string& v) = 0;
    virtual iModelEntityCuponsParametros& Operador(const std::string& v) = 0;
    virtual iModelEntityCuponsParametros& Vendedor(const std::string& v) = 0;
    virtual iModelEntityCuponsParametros& Autorizador(const std::string& v) = 0;
    virtual iModelEntityCuponsParametros& SubTotal(Currency v) = 0;
    virtual iModelEntityCuponsParametros& Desconto(Currency v) = 0;
    virtual iModelEntityCuponsParametros& Acresc(Currency v) = 0;
    virtual iModelEntityCuponsParametros& Total(Currency v) = 0;
    virtual iModelEntityCuponsParametros& Cancel(const std::string& v) = 0;
    virtual iModelEntityCuponsParametros& Motivo(int v) = 0;
    virtual iModelEntityCuponsParametros& TRF(const std::string& v) = 0;
    virtual iModelEntityCuponsParametros& Chave(const std::string& v) = 0;
    virtual iModelEntityCuponsParametros& XML(const std::string& v) = 0;
    virtual iModelEntityCuponsParametros& TrnCnc(int v) = 0;
    virtual iModelEntityCuponsParametros& Operacao(const std::string& v) = 0;
    virtual iModelEntityCuponsParametros& DspFiscal(const std::string& v) = 0;
    virtual iModelEntityCuponsParametros& Encerrados(const std::string& v) = 0;
    virtual iModelEntityCuponsParametrosCliente& Cliente() = 0;
    virtual iModelEntityCuponsParametrosItem& Item() = 0;
    virtual iModelEntityCupons& EndParametros() = 0;
};

// Customer getters copy into caller variables through references so that the chain continues;
// EndGettersCliente returns to the header getters.
class iModelEntityCuponsGettersCliente {
  public:
    virtual ~iModelEntityCuponsGettersCliente() = default;
    virtual iModelEntityCuponsGettersCliente& getCodigo(int& v) = 0;
    virtual iModelEntityCuponsGettersCliente& getNome(std::string& v) = 0;
    virtual iModelEntityCuponsGettersCliente& getCNPF(std::string& v) = 0;
    virtual iModelEntityCuponsGettersCliente& getDoc(std::string& v) = 0;
    virtual iModelEntityCuponsGettersCliente& getEnder(std::string& v) = 0;
    virtual iModelEntityCuponsGettersCliente& getLimite(Currency& v) = 0;
    virtual iModelEntityCuponsGettersCliente& getSaldo(Currency& v) = 0;
    virtual iModelEntityCuponsGetters& EndGettersCliente() = 0;
};

// Only six item values can be read back; EndGettersItem returns to the header getters.
class iModelEntityCuponsGettersItem {
  public:
    virtual ~iModelEntityCuponsGettersItem() = default;
    virtual iModelEntityCuponsGettersItem& getItemTipo(std::string& v) = 0;
    virtual iModelEntityCuponsGettersItem& getItemQtde(double& v) = 0;
    virtual iModelEntityCuponsGettersItem& getItemTot(Currency& v) = 0;
    virtual iModelEntityCuponsGettersItem& getItemImpMun(Currency& v) = 0;
    virtual iModelEntityCuponsGettersItem& getItemImpEst(Currency& v) = 0;
    virtual iModelEntityCuponsGettersItem& getItemImpFed(Currency& v) = 0;
    virtual iModelEntityCuponsGetters& EndGettersItem() = 0;
};

// Header getters. getOperacao and getDspFiscal return filter values; Encerrados has no getter.
class iModelEntityCuponsGetters {
  public:
    virtual ~iModelEntityCuponsGetters() = default;
    virtual iModelEntityCuponsGetters& getFilial(int& v) = 0;
    virtual iModelEntityCuponsGetters& getTipo(std::string& v) = 0;
    virtual iModelEntityCuponsGetters& getDHA(std::string& v) = 0;
    virtual iModelEntityCuponsGetters& getDHT(std::string& v) = 0;
    virtual iModelEntityCuponsGetters& getDHI(std::string& v) = 0;
    virtual iModelEntityCuponsGetters& getCaixa(int& v) = 0;
    virtual iModelEntityCuponsGetters& getTRN(int& v) = 0;
    virtual iModelEntityCuponsGetters& getPDV(int& v) = 0;
    virtual iModelEntityCuponsGetters& getCUP(int& v) = 0;
    virtual iModelEntityCuponsGetters& getDAV(int& v) = 0;
    virtual iModelEntityCuponsGetters& getStatus(std::string& v) = 0;
    virtual iModelEntityCuponsGetters& getSessao(int& v) = 0;
    virtual iModelEntityCuponsGetters& getSerieSAT(std::string& v) = 0;
    virtual iModelEntityCuponsGetters& getProtocolo(std::string& v) = 0;
    virtual iModelEntityCuponsGetters& getOperador(std::string& v) = 0;
    virtual iModelEntityCuponsGetters& getVendedor(std::string& v) = 0;
    virtual iModelEntityCuponsGetters& getAutorizador(std::string& v) = 0;
    virtual iModelEntityCuponsGetters& getSubTotal(Currency& v) = 0;
    virtual iModelEntityCuponsGetters& getDesconto(Currency& v) = 0;
    virtual iModelEntityCuponsGetters& getAcresc(Currency& v) = 0;
    virtual iModelEntityCuponsGetters& getTotal(Currency& v) = 0;
    virtual iModelEntityCuponsGetters& getCancel(std::string& v) = 0;
    virtual iModelEntityCuponsGetters& getMotivo(int& v) = 0;
    virtual iModelEntityCuponsGetters& getTRF(std::string& v) = 0;
    virtual iModelEntityCuponsGetters& getChave(std::string& v) = 0;
    virtual iModelEntityCuponsGetters& getXML(std::string& v) = 0;
    virtual iModelEntityCuponsGetters& getTrnCnc(int& v) = 0;
    virtual iModelEntityCuponsGetters& getOperacao(std::string& v) = 0;
    virtual iModelEntityCuponsGetters& getDspFiscal(std::string& v) = 0;
    virtual iModelEntityCuponsGettersCliente& getCliente() = 0;
    virtual iModelEntityCuponsGettersItem& getItem() = 0;
    virtual iModelEntityCupons& EndGetters() = 0;
};

class iModelEntityCupons {
  public:
    virtual ~iModelEntityCupons() = default;
    // Transactions of a session, newest first: all, or those that may be
    // cancelled ("CNC") or reprinted ("RMP").
    virtual TResultSetPtr Listar() = 0;
    // Item lines of a transaction in line order, cancelled lines included.
    virtual TResultSetPtr ListarItens() = 0;
    // Reads a header by stamp and number; a missing one leaves the values as they were.
    virtual iModelEntityCupons& Buscar() = 0;
    // Reads an item line's quantity, total, type and tax rates; a missing one leaves them.
    virtual iModelEntityCupons& BuscarItem() = 0;
    // Number of the sale last opened on drawer `Caixa`; 0 when none.
    virtual int TransacaoDoCaixa() = 0;
    // The header is written by AbrirCupom and closed by the fiscal core: always false.
    virtual bool Salvar() = 0;
    // Replaces the XML row and updates the header's fiscal number and status in one transaction;
    // returns false if any statement fails.
    virtual bool SalvarXML() = 0;
    virtual bool SalvarItem() = 0;
    // Flags the line `ItemSeq` cancelled; false when it is not fully identified or does not exist.
    virtual bool DevolverItem() = 0;
    // Takes the next number and writes the header (and, for a sale, the drawer
    // pointer) in one transaction. The new number, or 0 / -1 / -2 / -3.
    virtual int AbrirCupom() = 0;
    // The current header values as a single-line JSON object; bytes that are not UTF-8 are
    // replaced rather than throwing.
    virtual std::string ToJSON() = 0;
    // The implementation here returns false without touching the database.
    virtual bool DuplicarParaCancelamento() = 0;
    // The number of rows Listar would return under the same values; 0 on any error.
    virtual int ContarTransacao() = 0;
    // Parametros and Getters return the same object seen through another interface.
    virtual iModelEntityCuponsParametros& Parametros() = 0;
    virtual iModelEntityCuponsGetters& Getters() = 0;

    // The same operations on the values of one call only (see TCupomCabecalho).
    virtual int AbrirCupom(const TCupomCabecalho& cab) = 0;
    virtual bool SalvarItem(const TCupomCabecalho& venda, const TCupomItem& item) = 0;
    virtual bool SalvarXML(const TCupomCabecalho& cab) = 0;
    virtual bool DevolverItem(const TChaveCupom& venda, int seq) = 0;
    // The header of `trn` under stamp `dha`; none when it is not stored.
    virtual std::optional<TCupomCabecalho> Buscar(const std::string& dha, int trn) = 0;
    // Line `seq` of the transaction (quantity, total, type and tax rates); none when absent.
    virtual std::optional<TCupomItem> BuscarItem(const TChaveCupom& venda, int seq) = 0;
    // Every line of the transaction, cancelled ones included.
    virtual TResultSetPtr ListarItens(const TChaveCupom& venda) = 0;
    // Replaces every value with filtro's; only DHA, TRN, TRF, Cancel, Encerrados, Operacao and
    // DspFiscal shape the query.
    virtual TResultSetPtr Listar(const TCupomCabecalho& filtro) = 0;
    virtual int ContarTransacao(const TCupomCabecalho& filtro) = 0;
    // Clears every value except Caixa before the lookup.
    virtual int TransacaoDoCaixa(int caixa) = 0;
};
using iModelEntityCuponsPtr = std::shared_ptr<iModelEntityCupons>;

// All state sits in FCab and FIte, and the operations read it at call time, so setters must run
// before the operation they feed.
class TModelEntityCupons : public iModelEntityCupons,
                           public iModelEntityCuponsParametros,
                           public iModelEntityCuponsParametrosCliente,
                           public iModelEntityCuponsParametrosItem,
                           public iModelEntityCuponsGetters,
                           public iModelEntityCuponsGettersCliente,
                           public iModelEntityCuponsGettersItem {
  public:
    // Takes shared ownership of the dataset every statement runs on.
    explicit TModelEntityCupons(iModelDataSetPtr ds) : FDataSet(std::move(ds)) {}

    // Steps of AbrirCupom, reported to AoPasso after each statement has run
    // (and before the transaction is committed). Only tests set it.
    enum Passo { NumeroTomado = 1, PonteiroApagado, PonteiroGravado, CabecalhoGravado };
    // Empty by default; passo calls it only when set.
    std::function<void(Passo)> AoPasso;

    // Parameters.
    iModelEntityCuponsParametros& Filial(int v) override {
        // Each setter writes one FCab field and returns *this without validation. For example,
        // TRN(0) removes the number filter from listings.
        FCab.Filial = v;
        return *this;
    }
    iModelEntityCuponsParametros& Tipo(const std::string& v) override {
        FCab.Tipo = v;
        return *this;
    }
    iModelEntityCuponsParametros& DHA(const std::string& v) override {
        // An empty DHA leaves listings unfiltered by session, yet every lookup and key uses it.
        FCab.DHA = v;
        return *this;
    }
    iModelEntityCuponsParametros& DHT(const std::string& v) override {
        FCab.DHT = v;
        return *this;
    }
    iModelEntityCuponsParametros& DHI(const std::string& v) override {
        FCab.DHI = v;
        return *this;
    }
    iModelEntityCuponsParametros& Caixa(int v) override {
        // Only AbrirCupom and TransacaoDoCaixa read it.
        FCab.Caixa = v;
        return *this;
    }
    iModelEntityCuponsParametros& TRN(int v) override {
        FCab.TRN = v;
        return *this;
    }
    iModelEntityCuponsParametros& PDV(int v) override {
        FCab.PDV = v;
        return *this;
    }
    iModelEntityCuponsParametros& CUP(int v) override {
        FCab.CUP = v;
        return *this;
    }
    iModelEntityCuponsParametros& DAV(int v) override {
        FCab.DAV = v;
        return *this;
    }
    iModelEntityCuponsParametros& Status(const std::string& v) override {
        FCab.Status = v;
        return *this;
    }
    iModelEntityCuponsParametros& Sessao(int v) override {
        FCab.Sessao = v;
        return *this;
    }
    iModelEntityCuponsParametros& SerieSAT(const std::string& v) override {
        FCab.SerieSAT = v;
        return *this;
    }
    iModelEntityCuponsParametros& Protocolo(const std::string& v) override {
        FCab.Protocolo = v;
        return *this;
    }
    iModelEntityCuponsParametros& Operador(const std::string& v) override {
        FCab.Operador = v;
        return *this;
    }
    iModelEntityCuponsParametros& Vendedor(const std::string& v) override {
        FCab.Vendedor = v;
        return *this;
    }
    iModelEntityCuponsParametros& Autorizador(const std::string& v) override {
        FCab.Autorizador = v;
        return *this;
    }
    iModelEntityCuponsParametros& SubTotal(Currency v) override {
        FCab.SubTotal = v;
        return *this;
    }
    iModelEntityCuponsParametros& Desconto(Currency v) override {
        FCab.Desconto = v;
        return *this;
    }
    iModelEntityCuponsParametros& Acresc(Currency v) override {
        FCab.Acresc = v;
        return *this;
    }
    iModelEntityCuponsParametros& Total(Currency v) override {
        FCab.Total = v;
        return *this;
    }
    iModelEntityCuponsParametros& Cancel(const std::string& v) override {
        FCab.Cancel = v;
        return *this;
    }
    iModelEntityCuponsParametros& Motivo(int v) override {
        FCab.Motivo = v;
        return *this;
    }
    iModelEntityCuponsParametros& TRF(const std::string& v) override {
        FCab.TRF = v;
        return *this;
    }
    iModelEntityCuponsParametros& Chave(const std::string& v) override {
        FCab.Chave = v;
        return *this;
    }
    iModelEntityCuponsParametros& XML(const std::string& v) override {
        FCab.XML = v;
        return *this;
    }
    iModelEntityCuponsParametros& TrnCnc(int v) override {
        FCab.TrnCnc = v;
        return *this;
    }
    iModelEntityCuponsParametros& Operacao(const std::string& v) override {
        // Only "CNC" and "RMP" add eligibility clauses; any other non-empty value drops the
        // number, transfer and status filters.
        FCab.Operacao = v;
        return *this;
    }
    iModelEntityCuponsParametros& DspFiscal(const std::string& v) override {
        // Read only together with Operacao: "SAT" or "NFC" add the 30-minute limit for CNC, and
        // "ECF" adds the last-number rule or the no-number rule.
        FCab.DspFiscal = v;
        return *this;
    }
    iModelEntityCuponsParametros& Encerrados(const std::string& v) override {
        // "S" or "N" filter by closed or open state and override Cancel; any other non-empty value
        // disables both.
        FCab.Encerrados = v;
        return *this;
    }
    // Same object, narrowed to the customer setters, whose values land in FCab.Cliente.
    iModelEntityCuponsParametrosCliente& Cliente() override { return *this; }
    // Item setters write FIte, kept apart from FCab, so header and line can be described in one
    // chain.
    iModelEntityCuponsParametrosItem& Item() override { return *this; }
    iModelEntityCupons& EndParametros() override { return *this; }

    // Customer group.
    iModelEntityCuponsParametrosCliente& Codigo(int v) override {
        // Customer setters fill FCab.Cliente; AbrirCupom stores Codigo in PagCli.
        FCab.Cliente.Codigo = v;
        return *this;
    }
    iModelEntityCuponsParametrosCliente& Nome(const std::string& v) override {
        FCab.Cliente.Nome = v;
        return *this;
    }
    iModelEntityCuponsParametrosCliente& CNPF(const std::string& v) override {
        FCab.Cliente.CNPF = v;
        return *this;
    }
    iModelEntityCuponsParametrosCliente& Doc(const std::string& v) override {
        FCab.Cliente.Doc = v;
        return *this;
    }
    iModelEntityCuponsParametrosCliente& Ender(const std::string& v) override {
        FCab.Cliente.Ender = v;
        return *this;
    }
    iModelEntityCuponsParametrosCliente& Limite(Currency v) override {
        FCab.Cliente.Limite = v;
        return *this;
    }
    iModelEntityCuponsParametrosCliente& Saldo(Currency v) override {
        FCab.Cliente.Saldo = v;
        return *this;
    }
    iModelEntityCuponsParametros& EndCliente() override { return *this; }

    // Item group.
    iModelEntityCuponsParametrosItem& ItemSeq(int v) override {
        // ItemSeq names the line that DevolverItem flags as cancelled.
        FIte.ItemSeq = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& CodInt(int v) override {
        FIte.CodInt = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Cba(int64_t v) override {
        FIte.Cba = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Qtde(double v) override {
        FIte.Qtde = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Und(const std::string& v) override {
        FIte.Und = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Descr(const std::string& v) override {
        FIte.Descr = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ItemTipo(const std::string& v) override {
        FIte.ItemTipo = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& IteTotal(Currency v) override {
        FIte.IteTotal = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& IteCst(Currency v) override {
        FIte.IteCst = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& IteVnd(Currency v) override {
        FIte.IteVnd = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Emb(int v) override {
        FIte.Emb = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Bai(int v) override {
        FIte.Bai = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Ori(const std::string& v) override {
        FIte.Ori = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Ncm(const std::string& v) override {
        FIte.Ncm = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Cest(const std::string& v) override {
        FIte.Cest = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpMun(Currency v) override {
        FIte.ImpMun = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpEst(Currency v) override {
        FIte.ImpEst = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpFed(Currency v) override {
        FIte.ImpFed = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& CFOP(const std::string& v) override {
        FIte.CFOP = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpIcmImp(const std::string& v) override {
        FIte.ImpIcmImp = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpIcmCST(const std::string& v) override {
        FIte.ImpIcmCST = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpIcmBas(Currency v) override {
        FIte.ImpIcmBas = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpIcmRed(double v) override {
        FIte.ImpIcmRed = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpIcmAlq(double v) override {
        FIte.ImpIcmAlq = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpIcmVal(Currency v) override {
        FIte.ImpIcmVal = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpPisCST(const std::string& v) override {
        FIte.ImpPisCST = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpPisBas(Currency v) override {
        FIte.ImpPisBas = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpPisAlq(double v) override {
        FIte.ImpPisAlq = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpPisVal(Currency v) override {
        FIte.ImpPisVal = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpCofCST(const std::string& v) override {
        FIte.ImpCofCST = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpCofBas(Currency v) override {
        FIte.ImpCofBas = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpCofAlq(double v) override {
        FIte.ImpCofAlq = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpCofVal(Currency v) override {
        FIte.ImpCofVal = v;
        return *this;
    }
    iModelEntityCuponsParametros& EndItem() override { return *this; }

    // Getters.
    iModelEntityCuponsGetters& getFilial(int& v) override {
        // Getters copy from FCab and return *this. After a successful Buscar they show the stored
        // header; otherwise they show whatever was set.
        v = FCab.Filial;
        return *this;
    }
    iModelEntityCuponsGetters& getTipo(std::string& v) override {
        v = FCab.Tipo;
        return *this;
    }
    iModelEntityCuponsGetters& getDHA(std::string& v) override {
        v = FCab.DHA;
        return *this;
    }
    iModelEntityCuponsGetters& getDHT(std::string& v) override {
        v = FCab.DHT;
        return *this;
    }
    iModelEntityCuponsGetters& getDHI(std::string& v) override {
        v = FCab.DHI;
        return *this;
    }
    iModelEntityCuponsGetters& getCaixa(int& v) override {
        v = FCab.Caixa;
        return *this;
    }
    iModelEntityCuponsGetters& getTRN(int& v) override {
        v = FCab.TRN;
        return *this;
    }
    iModelEntityCuponsGetters& getPDV(int& v) override {
        v = FCab.PDV;
        return *this;
    }
    iModelEntityCuponsGetters& getCUP(int& v) override {
        v = FCab.CUP;
        return *this;
    }
    iModelEntityCuponsGetters& getDAV(int& v) override {
        v = FCab.DAV;
        return *this;
    }
    iModelEntityCuponsGetters& getStatus(std::string& v) override {
        v = FCab.Status;
        return *this;
    }
    iModelEntityCuponsGetters& getSessao(int& v) override {
        v = FCab.Sessao;
        return *this;
    }
    iModelEntityCuponsGetters& getSerieSAT(std::string& v) override {
        v = FCab.SerieSAT;
        return *this;
    }
    iModelEntityCuponsGetters& getProtocolo(std::string& v) override {
        v = FCab.Protocolo;
        return *this;
    }
    iModelEntityCuponsGetters& getOperador(std::string& v) override {
        v = FCab.Operador;
        return *this;
    }
    iModelEntityCuponsGetters& getVendedor(std::string& v) override {
        v = FCab.Vendedor;
        return *this;
    }
    iModelEntityCuponsGetters& getAutorizador(std::string& v) override {
        v = FCab.Autorizador;
        return *this;
    }
    iModelEntityCuponsGetters& getSubTotal(Currency& v) override {
        v = FCab.SubTotal;
        return *this;
    }
    iModelEntityCuponsGetters& getDesconto(Currency& v) override {
        v = FCab.Desconto;
        return *this;
    }
    iModelEntityCuponsGetters& getAcresc(Currency& v) override {
        v = FCab.Acresc;
        return *this;
    }
    iModelEntityCuponsGetters& getTotal(Currency& v) override {
        v = FCab.Total;
        return *this;
    }
    iModelEntityCuponsGetters& getCancel(std::string& v) override {
        v = FCab.Cancel;
        return *this;
    }
    iModelEntityCuponsGetters& getMotivo(int& v) override {
        v = FCab.Motivo;
        return *this;
    }
    iModelEntityCuponsGetters& getTRF(std::string& v) override {
        v = FCab.TRF;
        return *this;
    }
    iModelEntityCuponsGetters& getChave(std::string& v) override {
        v = FCab.Chave;
        return *this;
    }
    iModelEntityCuponsGetters& getXML(std::string& v) override {
        v = FCab.XML;
        return *this;
    }
    iModelEntityCuponsGetters& getTrnCnc(int& v) override {
        v = FCab.TrnCnc;
        return *this;
    }
    iModelEntityCuponsGetters& getOperacao(std::string& v) override {
        v = FCab.Operacao;
        return *this;
    }
    iModelEntityCuponsGetters& getDspFiscal(std::string& v) override {
        v = FCab.DspFiscal;
        return *this;
    }
    // Both switch to nested getter groups on the same object.
    iModelEntityCuponsGettersCliente& getCliente() override { return *this; }
    iModelEntityCuponsGettersItem& getItem() override { return *this; }
    iModelEntityCupons& EndGetters() override { return *this; }

    iModelEntityCuponsGettersCliente& getCodigo(int& v) override {
        // Customer getters read FCab.Cliente, filled by the setters or by LeCabecalho.
        v = FCab.Cliente.Codigo;
        return *this;
    }
    iModelEntityCuponsGettersCliente& getNome(std::string& v) override {
        v = FCab.Cliente.Nome;
        return *this;
    }
    iModelEntityCuponsGettersCliente& getCNPF(std::string& v) override {
        v = FCab.Cliente.CNPF;
        return *this;
    }
    iModelEntityCuponsGettersCliente& getDoc(std::string& v) override {
        v = FCab.Cliente.Doc;
        return *this;
    }
    iModelEntityCuponsGettersCliente& getEnder(std::string& v) override {
        v = FCab.Cliente.Ender;
        return *this;
    }
    iModelEntityCuponsGettersCliente& getLimite(Currency& v) override {
        v = FCab.Cliente.Limite;
        return *this;
    }
    iModelEntityCuponsGettersCliente& getSaldo(Currency& v) override {
        v = FCab.Cliente.Saldo;
        return *this;
    }
    iModelEntityCuponsGetters& EndGettersCliente() override { return *this; }

    iModelEntityCuponsGettersItem& getItemTipo(std::string& v) override {
        // Item getters read FIte; getItemTot returns IteTotal.
        v = FIte.ItemTipo;
        return *this;
    }
    iModelEntityCuponsGettersItem& getItemQtde(double& v) override {
        v = FIte.Qtde;
        return *this;
    }
    iModelEntityCuponsGettersItem& getItemTot(Currency& v) override {
        v = FIte.IteTotal;
        return *this;
    }
    iModelEntityCuponsGettersItem& getItemImpMun(Currency& v) override {
        v = FIte.ImpMun;
        return *this;
    }
    iModelEntityCuponsGettersItem& getItemImpEst(Currency& v) override {
        v = FIte.ImpEst;
        return *this;
    }
    iModelEntityCuponsGettersItem& getItemImpFed(Currency& v) override {
        v = FIte.ImpFed;
        return *this;
    }
    iModelEntityCuponsGetters& EndGettersItem() override { return *this; }

    // Operations.
    TResultSetPtr Listar() override;
    TResultSetPtr ListarItens() override;
    iModelEntityCupons& Buscar() override;
    iModelEntityCupons& BuscarItem() override;
    int TransacaoDoCaixa() override;
    bool Salvar() override { return false; }
    bool SalvarXML() override;
    bool SalvarItem() override;
    bool DevolverItem() override;
    int AbrirCupom() override;
    std::string ToJSON() override;
    bool DuplicarParaCancelamento() override { return false; }
    int ContarTransacao() override;
    iModelEntityCuponsParametros& Parametros() override { return *this; }
    // Returns this object narrowed to the getters.
    iModelEntityCuponsGetters& Getters() override { return *this; }

    int AbrirCupom(const TCupomCabecalho& cab) override {
        // Recebe replaces FCab and resets FIte to a blank line, so earlier setters cannot reach
        // the header written.
        Recebe(cab);
        return AbrirCupom();
    }
    bool SalvarItem(const TCupomCabecalho& venda, const TCupomItem& item) override {
        // Both header and line are replaced before the write.
        Recebe(venda, item);
        return SalvarItem();
    }
    bool SalvarXML(const TCupomCabecalho& cab) override {
        // Every XML and header value comes from cab alone.
        Recebe(cab);
        return SalvarXML();
    }
    bool DevolverItem(const TChaveCupom& venda, int seq) override {
        // Only the key and seq survive; all other values are reset.
        Recebe(venda, seq);
        return DevolverItem();
    }
    std::optional<TCupomCabecalho> Buscar(const std::string& dha, int trn) override;
    std::optional<TCupomItem> BuscarItem(const TChaveCupom& venda, int seq) override;
    TResultSetPtr ListarItens(const TChaveCupom& venda) override {
        // Line number 0 is passed, since only the three key fields matter for the listing.
        Recebe(venda, 0);
        return ListarItens();
    }
    TResultSetPtr Listar(const TCupomCabecalho& filtro) override {
        // filtro's other fields are ignored by the query but still replace the stored values.
        Recebe(filtro);
        return Listar();
    }
    int ContarTransacao(const TCupomCabecalho& filtro) override {
        Recebe(filtro);
        return ContarTransacao();
    }
    int TransacaoDoCaixa(int caixa) override {
        TCupomCabecalho c;
        c.Caixa = caixa;
        Recebe(c);
        return TransacaoDoCaixa();
    }

  private:
    // Copies both structs into the state. The default {} item clears FIte, which is why
    // header-only overloads also reset the line.
    void Recebe(const TCupomCabecalho& cab, const TCupomItem& item = {}) {
        FCab = cab;
        FIte = item;
    }
    // Builds a blank header from the key and a blank line carrying seq.
    void Recebe(const TChaveCupom& venda, int seq) {
        TCupomCabecalho c;
        c.PDV = venda.PDV;
        c.DHA = venda.DHA;
        c.TRN = venda.TRN;
        TCupomItem i;
        i.ItemSeq = seq;
        Recebe(c, i);
    }
    // Reads the header / the line the values name into them; false when it is not stored.
    bool LeCabecalho();
    bool LeItem();
    // Increments SisTrn and reads it back; 0 on any error.
    int ProximaTransacao();
    // Highest line number of the transaction plus 1.
    int ProximoSeq();
    // The where/order of Listar and ContarTransacao, with the values to bind.
    void FazCondicaoTransacao(std::string& condicao, std::string& ordem, Valores& valores) const;
    // Lets AbrirCupom report each step without checking AoPasso itself.
    void passo(Passo p) {
        if (AoPasso) AoPasso(p);
    }

    // Runs every statement; its Conexao() also feeds ProximaTransacao and TTransacaoCupons.
    iModelDataSetPtr FDataSet;

    // The values set so far: a record operation replaces them whole.
    TCupomCabecalho FCab;
    // The current item line, set by the item setters or replaced by Recebe.
    TCupomItem FIte;
};

// A local transaction on a dataset's connection (store/TTransacao.h): "begin immediate"
// when none is open, a savepoint inside one the caller opened. Rolled back unless confirmed.
class TTransacaoCupons : public TTransacao {
  public:
    // Binds the transaction to the connection that ds returns from Conexao().
    explicit TTransacaoCupons(iModelDataSet& ds) : TTransacao(*ds.Conexao()) {}
};

// A decimal value rounded the way its stored mask rounds it ("#######0.000",
// "########0.00"), as the number bound for SQLite.
double ValorMascara(const char* mascara, double v);
// Both overloads format with a point separator and parse the text back independent of locale; text
// that cannot be parsed gives 0.
double ValorMascara(const char* mascara, Currency v);
