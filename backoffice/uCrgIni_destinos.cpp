/*
 * Turns each row streamed from the back office into a record of one local table. TCampo looks up a
 * named field's position once per dataset (Campos) and then reads that field from every row,
 * throwing if the dataset lacks it. TDestino drives a table controller through calls made in
 * order: Inicia raises the cache, opens a transaction, empties the table and drops its indexes;
 * Grava saves each row; then Confirma rebuilds the indexes and commits, or Desfaz rolls back. Both
 * endings, and destruction, return the cache. Each subclass registers its TCampo members and maps
 * them onto its controller's parameter builder before saving.
 */
#include "backoffice/uCrgIni_destinos.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "entities/TEntityBase.h"
#include "entities/tavri.controller.entity.Cartoes.h"
#include "entities/tavri.controller.entity.Clientes.h"
#include "entities/tavri.controller.entity.Icms.h"
#include "entities/tavri.controller.entity.Motivos.h"
#include "entities/tavri.controller.entity.Produtos.h"
#include "entities/tavri.controller.entity.Unid.h"
#include "entities/tavri.controller.entity.Usuarios.h"
#include "entities/tavri.controller.entity.factory.h"

namespace {

using rest::TLinha;
using rest::TValor;

// One server field, its position resolved once per dataset.
class TCampo {
  public:
    explicit TCampo(const char* nome) : nome_(nome) {}
    // A negative index is kept as missing; the error surfaces only when a row is read, so a
    // dataset lacking a field fails on its first row, not here.
    void Resolve(const rest::TCampos& c) { idx_ = c.IndexOf(nome_); }
    const TValor& operator()(const TLinha& l) const {
        // Also catches a row shorter than the header, e.g. index 7 on a row of 5 fields.
        if (idx_ < 0 || size_t(idx_) >= l.Count())
            throw std::runtime_error("Campo \"" + nome_ + "\" não encontrado");
        return l.Field(size_t(idx_));
    }
    std::string Str(const TLinha& l) const { return (*this)(l).AsString(); }
    std::string Trim(const TLinha& l) const { return TrimSQL((*this)(l).AsString()); }
    int Int(const TLinha& l) const { return (*this)(l).AsInteger(); }
    int64_t Int64(const TLinha& l) const { return (*this)(l).AsLargeInt(); }
    double Float(const TLinha& l) const { return (*this)(l).AsFloat(); }
    Currency Cur(const TLinha& l) const { return (*this)(l).AsCurrency(); }

  private:
    std::string nome_;
    // Stays -1 until Resolve runs, so a destination used without Campos throws on its first field.
    int idx_ = -1;
};

// The table-wide steps every destination shares.
template <class Ctrl>
class TDestino : public ICrgDestino {
  public:
    // The transaction opens before ZeraArquivo so the emptying is undone along with the rows.
    // FAberta is set right after BeginTransaction, so a throw from ZeraArquivo still lets Desfaz
    // roll back.
    void Inicia(int64_t linhas) override {
        // Only speed depends on it: a cache that cannot be raised leaves the default.
        FCache = FCtrl->CacheCarga(CacheCargaKiB(linhas));
        if (!FCtrl->BeginTransaction()) throw std::runtime_error("Não foi possível iniciar a transação");
        FAberta = true;
        if (!FCtrl->ZeraArquivo()) throw std::runtime_error("Não foi possível limpar a tabela");
        // Only speed depends on it too: an index that could not be dropped is kept up row by row.
        (void)FCtrl->SuspendeIndices();
    }
    // Indexes are rebuilt inside the transaction, before Commit. A failed rebuild therefore throws
    // with FAberta still true, and Desfaz discards the whole load.
    void Confirma() override {
        if (!FCtrl->RefazIndices()) throw std::runtime_error("Não foi possível refazer os índices da tabela");
        if (!FCtrl->Commit()) throw std::runtime_error("Não foi possível confirmar a transação");
        FAberta = false;
        DevolveCache();
    }
    // FAberta is cleared before rolling back, so a second call (Baixa's Desfaz and then the
    // destructor) does nothing more than return the cache.
    void Desfaz() noexcept override {
        if (FAberta) {
            FAberta = false;
            try {
                (void)FCtrl->RollBack();
            } catch (...) {
                // The connection goes with the controller; SQLite drops an
                // uncommitted transaction when its connection closes.
            }
        }
        DevolveCache();
    }
    // GrupoItens calls this on a fresh destination after the loads, so no transaction of this
    // object is open.
    bool Vacuum() override { return FCtrl->Vacuum(); }
    void Campos(const rest::TCampos& c) override {
        // Called once per dataset, after Inicia and before the first Grava.
        for (TCampo* f : FCampos) f->Resolve(c);
    }
    // A destination dropped without Confirma rolls back, so the table keeps its old rows.
    ~TDestino() override { Desfaz(); }

  protected:
    // The TCampo pointers refer to members of the derived class, which are built after this base.
    // Only their addresses are stored here; nothing reads through them until Campos.
    TDestino(std::shared_ptr<Ctrl> c, std::initializer_list<TCampo*> campos)
        : FCtrl(std::move(c)), FCampos(campos) {}
    void Salva() {
        // Every Grava ends here. A false from Salvar becomes an exception, which TReceptor carries
        // back to Baixa, and Baixa rolls back the whole table.
        if (!FCtrl->Salvar()) throw std::runtime_error("Não foi possível gravar o registro");
    }

    std::shared_ptr<Ctrl> FCtrl;

  private:
    // Passes 0 to CacheCarga at most once per raise. Errors are swallowed because this runs from
    // noexcept paths.
    void DevolveCache() noexcept {
        if (!FCache) return;
        FCache = false;
        try {
            (void)FCtrl->CacheCarga(0);
        } catch (...) {
        }
    }

    std::vector<TCampo*> FCampos;
    bool FAberta = false;
    bool FCache = false;
};

class TDestinoProdutos : public TDestino<iControllerEntityProdutos> {
  public:
    explicit TDestinoProdutos(const std::string& dsp)
        : TDestino(TControllerEntityFactory::New()->Produtos(),
                   {&PreCod,    &PreCba,    &PreDsc,    &PreRef,    &PreUnd,    &PreUndOri, &PreEmb,
                    &PreBai,    &PreTip,    &GrpTip,    &PreCst,    &PreVnd,    &PreVndOri, &PreVnP,
                    &PreVnPOri, &PreDscMax, &PreImp,    &IcmImp,    &PreOri,    &PreNcm,    &PreCest,
                    &PrePisCod, &PrePisAlq, &PrecofCod, &PreCofAlq, &PreImpFed, &PreImpEst, &PreImpMun}),
          FNfc(dsp == "NFC") {}

    void Grava(const TLinha& l) override {
        // An NFC-e cannot carry an item without NCM: such items stay off the terminal.
        if (FNfc && PreNcm.Str(l).empty()) return;
        // Falls back to the original unit when the item's own unit is empty.
        std::string und = PreUnd.Str(l);
        if (und.empty()) und = PreUndOri.Str(l);
        // Dsc joins the trimmed description and reference with a space, e.g. "ARROZ" and "5KG"
        // give "ARROZ 5KG". Money fields are read as Currency and handed over as double.
        FCtrl->Parametros()
            .CodInt(PreCod.Int(l))
            .Cba(PreCba.Int64(l))
            .Dsc(PreDsc.Trim(l) + " " + PreRef.Trim(l))
            .Und(und)
            .Emb(PreEmb.Int(l))
            .Bai(PreBai.Int(l))
            .Tip(PreTip.Str(l))
            .Grp(GrpTip.Str(l))
            .Cst(PreCst.Cur(l).ToDouble())
            .Vnd(PreVnd.Cur(l).ToDouble())
            .VndOri(PreVndOri.Cur(l).ToDouble())
            .VnP(PreVnP.Cur(l).ToDouble())
            .VnPOri(PreVnPOri.Cur(l).ToDouble())
            .DscMax(PreDscMax.Float(l))
            .IcmCod(PreImp.Int(l))
            .IcmImp(IcmImp.Str(l))
            .Ori(PreOri.Str(l))
            .Ncm(PreNcm.Str(l))
            .Cest(PreCest.Str(l))
            .PisCod(PrePisCod.Int(l))
            .PisAlq(PrePisAlq.Float(l))
            .CofCod(PrecofCod.Int(l))
            .CofAlq(PreCofAlq.Float(l))
            .ImpFed(PreImpFed.Float(l))
            .ImpEst(PreImpEst.Float(l))
            .ImpMun(PreImpMun.Float(l))
            .EndParametros();
        Salva();
    }

  private:
    TCampo PreCod{"PreCod"}, PreCba{"PreCba"}, PreDsc{"PreDsc"}, PreRef{"PreRef"}, PreUnd{"PreUnd"},
        PreUndOri{"PreUndOri"}, PreEmb{"PreEmb"}, PreBai{"PreBai"}, PreTip{"PreTip"}, GrpTip{"GrpTip"},
        PreCst{"PreCst"}, PreVnd{"PreVnd"}, PreVndOri{"PreVndOri"}, PreVnP{"PreVnP"}, PreVnPOri{"PreVnPOri"},
        PreDscMax{"PreDscMax"}, PreImp{"PreImp"}, IcmImp{"IcmImp"}, PreOri{"PreOri"}, PreNcm{"PreNcm"},
        PreCest{"PreCest"}, PrePisCod{"PrePisCod"}, PrePisAlq{"PrePisAlq"}, PrecofCod{"PrecofCod"},
        PreCofAlq{"PreCofAlq"}, PreImpFed{"PreImpFed"}, PreImpEst{"PreImpEst"}, PreImpMun{"PreImpMun"};
    // True only for exactly "NFC"; "SAT", "ECF" or empty keep items that have no NCM.
    bool FNfc;
};

class TDestinoIcms : public TDestino<iControllerEntityIcms> {
  public:
    TDestinoIcms()
        : TDestino(TControllerEntityFactory::New()->Icms(), {&IcmCod, &IcmDsc, &IcmBas, &IcmAlq, &IcmImp}) {}
    void Grava(const TLinha& l) override {
        FCtrl->Parametros()
            .Codigo(IcmCod.Int(l))
            .Desc(IcmDsc.Trim(l))
            .Base(IcmBas.Float(l))
            .Aliq(IcmAlq.Float(l))
            .Imp(IcmImp.Str(l))
            .EndParametros();
        Salva();
    }

  private:
    TCampo IcmCod{"IcmCod"}, IcmDsc{"IcmDsc"}, IcmBas{"IcmBas"}, IcmAlq{"IcmAlq"}, IcmImp{"IcmImp"};
};

class TDestinoUnid : public TDestino<iControllerEntityUnid> {
  public:
    TDestinoUnid() : TDestino(TControllerEntityFactory::New()->Unid(), {&TipCod, &TipDsc, &TipTip}) {}
    void Grava(const TLinha& l) override {
        // TipCod is read as a string, unlike the integer codes of the other tables.
        FCtrl->Parametros().Codigo(TipCod.Str(l)).Desc(TipDsc.Trim(l)).Tipo(TipTip.Str(l)).EndParametros();
        Salva();
    }

  private:
    TCampo TipCod{"TipCod"}, TipDsc{"TipDsc"}, TipTip{"TipTip"};
};

class TDestinoClientes : public TDestino<iControllerEntityClientes> {
  public:
    TDestinoClientes()
        : TDestino(TControllerEntityFactory::New()->Clientes(),
                   {&CliCod, &CliNom, &CliFan, &CliCpf, &CliEnd, &CliEndNum, &CliBai, &CliLim}) {}
    // Address and number go to Ender together; Limite takes the Currency as read, with no
    // conversion to double as in products.
    void Grava(const TLinha& l) override {
        FCtrl->Parametros()
            .Codigo(CliCod.Int(l))
            .Nom(CliNom.Str(l))
            .Fan(CliFan.Str(l))
            .Cpf(CliCpf.Str(l))
            .Ender(CliEnd.Str(l), CliEndNum.Str(l))
            .Bai(CliBai.Str(l))
            .Limite(CliLim.Cur(l))
            .EndParametros();
        Salva();
    }

  private:
    TCampo CliCod{"CliCod"}, CliNom{"CliNom"}, CliFan{"CliFan"}, CliCpf{"CliCpf"}, CliEnd{"CliEnd"},
        CliEndNum{"CliEndNum"}, CliBai{"CliBai"}, CliLim{"CliLim"};
};

class TDestinoUsuarios : public TDestino<iControllerEntityUsuarios> {
  public:
    TDestinoUsuarios()
        : TDestino(TControllerEntityFactory::New()->Usuarios(), {&UsuCod, &UsuNom, &UsuSen, &UsuNiv}) {}
    void Grava(const TLinha& l) override {
        FCtrl->Parametros()
            .codigo(UsuCod.Str(l))
            .usuario(UsuNom.Str(l))
            .senha(UsuSen.Str(l))
            .nivel(UsuNiv.Int(l))
            .EndParametros();
        Salva();
    }

  private:
    TCampo UsuCod{"UsuCod"}, UsuNom{"UsuNom"}, UsuSen{"UsuSen"}, UsuNiv{"UsuNiv"};
};

class TDestinoCartoes : public TDestino<iControllerEntityCartoes> {
  public:
    TDestinoCartoes()
        : TDestino(TControllerEntityFactory::New()->Cartoes(),
                   {&CrtCod, &CrtD_C, &CrtDsc, &CrtMax, &CrtTef, &CrtAdm, &CrtAdmMsk, &forCGC, &CrtBan}) {}
    // Server and controller names differ here: CrtAdmMsk fills AdmDsc and forCGC fills AdmCGC.
    void Grava(const TLinha& l) override {
        FCtrl->Parametros()
            .Codigo(CrtCod.Int(l))
            .D_C(CrtD_C.Str(l))
            .Desc(CrtDsc.Str(l))
            .Max(CrtMax.Int(l))
            .Tef(CrtTef.Str(l))
            .AdmCod(CrtAdm.Int(l))
            .AdmDsc(CrtAdmMsk.Str(l))
            .AdmCGC(forCGC.Str(l))
            .Bandeira(CrtBan.Int(l))
            .EndParametros();
        Salva();
    }

  private:
    TCampo CrtCod{"CrtCod"}, CrtD_C{"CrtD_C"}, CrtDsc{"CrtDsc"}, CrtMax{"CrtMax"}, CrtTef{"CrtTef"},
        CrtAdm{"CrtAdm"}, CrtAdmMsk{"CrtAdmMsk"}, forCGC{"forCGC"}, CrtBan{"CrtBan"};
};

class TDestinoMotivos : public TDestino<iControllerEntityMotivos> {
  public:
    TDestinoMotivos()
        : TDestino(TControllerEntityFactory::New()->Motivos(), {&MotCod, &MotDsc, &MotCnc, &MotDes}) {}
    void Grava(const TLinha& l) override {
        FCtrl->Parametros()
            .Codigo(MotCod.Int(l))
            .Descricao(MotDsc.Str(l))
            .Cancel(MotCnc.Str(l))
            .Desconto(MotDes.Str(l))
            .EndParametros();
        Salva();
    }

  private:
    TCampo MotCod{"MotCod"}, MotDsc{"MotDsc"}, MotCnc{"MotCnc"}, MotDes{"MotDes"};
};

}  // namespace

// Returns linhas * kBytesPorLinhaCarga / 1024 + 1 KiB, at least 2048. A negative count, or one
// whose bytes would pass kCacheCargaMaxKiB, goes straight to the cap. Checking the bound before
// multiplying keeps the product within kCacheCargaMaxKiB * 1024. For example, rows totalling 4 MiB
// give 4097 KiB.
int64_t CacheCargaKiB(int64_t linhas) {
    if (linhas < 0 || linhas > kCacheCargaMaxKiB * 1024 / kBytesPorLinhaCarga) return kCacheCargaMaxKiB;
    // Never below SQLite's own default of 2 MiB.
    return std::max<int64_t>(2048, linhas * kBytesPorLinhaCarga / 1024 + 1);
}

// Each call constructs a new destination, which asks the factory for its controller. The caller
// owns the destination and therefore its open transaction.
ICrgDestinoPtr DestinoProdutos(const std::string& dspFiscal) {
    return std::make_unique<TDestinoProdutos>(dspFiscal);
}
ICrgDestinoPtr DestinoIcms() { return std::make_unique<TDestinoIcms>(); }
ICrgDestinoPtr DestinoUnid() { return std::make_unique<TDestinoUnid>(); }
ICrgDestinoPtr DestinoClientes() { return std::make_unique<TDestinoClientes>(); }
ICrgDestinoPtr DestinoUsuarios() { return std::make_unique<TDestinoUsuarios>(); }
ICrgDestinoPtr DestinoCartoes() { return std::make_unique<TDestinoCartoes>(); }
ICrgDestinoPtr DestinoMotivos() { return std::make_unique<TDestinoMotivos>(); }
