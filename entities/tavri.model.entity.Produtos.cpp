/*
 * Loads, lists and saves products of cdite000, and defines two helpers used in searching and
 * storing: a prefix upper bound and decimal rounding. Buscar looks a product up by the bar code in
 * FCba, joined with its ICMS row, fills the entity's fields and flags a hit in FProdutoAchado.
 * Listar searches by description with accents and case folded. Salvar fills unset prices and cost
 * first, then writes one row with the shared statement text.
 */
#include "entities/tavri.model.entity.Produtos.h"

#include <cmath>
#include <cstdlib>

#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "entities/TEntityBase.h"
#include "entities/tavri.model.entity.factory.h"

namespace {
// One text for every row of a load, so the store compiles it once. IteCest is
// written too: the back office sends it and the fiscal documents read it back.
const char* const kSalvar =
    "replace into cdite000 ( IteCod,IteInt,IteDsc,IteUnd,IteTip,IteGrp,IteCst,IteVnd,IteVnp,IteDscMax,IteSit,"
    "IteEmb,IteBai,IteImp,IteOri,IteNCM,ItePisCod,ItePisAlq,IteCofCod,IteCofAlq,IteImpFed,IteImpEst,"
    "IteImpMun,"
    "IteCest) values ( ?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// The join on IteImp means a product whose ICMS code has no cdicm000 row is not found.
const char* const kBuscar =
    "select "
    "p.IteCod,p.IteInt,p.IteDsc,p.IteUnd,p.IteTip,p.IteGrp,p.IteCst,p.IteVnd,p.IteVnp,p.IteImp,i.IcmDsc,"
    "i.IcmAlq,i.IcmBas,i.IcmImp,i.IcmIss,p.ItePisCod,p.ItePisAlq,p.IteCofCod,p.IteCofAlq,p.IteOri,p.IteNCM,"
    "p.IteCest,p.IteEmb,p.IteDsd,p.IteBai,p.IteImpFed,p.IteImpEst,p.IteImpMun from cdite000 p,cdicm000 i "
    "where p.IteCod=?   and i.IcmCod=p.IteImp";

// Pads to two digits: 5 gives "05".
std::string doisDigitos(int v) { return FormatFloat("00", double(v)); }
}  // namespace

// Gives the smallest text above every text that starts with prefixo: trailing 0xFF bytes are
// dropped and the last remaining byte is raised by one, so "caf" gives "cag". An empty result,
// from an empty prefix or one made only of 0xFF bytes, means there is no upper bound.
std::string LimiteDoPrefixo(const std::string& prefixo) {
    std::string s = prefixo;
    while (!s.empty() && static_cast<unsigned char>(s.back()) == 0xFF) s.pop_back();
    if (!s.empty()) s.back() = char(static_cast<unsigned char>(s.back()) + 1);
    return s;
}

// Rounds valor to casas places, from 0 to 6; other counts and non-finite values come back
// unchanged. With 1.234 and 2, r is 123.4, and its fraction 0.4 is far from a half, so 123 / 100
// gives 1.23. Products near a half, or of magnitude 1e15 and above, are instead formatted to casas
// places and the text is read back.
double ArredondaCasas(double valor, int casas) {
    static const double potencias[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    if (casas < 0 || casas > 6 || !std::isfinite(valor)) return valor;
    double p = potencias[casas];
    double r = valor * p;
    double frac = std::fabs(r - std::trunc(r));
    // Far from a half the binary product rounds as the decimal would; near one
    // (2.675 is 2.67499999... in binary) the decimal reading decides.
    if (std::fabs(r) < 1e15 && std::fabs(frac - 0.5) > 1e-6) return std::round(r) / p;
    std::string mascara = casas ? "0." + std::string(size_t(casas), '0') : "0";
    return std::strtod(FormatFloat(mascara, valor, FormatoPonto()).c_str(), nullptr);
}

iModelEntityProdutosGetters& TModelEntityProdutos::getPisCod(std::string& v) {
    v = doisDigitos(FPisCod);
    return *this;
}

iModelEntityProdutosGetters& TModelEntityProdutos::getCofCod(std::string& v) {
    v = doisDigitos(FCofCod);
    return *this;
}

// Resets every product field before a lookup, so nothing from an earlier product survives a miss.
// FEmb and FBai default to 1, not 0.
void TModelEntityProdutos::limpa() {
    FProdutoAchado = false;
    FCodInt = 0;
    FEmb = 1;
    FBai = 1;
    FDsc.clear();
    FDscParte.clear();
    FUnd.clear();
    FTip.clear();
    FDsd.clear();
    FGrp.clear();
    FNcm.clear();
    FCest.clear();
    FOri.clear();
    FIcmDsc.clear();
    FIcmImp.clear();
    FCst = 0;
    FVnd = Currency();
    FVnP = Currency();
    FPisCod = 0;
    FPisAlq = 0;
    FCofCod = 0;
    FCofAlq = 0;
    FIcmCod = 0;
    FIcmAlq = 0;
    FIcmRed = 0;
    FImpMun = 0;
    FImpEst = 0;
    FImpFed = 0;
}

iModelEntityProdutos& TModelEntityProdutos::Buscar() {
    // FCba is saved before limpa and put back after it, so the code searched for survives the
    // reset.
    int64_t codigo = FCba;
    limpa();
    FCba = codigo;
    FDataSet->Sentenca(kBuscar).Parametros({static_cast<long long>(codigo)}).Open();
    auto rs = FDataSet->EndDataSet();
    if (rs->Eof()) return *this;
    auto s = [&](const char* c) { return rs->FieldByName(c).AsString(); };
    auto i = [&](const char* c) { return int(rs->FieldByName(c).AsInteger()); };
    auto d = [&](const char* c) { return rs->FieldByName(c).AsFloat(); };
    FProdutoAchado = true;
    FCba = rs->FieldByName("IteCod").AsInteger();
    FCodInt = i("IteInt");
    FDsd = s("IteDsd");
    // Joins the description and IteDsd with a space and trims the result: "ARROZ" and "5KG" give
    // "ARROZ 5KG", and an empty IteDsd leaves "ARROZ".
    FDsc = TrimSQL(TrimSQL(s("IteDsc")) + " " + TrimSQL(FDsd));
    FUnd = s("IteUnd");
    FTip = s("IteTip");
    FGrp = s("IteGrp");
    FCst = rs->FieldByName("IteCst").AsCurrency().ToDouble();
    FVnd = rs->FieldByName("IteVnd").AsCurrency();
    FVnP = rs->FieldByName("IteVnp").AsCurrency();
    FIcmCod = i("IteImp");
    FIcmDsc = s("IcmDsc");
    FIcmAlq = d("IcmAlq");
    // FIcmRed takes the ICMS base figure (IcmBas), not a separate column.
    FIcmRed = d("IcmBas");
    FIcmImp = s("IcmImp");
    FPisCod = i("ItePisCod");
    FPisAlq = d("ItePisAlq");
    FCofCod = i("IteCofCod");
    FCofAlq = d("IteCofAlq");
    FOri = s("IteOri");
    FNcm = s("IteNCM");
    FCest = s("IteCest");
    FEmb = i("IteEmb");
    FBai = i("IteBai");
    FImpFed = d("IteImpFed");
    FImpEst = d("IteImpEst");
    FImpMun = d("IteImpMun");
    return *this;
}

TResultSetPtr TModelEntityProdutos::Listar() {
    // The typed text is text: "%" and "_" are characters. Both searches ignore
    // accents and case: they compare the description folded (SemAcento) with the
    // text folded the same way. Starts-with is a range on the folded description,
    // which its index (indite03) serves; contains looks for the text anywhere.
    const std::string dsc = SqlSemAcento("IteDsc");
    TFiltroSQL f;
    if (!FDsc.empty()) {
        const std::string de = SemAcento(FDsc);
        std::string ate = LimiteDoPrefixo(de);
        // An empty upper bound means the prefix has none, so only the lower bound applies.
        if (ate.empty())
            f.sempre(dsc + " >= ?", de);
        else
            f.sempre(dsc + " >= ?", de).sempre(dsc + " < ?", ate);
    }
    // When both texts are set, both conditions apply.
    if (!FDscParte.empty()) f.sempre("instr(" + dsc + ",?) > 0", SemAcento(FDscParte));
    FDataSet
        ->Sentenca("select IteCod,IteInt,IteDsc,IteVnd,IteVnp,IteUnd,IteDsd from cdite000" + f.where() +
                   " order by " + dsc)
        .Parametros(f.valores())
        .Open();
    return FDataSet->EndDataSet();
}

// Returns the distinct tax codes of the ICMS table, sorted.
TResultSetPtr TModelEntityProdutos::ListarAliquotas() {
    FDataSet->Sentenca("select distinct IcmImp from cdicm000 order by IcmImp").Open();
    return FDataSet->EndDataSet();
}

bool TModelEntityProdutos::Salvar() {
    // Unset prices take FVndOri and FVnPOri. The cost is derived after this, so it uses the filled
    // sale price: a sale price of 10.00 with no cost stores a cost of 7.00.
    if (FVnd.IsZero()) FVnd = Currency::FromDouble(FVndOri);
    if (FVnP.IsZero()) FVnP = Currency::FromDouble(FVnPOri);
    if (FCst == 0) FCst = 0.7 * FVnd.ToDouble();
    FDataSet->Sentenca(kSalvar).Parametros({
        static_cast<long long>(FCba),
        FCodInt,
        TrimSQL(FDsc),
        FUnd,
        FTip,
        FGrp,
        ArredondaCasas(FCst, 2),
        FVnd.Round2().ToDouble(),
        FVnP.Round2().ToDouble(),
        ArredondaCasas(FDscMax, 2),
        FIcmImp,
        FEmb,
        FBai,
        FIcmCod,
        FOri,
        FNcm,
        FPisCod,
        ArredondaCasas(FPisAlq, 3),
        FCofCod,
        ArredondaCasas(FCofAlq, 3),
        ArredondaCasas(FImpFed, 3),
        ArredondaCasas(FImpEst, 3),
        ArredondaCasas(FImpMun, 3),
        FCest,
    });
    return FDataSet->EndExecute();
}

std::shared_ptr<iModelEntityProdutos> TModelEntityFactory::Produtos(iModelDataSetPtr ds) {
    return std::make_shared<TModelEntityProdutos>(std::move(ds));
}
