// busca: the code, its label forms, pricing by kind, the zero-price prompt and
// the fiscal classification of the line.
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "common/ports/IOperador.h"
#include "entities/tavri.controller.entity.Produtos.h"
#include "fiscal/produto/uProduto.h"
#include "fiscal/produto/uProdutoValores.h"

using namespace ResultadoProduto;

namespace {

// Scale labels and internal codes are EAN-13 sized.
constexpr size_t kTamanhoEtiqueta = 13;
constexpr char kPrefixoEtiquetaPreco = '2';
constexpr char kPrefixoCodigoInterno = '3';
// Weight-priced label: the line total in cents in characters 8 to 12.
constexpr size_t kInicioTotalEtiqueta = 7;
constexpr size_t kTamanhoTotalEtiqueta = 5;
// Internal code: the item code in characters 2 to 12.
constexpr size_t kTamanhoCodigoInterno = 11;

constexpr const char* kTituloPreco = "Captura Preço de Venda";
constexpr const char* kRotuloPreco = "VENDA :";

bool soDigitos(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A code the catalogue can hold: decimal digits only (no sign, blank or
// hexadecimal form), within a 64-bit integer. Anything else is simply not an
// item code, so it is not found rather than an error.
bool codigoNumerico(const std::string& s, int64_t& n) {
    if (!soDigitos(s)) return false;
    auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), n);
    return erro == std::errc() && fim == s.data() + s.size();
}

}  // namespace

bool TProduto::achaItem(const std::string& codigo) {
    int64_t numero = 0;
    if (!codigoNumerico(codigo, numero)) {
        copiaVazio();
        return false;
    }
    FProdutos->Parametros().Cba(numero).EndParametros().Buscar();
    copiaItem();
    if (!FProdutos->ProdutoAchado()) return false;
    vndEfet = (TipVnd == "V" ? vnd : vnp).Trunc2();
    cod = codigo;
    cba = codigo;
    return true;
}

void TProduto::copiaItem() {
    FProdutos->Getters()
        .getCodInt(cint)
        .getDsc(dsc)
        .getUnd(und)
        .getEmb(emb)
        .getBai(bai)
        .getNcm(ncm)
        .getCest(cest)
        .getGrp(grp)
        .getOri(ori)
        .getVnd(vnd)
        .getVnP(vnp)
        .getTip(tip)
        .getImpMun(ImpMun)
        .getImpEst(ImpEst)
        .getImpFed(ImpFed)
        .getIcmCod(icm.cod)
        .getIcmDsc(icm.dsc)
        .getIcmAlq(icm.alq)
        .getIcmRed(icm.red)
        .getIcmImp(icm.sit)
        .getPisCod(pis.CST)
        .getPisAlq(pis.alq)
        .getCofCod(cof.CST)
        .getCofAlq(cof.alq)
        .EndGetters();
}

// What the catalogue hands back for a code it has no row for.
void TProduto::copiaVazio() {
    cint = 0;
    dsc.clear();
    und.clear();
    emb = 1;
    bai = 1;
    ncm.clear();
    cest.clear();
    grp.clear();
    ori.clear();
    vnd = vnp = Currency();
    tip.clear();
    ImpMun = ImpEst = ImpFed = 0;
    icm.cod = 0;
    icm.dsc.clear();
    icm.alq = icm.red = 0;
    icm.sit.clear();
    pis.CST = cof.CST = "00";
    pis.alq = cof.alq = 0;
}

int TProduto::busca() {
    FErroBalanca.clear();
    if (cod.empty()) return Desistencia;
    // A lookup never hands back the total of an earlier line.
    tot = Currency();
    try {
        bool achado = achaItem(cod);
        int r = Pronto;
        if (achado)
            r = (tip == "P" || tip == "V") ? precoPesavel(achado) : precoUnitario();
        else
            r = precoEtiqueta(achado);
        if (r < 0) return r;
        if (!achado) return NaoCadastrado;

        // An item without a price: the operator gives it (not in a price check,
        // which shows what the catalogue holds).
        if ((vnd + vnp).IsZero() && psq != "S") {
            Currency valor = Operador().TFPegVnd(kTituloPreco, kRotuloPreco).Trunc2();
            // Cut to the cent first: a fraction of a cent is no price either.
            if (valor <= Currency()) return Desistencia;
            vnd = vnp = valor;
            vndEfet = (TipVnd == "V" ? vnd : vnp).Trunc2();
            tot = produto::RegraU(vndEfet, Fqtd, Fdec, modoTrunca());
        }
        return classifica();
    } catch (...) {
        // Database, label digits, scale: the line is not ready; the caller
        // clears the half-filled fields with limpa.
        FLendoBal = 0;
        return FalhaGeral;
    }
}

// Weighed ("P") and variable-quantity ("V") items.
int TProduto::precoPesavel(bool& achado) {
    FCntPes = 0;
    if (psq == "S") Fqtd = 1;
    if (PVar == "N" && tip == "P") return Balanca;

    if (Fqtd != 1 || PVar == "P") {
        if (Fqtd == 1 && psq != "S") {
            double q = Operador().TfQuant(Fdec);
            if (!(q > 0)) return QtdInvalida;
            Fqtd = q;
        }
        // Rule Q.
        if (modoTrunca()) {
            tot = produto::RegraU(vndEfet, Fqtd, Fdec, true);
            return Pronto;
        }
        tot = produto::TotalArredondado(vndEfet, Fqtd);
        if (modoCfe()) {
            if (vndEfet.IsZero()) return SemPreco;
            Fqtd = truncar(tot.ToDouble() / vndEfet.ToDouble(), Fdec);
            if (Fqtd <= 0) return QtdInvalida;
        }
        return Pronto;
    }

    // Quantity 1 and not asked for it.
    if (psq == "S") return Pronto;  // a price check: no prompt, no scale, no total
    if (PVar == "T") {
        // The total is divided by the price: refuse before asking for it.
        if (vndEfet.IsZero()) return SemPreco;
        Currency valor = Operador().TFTotal();
        if (valor <= Currency()) {
            achado = false;
            return Pronto;
        }
        tot = valor;
        Fqtd = truncar(tot.ToDouble() / vndEfet.ToDouble(), Fdec);
        if (Fqtd <= 0) return QtdInvalida;
        tot = produto::RegraU(vndEfet, Fqtd, Fdec, modoTrunca());
        // A total too small for the smallest quantity step would sell goods for
        // nothing: the operator types another.
        if (tot <= Currency()) return QtdInvalida;
        return Pronto;
    }
    if (PVar == "B" && tip == "P") return leBalanca(achado);
    // No rule prices these from a quantity of 1. A variable-quantity item is one
    // unit at its price, as the line shows it; a weighed item with no configured
    // way to weigh it is refused as with "PESO VARIAVEL" = "NAO".
    if (tip == "V") {
        tot = produto::RegraU(vndEfet, Fqtd, Fdec, modoTrunca());
        return Pronto;
    }
    return Balanca;
}

// Items sold in whole units.
int TProduto::precoUnitario() {
    if (std::trunc(Fqtd) != Fqtd) return Fracionamento;
    tot = produto::RegraU(vndEfet, Fqtd, Fdec, modoTrunca());
    return Pronto;
}

// The label forms of a code not registered as it stands.
int TProduto::precoEtiqueta(bool& achado) {
    achado = false;
    if (cod.size() != kTamanhoEtiqueta) return Pronto;

    if (cod[0] == kPrefixoEtiquetaPreco) {
        const std::string centavos = cod.substr(kInicioTotalEtiqueta, kTamanhoTotalEtiqueta);
        // A label whose total is not five digits is a misread or forged label.
        if (!soDigitos(centavos)) throw std::invalid_argument("total da etiqueta inválido: " + centavos);
        const Currency totEtiqueta = Currency::FromCents(std::stoll(centavos));
        const std::string codigo = cod.substr(1, size_t(CodBal > 0 ? CodBal : 0));
        cod = codigo;
        if (!achaItem(codigo)) return Pronto;
        achado = true;
        if (vndEfet.IsZero()) return SemPreco;
        const double razao = totEtiqueta.ToDouble() / vndEfet.ToDouble();
        if (modoTrunca()) {
            Fqtd = produto::ArredondaQtd(razao, Fdec);
            if (Fqtd <= 0) return QtdInvalida;
            // Three places here whatever dec is.
            tot = produto::PrecoVezesQtd(vndEfet, truncar(Fqtd, 3), 3, true);
        } else {
            Fqtd = produto::ArredondaQtd(razao, Fdec + 1);
            if (Fqtd <= 0) return QtdInvalida;
            tot = produto::PrecoVezesQtd(vndEfet, Fqtd, Fdec + 1, false);
        }
        return Pronto;
    }

    if (cod[0] == kPrefixoCodigoInterno) {
        const std::string codigo = cod.substr(1, kTamanhoCodigoInterno);
        cod = codigo;
        if (!achaItem(codigo)) return Pronto;
        achado = true;
        if (Fqtd <= 0) Fqtd = 1;
        tot = produto::RegraU(vndEfet, Fqtd, Fdec, modoTrunca());
        return Pronto;
    }
    return Pronto;
}

// The fiscal classification of a ready line: CFOP and CST, ICMS, PIS and COFINS.
int TProduto::classifica() {
    const bool simples = crt == "1";
    if (icm.sit == "FF") {
        icm.CFOP = "5405";
        icm.CST = simples ? "500" : "60";
    } else if (icm.sit == "II") {
        icm.CFOP = "5102";
        icm.CST = simples ? "900" : "40";
    } else {
        icm.CFOP = "5102";
        icm.CST = simples ? "102" : "00";
    }

    icm.bas = icm.val = 0;
    if (icm.alq != 0) {
        double taxa = 0;
        // A taxed row whose code is not a rate ("FF" with a rate) cannot be
        // taxed correctly: the line is refused rather than sent with no ICMS.
        if (!TryStrToFloat(icm.sit, taxa)) return FalhaGeral;
        icm.alq = taxa;
        Currency base = tot;
        if (Fecf_model == "NFC") base = produto::BaseReduzida(tot, icm.red);
        icm.val = produto::Percentual(base, taxa).ToDouble();
        icm.bas = base.ToDouble();
    }

    for (TPIS* t : {&pis, &cof}) {
        t->bas = t->val = Currency();
        if (t->alq != 0) {
            t->bas = tot;
            t->val = produto::Percentual(tot, t->alq);
        }
    }
    return Pronto;
}
