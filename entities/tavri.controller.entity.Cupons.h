/*
 * Defines seven interfaces and one class that implements all of them. The parameter interfaces set
 * header, customer and item values, and the getter interfaces read them back. The entity interface
 * runs operations either on values set earlier through Parametros or on records passed whole. The
 * class holds no values of its own: every setter and getter goes to the matching nested interface
 * of the model entity. Each step of a chain returns the same controller object, seen through
 * another interface.
 */
#pragma once
// The sale-record controller: its own connection to the transaction database,
// the model entity on it, and the interfaces the terminal drives a sale through
// (see tavri.model.entity.Cupons.h for what each operation does).
#include "entities/TEntityBase.h"
#include "entities/tavri.model.entity.Cupons.h"

// These forward declarations are needed because the sub-interfaces return references to interfaces
// defined further down, such as EndCliente returning the parameter interface.
class iControllerEntityCupons;
class iControllerEntityCuponsParametros;
class iControllerEntityCuponsGetters;

// Customer values of a sale. Each setter returns this interface so calls chain, and EndCliente
// steps back up to the header setters.
class iControllerEntityCuponsParametrosCliente {
  public:
    virtual ~iControllerEntityCuponsParametrosCliente() = default;
    virtual iControllerEntityCuponsParametrosCliente& Codigo(int v) = 0;
    virtual iControllerEntityCuponsParametrosCliente& Nome(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametrosCliente& CNPF(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametrosCliente& Doc(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametrosCliente& Ender(const std::string& v) = 0;
    // Money values take Currency; no double is used for them.
    virtual iControllerEntityCuponsParametrosCliente& Limite(Currency v) = 0;
    virtual iControllerEntityCuponsParametrosCliente& Saldo(Currency v) = 0;
    virtual iControllerEntityCuponsParametros& EndCliente() = 0;
};

// Values of one item line, set in any order through chained calls. EndItem returns to the header
// setters, so one chain can set a header and its line.
class iControllerEntityCuponsParametrosItem {
  public:
    virtual ~iControllerEntityCuponsParametrosItem() = default;
    // The line number that DevolverItem acts on. Set it before calling that operation.
    virtual iControllerEntityCuponsParametrosItem& ItemSeq(int v) = 0;
    virtual iControllerEntityCuponsParametrosItem& CodInt(int v) = 0;
    // The only item setter that takes a 64-bit integer; every other numeric identifier here is an
    // int.
    virtual iControllerEntityCuponsParametrosItem& Cba(int64_t v) = 0;
    // A double, so fractional quantities such as 0.375 pass unchanged, while the line's amounts
    // use Currency.
    virtual iControllerEntityCuponsParametrosItem& Qtde(double v) = 0;
    virtual iControllerEntityCuponsParametrosItem& Und(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametrosItem& Descr(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ItemTipo(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametrosItem& IteTotal(Currency v) = 0;
    virtual iControllerEntityCuponsParametrosItem& IteCst(Currency v) = 0;
    virtual iControllerEntityCuponsParametrosItem& IteVnd(Currency v) = 0;
    virtual iControllerEntityCuponsParametrosItem& Emb(int v) = 0;
    virtual iControllerEntityCuponsParametrosItem& Bai(int v) = 0;
    virtual iControllerEntityCuponsParametrosItem& Ori(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametrosItem& Ncm(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametrosItem& Cest(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ImpMun(Currency v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ImpEst(Currency v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ImpFed(Currency v) = 0;
    virtual iControllerEntityCuponsParametrosItem& CFOP(const std::string& v) = 0;
    // Each tax group follows one pattern: the code texts as strings, base and value as Currency,
    // and rate and reduction as double.
    virtual iControllerEntityCuponsParametrosItem& ImpIcmImp(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ImpIcmCST(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ImpIcmBas(Currency v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ImpIcmRed(double v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ImpIcmAlq(double v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ImpIcmVal(Currency v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ImpPisCST(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ImpPisBas(Currency v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ImpPisAlq(double v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ImpPisVal(Currency v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ImpCofCST(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ImpCofBas(Currency v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ImpCofAlq(double v) = 0;
    virtual iControllerEntityCuponsParametrosItem& ImpCofVal(Currency v) = 0;
    // Leads back to the header setters so the chain can go on with more header values.
    virtual iControllerEntityCuponsParametros& EndItem() = 0;
};

// Header values of a sale. Values set here stay in the model entity and feed the parameterless
// operations until they are set again; the record overloads on iControllerEntityCupons ignore
// them. Cliente and Item step into the sub-builders, and EndParametros returns to the entity so an
// operation can close the chain.
class iControllerEntityCuponsParametros {
  public:
    virtual ~iControllerEntityCuponsParametros() = default;
    virtual iControllerEntityCuponsParametros& Filial(int v) = 0;
    virtual iControllerEntityCuponsParametros& Tipo(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametros& DHA(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametros& DHT(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametros& DHI(const std::string& v) = 0;
    // Input of the parameterless TransacaoDoCaixa; no getter reads this value back.
    virtual iControllerEntityCuponsParametros& Caixa(int v) = 0;
    virtual iControllerEntityCuponsParametros& TRN(int v) = 0;
    virtual iControllerEntityCuponsParametros& PDV(int v) = 0;
    virtual iControllerEntityCuponsParametros& CUP(int v) = 0;
    virtual iControllerEntityCuponsParametros& DAV(int v) = 0;
    virtual iControllerEntityCuponsParametros& Status(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametros& Sessao(int v) = 0;
    virtual iControllerEntityCuponsParametros& SerieSAT(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametros& Operador(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametros& Vendedor(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametros& SubTotal(Currency v) = 0;
    virtual iControllerEntityCuponsParametros& Desconto(Currency v) = 0;
    virtual iControllerEntityCuponsParametros& Acresc(Currency v) = 0;
    virtual iControllerEntityCuponsParametros& Total(Currency v) = 0;
    virtual iControllerEntityCuponsParametros& Cancel(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametros& Motivo(int v) = 0;
    virtual iControllerEntityCuponsParametros& TRF(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametros& Chave(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametros& XML(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametros& TrnCnc(int v) = 0;
    virtual iControllerEntityCuponsParametros& Operacao(const std::string& v) = 0;
    virtual iControllerEntityCuponsParametros& DspFiscal(const std::string& v) = 0;
    // Has no matching getter in the getter interfaces.
    virtual iControllerEntityCuponsParametros& Encerrados(const std::string& v) = 0;
    // In the implementation both answer the same controller object, so no separate builder state
    // exists.
    virtual iControllerEntityCuponsParametrosCliente& Cliente() = 0;
    virtual iControllerEntityCuponsParametrosItem& Item() = 0;
    virtual iControllerEntityCupons& EndParametros() = 0;
};

// Each getter writes into the caller's variable and returns this interface for the next read.
// EndGettersCliente goes back to the header getters.
class iControllerEntityCuponsGettersCliente {
  public:
    virtual ~iControllerEntityCuponsGettersCliente() = default;
    virtual iControllerEntityCuponsGettersCliente& getCodigo(int& v) = 0;
    virtual iControllerEntityCuponsGettersCliente& getNome(std::string& v) = 0;
    virtual iControllerEntityCuponsGettersCliente& getCNPF(std::string& v) = 0;
    virtual iControllerEntityCuponsGettersCliente& getDoc(std::string& v) = 0;
    virtual iControllerEntityCuponsGettersCliente& getEnder(std::string& v) = 0;
    virtual iControllerEntityCuponsGettersCliente& getLimite(Currency& v) = 0;
    virtual iControllerEntityCuponsGettersCliente& getSaldo(Currency& v) = 0;
    virtual iControllerEntityCuponsGetters& EndGettersCliente() = 0;
};

// Only the line values that BuscarItem loads can be read here: type, quantity, total and three tax
// amounts.
class iControllerEntityCuponsGettersItem {
  public:
    virtual ~iControllerEntityCuponsGettersItem() = default;
    virtual iControllerEntityCuponsGettersItem& getItemTipo(std::string& v) = 0;
    virtual iControllerEntityCuponsGettersItem& getItemQtde(double& v) = 0;
    virtual iControllerEntityCuponsGettersItem& getItemTot(Currency& v) = 0;
    virtual iControllerEntityCuponsGettersItem& getItemImpMun(Currency& v) = 0;
    virtual iControllerEntityCuponsGettersItem& getItemImpEst(Currency& v) = 0;
    virtual iControllerEntityCuponsGettersItem& getItemImpFed(Currency& v) = 0;
    virtual iControllerEntityCuponsGetters& EndGettersItem() = 0;
};

// Reads back the header values held by the model entity, such as those Buscar loaded. A Buscar
// that finds nothing leaves the earlier values in place, so old values can still be read here.
class iControllerEntityCuponsGetters {
  public:
    virtual ~iControllerEntityCuponsGetters() = default;
    virtual iControllerEntityCuponsGetters& getFilial(int& v) = 0;
    virtual iControllerEntityCuponsGetters& getTipo(std::string& v) = 0;
    virtual iControllerEntityCuponsGetters& getDHA(std::string& v) = 0;
    virtual iControllerEntityCuponsGetters& getDHT(std::string& v) = 0;
    virtual iControllerEntityCuponsGetters& getDHI(std::string& v) = 0;
    virtual iControllerEntityCuponsGetters& getTRN(int& v) = 0;
    virtual iControllerEntityCuponsGetters& getPDV(int& v) = 0;
    virtual iControllerEntityCuponsGetters& getCUP(int& v) = 0;
    virtual iControllerEntityCuponsGetters& getDAV(int& v) = 0;
    virtual iControllerEntityCuponsGetters& getStatus(std::string& v) = 0;
    virtual iControllerEntityCuponsGetters& getSessao(int& v) = 0;
    virtual iControllerEntityCuponsGetters& getSerieSAT(std::string& v) = 0;
    virtual iControllerEntityCuponsGetters& getOperador(std::string& v) = 0;
    virtual iControllerEntityCuponsGetters& getVendedor(std::string& v) = 0;
    // No setter in the parameter interface matches this getter; the value comes only from the
    // model.
    virtual iControllerEntityCuponsGetters& getAutorizador(std::string& v) = 0;
    virtual iControllerEntityCuponsGetters& getSubTotal(Currency& v) = 0;
    virtual iControllerEntityCuponsGetters& getDesconto(Currency& v) = 0;
    virtual iControllerEntityCuponsGetters& getAcresc(Currency& v) = 0;
    virtual iControllerEntityCuponsGetters& getTotal(Currency& v) = 0;
    virtual iControllerEntityCuponsGetters& getCancel(std::string& v) = 0;
    virtual iControllerEntityCuponsGetters& getMotivo(int& v) = 0;
    virtual iControllerEntityCuponsGetters& getTRF(std::string& v) = 0;
    virtual iControllerEntityCuponsGetters& getChave(std::string& v) = 0;
    virtual iControllerEntityCuponsGetters& getXML(std::string& v) = 0;
    virtual iControllerEntityCuponsGetters& getTrnCnc(int& v) = 0;
    virtual iControllerEntityCuponsGetters& getOperacao(std::string& v) = 0;
    virtual iControllerEntityCuponsGetters& getDspFiscal(std::string& v) = 0;
    // As with the setters, both return the controller itself in the implementation.
    virtual iControllerEntityCuponsGettersCliente& getCliente() = 0;
    virtual iControllerEntityCuponsGettersItem& getItem() = 0;
    virtual iControllerEntityCupons& EndGetters() = 0;
};

// Offers two ways to drive the same operations. The parameterless forms use the values built up
// through Parametros, Cliente and Item. The overloads at the end take a record for each call.
class iControllerEntityCupons {
  public:
    virtual ~iControllerEntityCupons() = default;
    // Transactions of a session, newest first: all, or those that may be
    // cancelled ("CNC") or reprinted ("RMP").
    virtual TResultSetPtr Listar() = 0;
    // Item lines of a transaction in line order, cancelled lines included.
    virtual TResultSetPtr ListarItens() = 0;
    // Reads a header by stamp and number; a missing one leaves the values as they were.
    virtual iControllerEntityCupons& Buscar() = 0;
    // Reads an item line's quantity, total, type and tax rates; a missing one leaves them.
    virtual iControllerEntityCupons& BuscarItem() = 0;
    // Number of the sale last opened on drawer `Caixa`; 0 when none.
    virtual int TransacaoDoCaixa() = 0;
    // The header is written by AbrirCupom and closed by the fiscal core: always false.
    virtual bool Salvar() = 0;
    // Both use the values set earlier through Parametros and Item.
    virtual bool SalvarXML() = 0;
    virtual bool SalvarItem() = 0;
    // Flags the line `ItemSeq` cancelled; false when it is not fully identified or does not exist.
    virtual bool DevolverItem() = 0;
    // Takes the next number and writes the header (and, for a sale, the drawer
    // pointer) in one transaction. The new number, or 0 / -1 / -2 / -3.
    virtual int AbrirCupom() = 0;
    // This controller passes the model's text through. The Cartoes and Clientes controllers answer
    // an empty string instead.
    virtual std::string ToJSON() = 0;
    virtual bool DuplicarParaCancelamento() = 0;
    // Uses the values set through Parametros. The overload below takes its filter from a record
    // instead.
    virtual int ContarTransacao() = 0;
    virtual iControllerEntityCuponsParametros& Parametros() = 0;
    // The implementation returns the controller itself, seen as the getter interface.
    virtual iControllerEntityCuponsGetters& Getters() = 0;

    // The same operations on the values of one call only: nothing set by an earlier
    // call reaches them (see TCupomCabecalho in the model).
    virtual int AbrirCupom(const TCupomCabecalho& cab) = 0;
    // Takes both the sale header and the line as records, so it does not depend on any earlier
    // Item() call.
    virtual bool SalvarItem(const TCupomCabecalho& venda, const TCupomItem& item) = 0;
    virtual bool SalvarXML(const TCupomCabecalho& cab) = 0;
    // Record form of DevolverItem: seq takes the place of ItemSeq.
    virtual bool DevolverItem(const TChaveCupom& venda, int seq) = 0;
    // Record form of Buscar: the result comes back as an optional rather than through the getters.
    virtual std::optional<TCupomCabecalho> Buscar(const std::string& dha, int trn) = 0;
    virtual std::optional<TCupomItem> BuscarItem(const TChaveCupom& venda, int seq) = 0;
    virtual TResultSetPtr ListarItens(const TChaveCupom& venda) = 0;
    // The filter values come from the header record rather than from Parametros.
    virtual TResultSetPtr Listar(const TCupomCabecalho& filtro) = 0;
    virtual int ContarTransacao(const TCupomCabecalho& filtro) = 0;
    // The drawer is passed in directly rather than through Caixa().
    virtual int TransacaoDoCaixa(int caixa) = 0;
};
using iControllerEntityCuponsPtr = std::shared_ptr<iControllerEntityCupons>;

// Every setter and getter forwards to the same-named method of the model's nested interface and
// returns *this converted to the interface it declares. No method name is declared by two of these
// interfaces, so each override satisfies exactly one of them. The base is private and none of its
// transaction helpers is exposed: the only transaction here is the one inside AbrirCupom, as its
// comment says.
class TControllerEntityCupons : public iControllerEntityCupons,
                                public iControllerEntityCuponsParametros,
                                public iControllerEntityCuponsParametrosCliente,
                                public iControllerEntityCuponsParametrosItem,
                                public iControllerEntityCuponsGetters,
                                public iControllerEntityCuponsGettersCliente,
                                public iControllerEntityCuponsGettersItem,
                                private TControllerEntityBase {
  public:
    // Uses the Dat connection chosen by the base.
    TControllerEntityCupons();
    // On the caller's own connection (the fiscal core's): its writes join the caller's
    // transaction when one is open.
    explicit TControllerEntityCupons(TSQLiteConexaoPtr conexao);

    // ParametrosCliente.
    iControllerEntityCuponsParametrosCliente& Codigo(int v) override {
        // Looks up FEntity->Parametros().Cliente() on every call rather than caching it, then
        // returns the controller so that the next call, for example Nome, stays on it.
        FEntity->Parametros().Cliente().Codigo(v);
        return *this;
    }
    iControllerEntityCuponsParametrosCliente& Nome(const std::string& v) override {
        FEntity->Parametros().Cliente().Nome(v);
        return *this;
    }
    iControllerEntityCuponsParametrosCliente& CNPF(const std::string& v) override {
        FEntity->Parametros().Cliente().CNPF(v);
        return *this;
    }
    iControllerEntityCuponsParametrosCliente& Doc(const std::string& v) override {
        FEntity->Parametros().Cliente().Doc(v);
        return *this;
    }
    iControllerEntityCuponsParametrosCliente& Ender(const std::string& v) override {
        FEntity->Parametros().Cliente().Ender(v);
        return *this;
    }
    iControllerEntityCuponsParametrosCliente& Limite(Currency v) override {
        FEntity->Parametros().Cliente().Limite(v);
        return *this;
    }
    iControllerEntityCuponsParametrosCliente& Saldo(Currency v) override {
        FEntity->Parametros().Cliente().Saldo(v);
        return *this;
    }
    // The same object again, now typed as the header setters so the chain can continue there.
    iControllerEntityCuponsParametros& EndCliente() override { return *this; }

    // ParametrosItem.
    iControllerEntityCuponsParametrosItem& ItemSeq(int v) override {
        // Like every item setter, it goes through FEntity->Parametros().Item(); the value sits in
        // the model until it is set again.
        FEntity->Parametros().Item().ItemSeq(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& CodInt(int v) override {
        FEntity->Parametros().Item().CodInt(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& Cba(int64_t v) override {
        FEntity->Parametros().Item().Cba(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& Qtde(double v) override {
        FEntity->Parametros().Item().Qtde(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& Und(const std::string& v) override {
        FEntity->Parametros().Item().Und(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& Descr(const std::string& v) override {
        FEntity->Parametros().Item().Descr(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ItemTipo(const std::string& v) override {
        FEntity->Parametros().Item().ItemTipo(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& IteTotal(Currency v) override {
        FEntity->Parametros().Item().IteTotal(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& IteCst(Currency v) override {
        FEntity->Parametros().Item().IteCst(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& IteVnd(Currency v) override {
        FEntity->Parametros().Item().IteVnd(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& Emb(int v) override {
        FEntity->Parametros().Item().Emb(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& Bai(int v) override {
        FEntity->Parametros().Item().Bai(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& Ori(const std::string& v) override {
        FEntity->Parametros().Item().Ori(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& Ncm(const std::string& v) override {
        FEntity->Parametros().Item().Ncm(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& Cest(const std::string& v) override {
        FEntity->Parametros().Item().Cest(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpMun(Currency v) override {
        FEntity->Parametros().Item().ImpMun(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpEst(Currency v) override {
        FEntity->Parametros().Item().ImpEst(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpFed(Currency v) override {
        FEntity->Parametros().Item().ImpFed(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& CFOP(const std::string& v) override {
        FEntity->Parametros().Item().CFOP(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpIcmImp(const std::string& v) override {
        FEntity->Parametros().Item().ImpIcmImp(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpIcmCST(const std::string& v) override {
        FEntity->Parametros().Item().ImpIcmCST(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpIcmBas(Currency v) override {
        FEntity->Parametros().Item().ImpIcmBas(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpIcmRed(double v) override {
        FEntity->Parametros().Item().ImpIcmRed(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpIcmAlq(double v) override {
        FEntity->Parametros().Item().ImpIcmAlq(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpIcmVal(Currency v) override {
        FEntity->Parametros().Item().ImpIcmVal(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpPisCST(const std::string& v) override {
        FEntity->Parametros().Item().ImpPisCST(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpPisBas(Currency v) override {
        FEntity->Parametros().Item().ImpPisBas(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpPisAlq(double v) override {
        FEntity->Parametros().Item().ImpPisAlq(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpPisVal(Currency v) override {
        FEntity->Parametros().Item().ImpPisVal(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpCofCST(const std::string& v) override {
        FEntity->Parametros().Item().ImpCofCST(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpCofBas(Currency v) override {
        FEntity->Parametros().Item().ImpCofBas(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpCofAlq(double v) override {
        FEntity->Parametros().Item().ImpCofAlq(v);
        return *this;
    }
    iControllerEntityCuponsParametrosItem& ImpCofVal(Currency v) override {
        FEntity->Parametros().Item().ImpCofVal(v);
        return *this;
    }
    // Returns the controller as the header setter interface.
    iControllerEntityCuponsParametros& EndItem() override { return *this; }

    // Parametros.
    iControllerEntityCuponsParametros& Filial(int v) override {
        // Header setters forward to FEntity->Parametros() directly.
        FEntity->Parametros().Filial(v);
        return *this;
    }
    iControllerEntityCuponsParametros& Tipo(const std::string& v) override {
        FEntity->Parametros().Tipo(v);
        return *this;
    }
    iControllerEntityCuponsParametros& DHA(const std::string& v) override {
        FEntity->Parametros().DHA(v);
        return *this;
    }
    iControllerEntityCuponsParametros& DHT(const std::string& v) override {
        FEntity->Parametros().DHT(v);
        return *this;
    }
    iControllerEntityCuponsParametros& DHI(const std::string& v) override {
        FEntity->Parametros().DHI(v);
        return *this;
    }
    iControllerEntityCuponsParametros& Caixa(int v) override {
        // Stored in the model, where the parameterless TransacaoDoCaixa takes it.
        FEntity->Parametros().Caixa(v);
        return *this;
    }
    iControllerEntityCuponsParametros& TRN(int v) override {
        FEntity->Parametros().TRN(v);
        return *this;
    }
    iControllerEntityCuponsParametros& PDV(int v) override {
        FEntity->Parametros().PDV(v);
        return *this;
    }
    iControllerEntityCuponsParametros& CUP(int v) override {
        FEntity->Parametros().CUP(v);
        return *this;
    }
    iControllerEntityCuponsParametros& DAV(int v) override {
        FEntity->Parametros().DAV(v);
        return *this;
    }
    iControllerEntityCuponsParametros& Status(const std::string& v) override {
        FEntity->Parametros().Status(v);
        return *this;
    }
    iControllerEntityCuponsParametros& Sessao(int v) override {
        FEntity->Parametros().Sessao(v);
        return *this;
    }
    iControllerEntityCuponsParametros& SerieSAT(const std::string& v) override {
        FEntity->Parametros().SerieSAT(v);
        return *this;
    }
    iControllerEntityCuponsParametros& Operador(const std::string& v) override {
        FEntity->Parametros().Operador(v);
        return *this;
    }
    iControllerEntityCuponsParametros& Vendedor(const std::string& v) override {
        FEntity->Parametros().Vendedor(v);
        return *this;
    }
    iControllerEntityCuponsParametros& SubTotal(Currency v) override {
        FEntity->Parametros().SubTotal(v);
        return *this;
    }
    iControllerEntityCuponsParametros& Desconto(Currency v) override {
        FEntity->Parametros().Desconto(v);
        return *this;
    }
    iControllerEntityCuponsParametros& Acresc(Currency v) override {
        FEntity->Parametros().Acresc(v);
        return *this;
    }
    iControllerEntityCuponsParametros& Total(Currency v) override {
        FEntity->Parametros().Total(v);
        return *this;
    }
    iControllerEntityCuponsParametros& Cancel(const std::string& v) override {
        FEntity->Parametros().Cancel(v);
        return *this;
    }
    iControllerEntityCuponsParametros& Motivo(int v) override {
        FEntity->Parametros().Motivo(v);
        return *this;
    }
    iControllerEntityCuponsParametros& TRF(const std::string& v) override {
        FEntity->Parametros().TRF(v);
        return *this;
    }
    iControllerEntityCuponsParametros& Chave(const std::string& v) override {
        FEntity->Parametros().Chave(v);
        return *this;
    }
    iControllerEntityCuponsParametros& XML(const std::string& v) override {
        FEntity->Parametros().XML(v);
        return *this;
    }
    iControllerEntityCuponsParametros& TrnCnc(int v) override {
        FEntity->Parametros().TrnCnc(v);
        return *this;
    }
    iControllerEntityCuponsParametros& Operacao(const std::string& v) override {
        FEntity->Parametros().Operacao(v);
        return *this;
    }
    iControllerEntityCuponsParametros& DspFiscal(const std::string& v) override {
        FEntity->Parametros().DspFiscal(v);
        return *this;
    }
    // Forwarded like the rest, though no getter exposes it again.
    iControllerEntityCuponsParametros& Encerrados(const std::string& v) override {
        FEntity->Parametros().Encerrados(v);
        return *this;
    }
    // Returning *this is what lets a chain pass from header to customer or item values and back
    // without leaving the controller.
    iControllerEntityCuponsParametrosCliente& Cliente() override { return *this; }
    iControllerEntityCuponsParametrosItem& Item() override { return *this; }
    // Ends the chain on the entity interface, ready for an operation such as AbrirCupom.
    iControllerEntityCupons& EndParametros() override { return *this; }

    // GettersCliente.
    iControllerEntityCuponsGettersCliente& getCodigo(int& v) override {
        // Reads through FEntity->Getters().getCliente() into v. The model decides what v gets when
        // nothing was loaded.
        FEntity->Getters().getCliente().getCodigo(v);
        return *this;
    }
    iControllerEntityCuponsGettersCliente& getNome(std::string& v) override {
        FEntity->Getters().getCliente().getNome(v);
        return *this;
    }
    iControllerEntityCuponsGettersCliente& getCNPF(std::string& v) override {
        FEntity->Getters().getCliente().getCNPF(v);
        return *this;
    }
    iControllerEntityCuponsGettersCliente& getDoc(std::string& v) override {
        FEntity->Getters().getCliente().getDoc(v);
        return *this;
    }
    iControllerEntityCuponsGettersCliente& getEnder(std::string& v) override {
        FEntity->Getters().getCliente().getEnder(v);
        return *this;
    }
    iControllerEntityCuponsGettersCliente& getLimite(Currency& v) override {
        FEntity->Getters().getCliente().getLimite(v);
        return *this;
    }
    iControllerEntityCuponsGettersCliente& getSaldo(Currency& v) override {
        FEntity->Getters().getCliente().getSaldo(v);
        return *this;
    }
    // Back to the header getters, on the same object.
    iControllerEntityCuponsGetters& EndGettersCliente() override { return *this; }

    // GettersItem.
    iControllerEntityCuponsGettersItem& getItemTipo(std::string& v) override {
        // Item getters read through FEntity->Getters().getItem(), usually after BuscarItem.
        FEntity->Getters().getItem().getItemTipo(v);
        return *this;
    }
    iControllerEntityCuponsGettersItem& getItemQtde(double& v) override {
        FEntity->Getters().getItem().getItemQtde(v);
        return *this;
    }
    iControllerEntityCuponsGettersItem& getItemTot(Currency& v) override {
        FEntity->Getters().getItem().getItemTot(v);
        return *this;
    }
    iControllerEntityCuponsGettersItem& getItemImpMun(Currency& v) override {
        FEntity->Getters().getItem().getItemImpMun(v);
        return *this;
    }
    iControllerEntityCuponsGettersItem& getItemImpEst(Currency& v) override {
        FEntity->Getters().getItem().getItemImpEst(v);
        return *this;
    }
    iControllerEntityCuponsGettersItem& getItemImpFed(Currency& v) override {
        FEntity->Getters().getItem().getItemImpFed(v);
        return *this;
    }
    // Back to the header getters, on the same object.
    iControllerEntityCuponsGetters& EndGettersItem() override { return *this; }

    // Getters.
    iControllerEntityCuponsGetters& getFilial(int& v) override {
        // Header getters read through FEntity->Getters() into the caller's variable.
        FEntity->Getters().getFilial(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getTipo(std::string& v) override {
        FEntity->Getters().getTipo(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getDHA(std::string& v) override {
        FEntity->Getters().getDHA(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getDHT(std::string& v) override {
        FEntity->Getters().getDHT(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getDHI(std::string& v) override {
        FEntity->Getters().getDHI(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getTRN(int& v) override {
        FEntity->Getters().getTRN(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getPDV(int& v) override {
        FEntity->Getters().getPDV(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getCUP(int& v) override {
        FEntity->Getters().getCUP(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getDAV(int& v) override {
        FEntity->Getters().getDAV(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getStatus(std::string& v) override {
        FEntity->Getters().getStatus(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getSessao(int& v) override {
        FEntity->Getters().getSessao(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getSerieSAT(std::string& v) override {
        FEntity->Getters().getSerieSAT(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getOperador(std::string& v) override {
        FEntity->Getters().getOperador(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getVendedor(std::string& v) override {
        FEntity->Getters().getVendedor(v);
        return *this;
    }
    // Read-only: the setter side has no way to set this value.
    iControllerEntityCuponsGetters& getAutorizador(std::string& v) override {
        FEntity->Getters().getAutorizador(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getSubTotal(Currency& v) override {
        FEntity->Getters().getSubTotal(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getDesconto(Currency& v) override {
        FEntity->Getters().getDesconto(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getAcresc(Currency& v) override {
        FEntity->Getters().getAcresc(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getTotal(Currency& v) override {
        FEntity->Getters().getTotal(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getCancel(std::string& v) override {
        FEntity->Getters().getCancel(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getMotivo(int& v) override {
        FEntity->Getters().getMotivo(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getTRF(std::string& v) override {
        FEntity->Getters().getTRF(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getChave(std::string& v) override {
        FEntity->Getters().getChave(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getXML(std::string& v) override {
        FEntity->Getters().getXML(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getTrnCnc(int& v) override {
        FEntity->Getters().getTrnCnc(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getOperacao(std::string& v) override {
        FEntity->Getters().getOperacao(v);
        return *this;
    }
    iControllerEntityCuponsGetters& getDspFiscal(std::string& v) override {
        FEntity->Getters().getDspFiscal(v);
        return *this;
    }
    // Both answer the controller itself, seen as the getter sub-interfaces.
    iControllerEntityCuponsGettersCliente& getCliente() override { return *this; }
    iControllerEntityCuponsGettersItem& getItem() override { return *this; }
    // Ends the reading chain back on the entity interface.
    iControllerEntityCupons& EndGetters() override { return *this; }

    // Operations.
    TResultSetPtr Listar() override { return FEntity->Listar(); }
    TResultSetPtr ListarItens() override { return FEntity->ListarItens(); }
    // The model's returned reference is dropped and the controller returned, so a chain such as
    // Buscar().Getters() stays on the controller.
    iControllerEntityCupons& Buscar() override {
        FEntity->Buscar();
        return *this;
    }
    // Same pattern as Buscar; the item getters then read what was loaded.
    iControllerEntityCupons& BuscarItem() override {
        FEntity->BuscarItem();
        return *this;
    }
    // Reads the drawer from the value set by Caixa() in the model.
    int TransacaoDoCaixa() override { return FEntity->TransacaoDoCaixa(); }
    // Passes the model's answer through unchanged.
    bool Salvar() override { return FEntity->Salvar(); }
    bool SalvarXML() override { return FEntity->SalvarXML(); }
    bool SalvarItem() override { return FEntity->SalvarItem(); }
    bool DevolverItem() override { return FEntity->DevolverItem(); }
    // Passes the model's number or error code through unchanged.
    int AbrirCupom() override { return FEntity->AbrirCupom(); }
    std::string ToJSON() override { return FEntity->ToJSON(); }
    // Forwarded as is; works on the values held in the model.
    bool DuplicarParaCancelamento() override { return FEntity->DuplicarParaCancelamento(); }
    int ContarTransacao() override { return FEntity->ContarTransacao(); }
    // Both return the controller itself, so setters and getters work on the same model entity as
    // the operations.
    iControllerEntityCuponsParametros& Parametros() override { return *this; }
    iControllerEntityCuponsGetters& Getters() override { return *this; }

    // Record operations: the record goes to the model whole.
    int AbrirCupom(const TCupomCabecalho& cab) override { return FEntity->AbrirCupom(cab); }
    // The records go to the model unchanged; nothing set through Parametros is used.
    bool SalvarItem(const TCupomCabecalho& venda, const TCupomItem& item) override {
        return FEntity->SalvarItem(venda, item);
    }
    bool SalvarXML(const TCupomCabecalho& cab) override { return FEntity->SalvarXML(cab); }
    bool DevolverItem(const TChaveCupom& venda, int seq) override {
        return FEntity->DevolverItem(venda, seq);
    }
    // The model's optional is passed through, so the caller must check it before use.
    std::optional<TCupomCabecalho> Buscar(const std::string& dha, int trn) override {
        return FEntity->Buscar(dha, trn);
    }
    std::optional<TCupomItem> BuscarItem(const TChaveCupom& venda, int seq) override {
        return FEntity->BuscarItem(venda, seq);
    }
    TResultSetPtr ListarItens(const TChaveCupom& venda) override { return FEntity->ListarItens(venda); }
    TResultSetPtr Listar(const TCupomCabecalho& filtro) override { return FEntity->Listar(filtro); }
    int ContarTransacao(const TCupomCabecalho& filtro) override { return FEntity->ContarTransacao(filtro); }
    // Forwards the drawer number directly and ignores any value set through Caixa().
    int TransacaoDoCaixa(int caixa) override { return FEntity->TransacaoDoCaixa(caixa); }

  private:
    // Initialized after the base, from the base's FDataSet; the member order guarantees that
    // dataset exists when this initializer runs.
    iModelEntityCuponsPtr FEntity;
};
