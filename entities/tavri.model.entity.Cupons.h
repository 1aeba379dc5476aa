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
#include <string>

#include "common/Currency.h"
#include "store/TTransacao.h"
#include "store/tavri.model.conexoes.interfaces.h"

class iModelEntityCupons;
class iModelEntityCuponsParametros;
class iModelEntityCuponsGetters;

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
    virtual bool SalvarXML() = 0;
    virtual bool SalvarItem() = 0;
    // Flags the line `ItemSeq` cancelled; false when it is not fully identified or does not exist.
    virtual bool DevolverItem() = 0;
    // Takes the next number and writes the header (and, for a sale, the drawer
    // pointer) in one transaction. The new number, or 0 / -1 / -2 / -3.
    virtual int AbrirCupom() = 0;
    virtual std::string ToJSON() = 0;
    virtual bool DuplicarParaCancelamento() = 0;
    virtual int ContarTransacao() = 0;
    virtual iModelEntityCuponsParametros& Parametros() = 0;
    virtual iModelEntityCuponsGetters& Getters() = 0;
};
using iModelEntityCuponsPtr = std::shared_ptr<iModelEntityCupons>;

class TModelEntityCupons : public iModelEntityCupons,
                           public iModelEntityCuponsParametros,
                           public iModelEntityCuponsParametrosCliente,
                           public iModelEntityCuponsParametrosItem,
                           public iModelEntityCuponsGetters,
                           public iModelEntityCuponsGettersCliente,
                           public iModelEntityCuponsGettersItem {
  public:
    explicit TModelEntityCupons(iModelDataSetPtr ds) : FDataSet(std::move(ds)) {}

    // Steps of AbrirCupom, reported to AoPasso after each statement has run
    // (and before the transaction is committed). Only tests set it.
    enum Passo { NumeroTomado = 1, PonteiroApagado, PonteiroGravado, CabecalhoGravado };
    std::function<void(Passo)> AoPasso;

    // Parameters.
    iModelEntityCuponsParametros& Filial(int v) override {
        FFilial = v;
        return *this;
    }
    iModelEntityCuponsParametros& Tipo(const std::string& v) override {
        FTipoCupom = v;
        return *this;
    }
    iModelEntityCuponsParametros& DHA(const std::string& v) override {
        FDHA = v;
        return *this;
    }
    iModelEntityCuponsParametros& DHT(const std::string& v) override {
        FDHT = v;
        return *this;
    }
    iModelEntityCuponsParametros& DHI(const std::string& v) override {
        FDHI = v;
        return *this;
    }
    iModelEntityCuponsParametros& Caixa(int v) override {
        FCaixa = v;
        return *this;
    }
    iModelEntityCuponsParametros& TRN(int v) override {
        FTRN = v;
        return *this;
    }
    iModelEntityCuponsParametros& PDV(int v) override {
        FPDV = v;
        return *this;
    }
    iModelEntityCuponsParametros& CUP(int v) override {
        FCUP = v;
        return *this;
    }
    iModelEntityCuponsParametros& DAV(int v) override {
        FDAV = v;
        return *this;
    }
    iModelEntityCuponsParametros& Status(const std::string& v) override {
        FSTA = v;
        return *this;
    }
    iModelEntityCuponsParametros& Sessao(int v) override {
        FSES = v;
        return *this;
    }
    iModelEntityCuponsParametros& SerieSAT(const std::string& v) override {
        FSER = v;
        return *this;
    }
    iModelEntityCuponsParametros& Protocolo(const std::string& v) override {
        FProtocolo = v;
        return *this;
    }
    iModelEntityCuponsParametros& Operador(const std::string& v) override {
        FOperador = v;
        return *this;
    }
    iModelEntityCuponsParametros& Vendedor(const std::string& v) override {
        FVendedor = v;
        return *this;
    }
    iModelEntityCuponsParametros& Autorizador(const std::string& v) override {
        FAutorizador = v;
        return *this;
    }
    iModelEntityCuponsParametros& SubTotal(Currency v) override {
        FSubTotal = v;
        return *this;
    }
    iModelEntityCuponsParametros& Desconto(Currency v) override {
        FDesconto = v;
        return *this;
    }
    iModelEntityCuponsParametros& Acresc(Currency v) override {
        FAcresc = v;
        return *this;
    }
    iModelEntityCuponsParametros& Total(Currency v) override {
        FTotal = v;
        return *this;
    }
    iModelEntityCuponsParametros& Cancel(const std::string& v) override {
        FCancel = v;
        return *this;
    }
    iModelEntityCuponsParametros& Motivo(int v) override {
        FMotivo = v;
        return *this;
    }
    iModelEntityCuponsParametros& TRF(const std::string& v) override {
        FTRF = v;
        return *this;
    }
    iModelEntityCuponsParametros& Chave(const std::string& v) override {
        FChave = v;
        return *this;
    }
    iModelEntityCuponsParametros& XML(const std::string& v) override {
        FXML = v;
        return *this;
    }
    iModelEntityCuponsParametros& TrnCnc(int v) override {
        FTRNCNC = v;
        return *this;
    }
    iModelEntityCuponsParametros& Operacao(const std::string& v) override {
        FOperacao = v;
        return *this;
    }
    iModelEntityCuponsParametros& DspFiscal(const std::string& v) override {
        FDspFiscal = v;
        return *this;
    }
    iModelEntityCuponsParametros& Encerrados(const std::string& v) override {
        FEncerrado = v;
        return *this;
    }
    iModelEntityCuponsParametrosCliente& Cliente() override { return *this; }
    iModelEntityCuponsParametrosItem& Item() override { return *this; }
    iModelEntityCupons& EndParametros() override { return *this; }

    // Customer group.
    iModelEntityCuponsParametrosCliente& Codigo(int v) override {
        FClienteCodigo = v;
        return *this;
    }
    iModelEntityCuponsParametrosCliente& Nome(const std::string& v) override {
        FClienteNome = v;
        return *this;
    }
    iModelEntityCuponsParametrosCliente& CNPF(const std::string& v) override {
        FClienteCNPF = v;
        return *this;
    }
    iModelEntityCuponsParametrosCliente& Doc(const std::string& v) override {
        FClienteDoc = v;
        return *this;
    }
    iModelEntityCuponsParametrosCliente& Ender(const std::string& v) override {
        FClienteEnder = v;
        return *this;
    }
    iModelEntityCuponsParametrosCliente& Limite(Currency v) override {
        FClienteLimite = v;
        return *this;
    }
    iModelEntityCuponsParametrosCliente& Saldo(Currency v) override {
        FClienteSaldo = v;
        return *this;
    }
    iModelEntityCuponsParametros& EndCliente() override { return *this; }

    // Item group.
    iModelEntityCuponsParametrosItem& ItemSeq(int v) override {
        FItemSeq = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& CodInt(int v) override {
        FItemCodInt = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Cba(int64_t v) override {
        FItemCBA = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Qtde(double v) override {
        FItemQtde = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Und(const std::string& v) override {
        FItemUnd = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Descr(const std::string& v) override {
        FItemDsc = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ItemTipo(const std::string& v) override {
        FItemTipo = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& IteTotal(Currency v) override {
        FItemTotal = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& IteCst(Currency v) override {
        FItemCusto = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& IteVnd(Currency v) override {
        FItemVenda = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Emb(int v) override {
        FItemEmb = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Bai(int v) override {
        FItemBai = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Ori(const std::string& v) override {
        FItemOri = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Ncm(const std::string& v) override {
        FItemNcm = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& Cest(const std::string& v) override {
        FItemCest = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpMun(Currency v) override {
        FItemImpMun = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpEst(Currency v) override {
        FItemImpEst = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpFed(Currency v) override {
        FItemImpFed = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& CFOP(const std::string& v) override {
        FItemCFOP = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpIcmImp(const std::string& v) override {
        FItemImpIcmImp = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpIcmCST(const std::string& v) override {
        FItemImpIcmCST = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpIcmBas(Currency v) override {
        FItemImpIcmBas = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpIcmRed(double v) override {
        FItemImpIcmRed = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpIcmAlq(double v) override {
        FItemImpIcmAlq = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpIcmVal(Currency v) override {
        FItemImpIcmVal = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpPisCST(const std::string& v) override {
        FItemImpPisCST = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpPisBas(Currency v) override {
        FItemImpPisBas = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpPisAlq(double v) override {
        FItemImpPisAlq = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpPisVal(Currency v) override {
        FItemImpPisVal = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpCofCST(const std::string& v) override {
        FItemImpCofCST = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpCofBas(Currency v) override {
        FItemImpCofBas = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpCofAlq(double v) override {
        FItemImpCofAlq = v;
        return *this;
    }
    iModelEntityCuponsParametrosItem& ImpCofVal(Currency v) override {
        FItemImpCofVal = v;
        return *this;
    }
    iModelEntityCuponsParametros& EndItem() override { return *this; }

    // Getters.
    iModelEntityCuponsGetters& getFilial(int& v) override {
        v = FFilial;
        return *this;
    }
    iModelEntityCuponsGetters& getTipo(std::string& v) override {
        v = FTipoCupom;
        return *this;
    }
    iModelEntityCuponsGetters& getDHA(std::string& v) override {
        v = FDHA;
        return *this;
    }
    iModelEntityCuponsGetters& getDHT(std::string& v) override {
        v = FDHT;
        return *this;
    }
    iModelEntityCuponsGetters& getDHI(std::string& v) override {
        v = FDHI;
        return *this;
    }
    iModelEntityCuponsGetters& getCaixa(int& v) override {
        v = FCaixa;
        return *this;
    }
    iModelEntityCuponsGetters& getTRN(int& v) override {
        v = FTRN;
        return *this;
    }
    iModelEntityCuponsGetters& getPDV(int& v) override {
        v = FPDV;
        return *this;
    }
    iModelEntityCuponsGetters& getCUP(int& v) override {
        v = FCUP;
        return *this;
    }
    iModelEntityCuponsGetters& getDAV(int& v) override {
        v = FDAV;
        return *this;
    }
    iModelEntityCuponsGetters& getStatus(std::string& v) override {
        v = FSTA;
        return *this;
    }
    iModelEntityCuponsGetters& getSessao(int& v) override {
        v = FSES;
        return *this;
    }
    iModelEntityCuponsGetters& getSerieSAT(std::string& v) override {
        v = FSER;
        return *this;
    }
    iModelEntityCuponsGetters& getProtocolo(std::string& v) override {
        v = FProtocolo;
        return *this;
    }
    iModelEntityCuponsGetters& getOperador(std::string& v) override {
        v = FOperador;
        return *this;
    }
    iModelEntityCuponsGetters& getVendedor(std::string& v) override {
        v = FVendedor;
        return *this;
    }
    iModelEntityCuponsGetters& getAutorizador(std::string& v) override {
        v = FAutorizador;
        return *this;
    }
    iModelEntityCuponsGetters& getSubTotal(Currency& v) override {
        v = FSubTotal;
        return *this;
    }
    iModelEntityCuponsGetters& getDesconto(Currency& v) override {
        v = FDesconto;
        return *this;
    }
    iModelEntityCuponsGetters& getAcresc(Currency& v) override {
        v = FAcresc;
        return *this;
    }
    iModelEntityCuponsGetters& getTotal(Currency& v) override {
        v = FTotal;
        return *this;
    }
    iModelEntityCuponsGetters& getCancel(std::string& v) override {
        v = FCancel;
        return *this;
    }
    iModelEntityCuponsGetters& getMotivo(int& v) override {
        v = FMotivo;
        return *this;
    }
    iModelEntityCuponsGetters& getTRF(std::string& v) override {
        v = FTRF;
        return *this;
    }
    iModelEntityCuponsGetters& getChave(std::string& v) override {
        v = FChave;
        return *this;
    }
    iModelEntityCuponsGetters& getXML(std::string& v) override {
        v = FXML;
        return *this;
    }
    iModelEntityCuponsGetters& getTrnCnc(int& v) override {
        v = FTRNCNC;
        return *this;
    }
    iModelEntityCuponsGetters& getOperacao(std::string& v) override {
        v = FOperacao;
        return *this;
    }
    iModelEntityCuponsGetters& getDspFiscal(std::string& v) override {
        v = FDspFiscal;
        return *this;
    }
    iModelEntityCuponsGettersCliente& getCliente() override { return *this; }
    iModelEntityCuponsGettersItem& getItem() override { return *this; }
    iModelEntityCupons& EndGetters() override { return *this; }

    iModelEntityCuponsGettersCliente& getCodigo(int& v) override {
        v = FClienteCodigo;
        return *this;
    }
    iModelEntityCuponsGettersCliente& getNome(std::string& v) override {
        v = FClienteNome;
        return *this;
    }
    iModelEntityCuponsGettersCliente& getCNPF(std::string& v) override {
        v = FClienteCNPF;
        return *this;
    }
    iModelEntityCuponsGettersCliente& getDoc(std::string& v) override {
        v = FClienteDoc;
        return *this;
    }
    iModelEntityCuponsGettersCliente& getEnder(std::string& v) override {
        v = FClienteEnder;
        return *this;
    }
    iModelEntityCuponsGettersCliente& getLimite(Currency& v) override {
        v = FClienteLimite;
        return *this;
    }
    iModelEntityCuponsGettersCliente& getSaldo(Currency& v) override {
        v = FClienteSaldo;
        return *this;
    }
    iModelEntityCuponsGetters& EndGettersCliente() override { return *this; }

    iModelEntityCuponsGettersItem& getItemTipo(std::string& v) override {
        v = FItemTipo;
        return *this;
    }
    iModelEntityCuponsGettersItem& getItemQtde(double& v) override {
        v = FItemQtde;
        return *this;
    }
    iModelEntityCuponsGettersItem& getItemTot(Currency& v) override {
        v = FItemTotal;
        return *this;
    }
    iModelEntityCuponsGettersItem& getItemImpMun(Currency& v) override {
        v = FItemImpMun;
        return *this;
    }
    iModelEntityCuponsGettersItem& getItemImpEst(Currency& v) override {
        v = FItemImpEst;
        return *this;
    }
    iModelEntityCuponsGettersItem& getItemImpFed(Currency& v) override {
        v = FItemImpFed;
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
    iModelEntityCuponsGetters& Getters() override { return *this; }

  private:
    // Increments SisTrn and reads it back; 0 on any error.
    int ProximaTransacao();
    // Highest line number of the transaction plus 1.
    int ProximoSeq();
    // The where/order of Listar and ContarTransacao, with the values to bind.
    void FazCondicaoTransacao(std::string& condicao, std::string& ordem, Valores& valores) const;
    void passo(Passo p) {
        if (AoPasso) AoPasso(p);
    }

    iModelDataSetPtr FDataSet;

    int FFilial = 1;
    std::string FTipoCupom, FDHA, FDHT, FDHI;
    int FCaixa = 1;
    int FTRN = 0, FTRNCNC = 0, FPDV = 0, FCUP = 0, FDAV = 0;
    std::string FSTA;
    int FSES = 0;
    std::string FProtocolo, FSER, FOperador, FVendedor, FAutorizador;
    Currency FSubTotal, FDesconto, FAcresc, FTotal;
    std::string FCancel;
    int FMotivo = 0;
    std::string FTRF, FChave, FXML, FOperacao, FDspFiscal, FEncerrado;

    int FClienteCodigo = 0;
    std::string FClienteCNPF, FClienteDoc, FClienteNome, FClienteEnder;
    Currency FClienteLimite, FClienteSaldo;

    int FItemSeq = 0, FItemCodInt = 0;
    int64_t FItemCBA = 0;
    double FItemQtde = 0;
    std::string FItemUnd, FItemDsc;
    Currency FItemTotal, FItemCusto, FItemVenda;
    std::string FItemTipo;
    int FItemEmb = 0, FItemBai = 0;
    std::string FItemOri, FItemNcm, FItemCest;
    Currency FItemImpMun, FItemImpEst, FItemImpFed;
    std::string FItemCFOP, FItemImpIcmImp, FItemImpIcmCST;
    Currency FItemImpIcmBas;
    double FItemImpIcmRed = 0, FItemImpIcmAlq = 0;
    Currency FItemImpIcmVal;
    std::string FItemImpPisCST;
    Currency FItemImpPisBas;
    double FItemImpPisAlq = 0;
    Currency FItemImpPisVal;
    std::string FItemImpCofCST;
    Currency FItemImpCofBas;
    double FItemImpCofAlq = 0;
    Currency FItemImpCofVal;
};

// A local transaction on a dataset's connection (store/TTransacao.h): "begin immediate"
// when none is open, a savepoint inside one the caller opened. Rolled back unless confirmed.
class TTransacaoCupons : public TTransacao {
  public:
    explicit TTransacaoCupons(iModelDataSet& ds) : TTransacao(*ds.Conexao()) {}
};

// A decimal value rounded the way its stored mask rounds it ("#######0.000",
// "########0.00"), as the number bound for SQLite.
double ValorMascara(const char* mascara, double v);
double ValorMascara(const char* mascara, Currency v);
