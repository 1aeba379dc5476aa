// The virtual fiscal printer's fiscal coupon: open, sell, cancel an item, subtotal, pay, close,
// cancel; and the non-fiscal voucher, which follows the same steps.
//
// Totals move as a fiscal printer moves them, while the coupon is rung up:
//   sold line:        gross sales and GT += gross + surcharge; discounts += discount;
//                     the line's tax-rate total += its net
//   cancelled line:   cancellations += its net; its tax-rate total -= its net
//   subtotal adjust.: a discount joins the discounts, a surcharge the gross sales and GT; both
//                     are shared out over the lines' tax-rate totals in proportion to their nets
//   cancelled coupon: cancellations += the coupon's net; the tax-rate totals and the payment
//                     forms give back what it had added
// so that net sales (gross - cancellations - discounts) always equal the sum of the tax-rate
// totals, and GT only grows.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/ecf/EcfTexto.h"
#include "platform/ecf/EcfVirtual.h"

using namespace ecf;

namespace {
const std::string kCodF = "F1", kCodI = "I1", kCodN = "N1";

std::vector<std::string> quebraLinhas(const std::string& texto) {
    std::vector<std::string> r;
    std::string l;
    for (char c : texto) {
        if (c == '\r') continue;
        if (c == '\n') {
            r.push_back(l);
            l.clear();
        } else {
            l += c;
        }
    }
    if (!l.empty()) r.push_back(l);
    return r;
}

// "T18,00%" / "F1" as the coupon prints a line's tax code.
std::string rotuloTotalizador(const std::string& cod) {
    if (cod.size() == 7) {
        int c = std::stoi(cod.substr(3, 4));
        return std::string(1, cod[2]) + Zeros(c / 100, 2) + "," + Zeros(c % 100, 2) + "%";
    }
    return cod;
}

Currency percentual(Currency base, double pct) { return (base * (pct / 100.0)).Trunc2(); }
}  // namespace

EcfVirtual::Totalizador EcfVirtual::resolveAliquota(const std::string& aliquota) const {
    std::string a = Maiusculas(Apara(aliquota));
    if (a == "FF" || a == "F" || a == "F1") return {kCodF, false};
    if (a == "II" || a == "I" || a == "I1") return {kCodI, false};
    if (a == "NN" || a == "N" || a == "N1") return {kCodN, false};
    if (a == "FS" || a == "FS1") return {"FS1", true};
    if (a == "IS" || a == "IS1") return {"IS1", true};
    if (a == "NS" || a == "NS1") return {"NS1", true};
    char tipo = 'T';
    std::string resto = a;
    if (!a.empty() && (a[0] == 'T' || a[0] == 'S')) {
        tipo = a[0];
        resto = a.substr(1);
    }
    if (resto.empty()) throw EcfErro("Alíquota inválida: " + aliquota);
    bool decimal = resto.find_first_of(",.") != std::string::npos;
    // "T01": an index of the rate table; "18", "18,00", "T18,00": a rate value.
    if (resto.size() != a.size() && !decimal && resto.size() == 2) {
        for (const auto& r : mf_.Aliquotas)
            if (r.Tipo == tipo && r.Indice == resto)
                return {r.Indice + r.Tipo + Zeros(std::llround(r.Aliquota * 100), 4), tipo == 'S'};
    }
    std::string num = resto;
    std::replace(num.begin(), num.end(), ',', '.');
    double v = 0;
    try {
        size_t pos = 0;
        v = std::stod(num, &pos);
        if (pos != num.size()) throw std::invalid_argument(num);
    } catch (...) {
        throw EcfErro("Alíquota inválida: " + aliquota);
    }
    long long alvo = std::llround(v * 100);
    for (const auto& r : mf_.Aliquotas)
        if (r.Tipo == tipo && std::llround(r.Aliquota * 100) == alvo)
            return {r.Indice + r.Tipo + Zeros(alvo, 4), tipo == 'S'};
    throw EcfErro("Alíquota não programada: " + std::string(1, tipo) + FmtAliq(v) + "%");
}

// ---- fiscal coupon ------------------------------------------------------------------------

void EcfVirtual::AbreCupom(const std::string& cpf, const std::string& nome, const std::string& endereco) {
    DocumentoMF& doc = abreDocumento("CF", "AbreCupom");
    doc.CCF = ++mf_.CCF;
    doc.CPF = Apara(cpf);
    doc.Nome = Apara(nome);
    doc.Endereco = Apara(endereco);
    salva();
    cabecalho(doc, "CUPOM FISCAL");
    if (!doc.CPF.empty()) linha("CPF/CNPJ consumidor: " + doc.CPF);
    if (!doc.Nome.empty()) linha("Nome: " + doc.Nome);
    if (!doc.Endereco.empty()) linha("Endereço: " + doc.Endereco);
    linha("ITEM CÓDIGO         DESCRIÇÃO");
    linha(DoisLados("QTD.UN.VL.UNIT.(R$) ST", "VL.ITEM(R$)", cfg_.Colunas));
    separador();
    fimImpressao();
}

void EcfVirtual::VendeItem(const std::string& codigo, const std::string& descricao,
                           const std::string& aliquota, double quantidade, Currency valorUnitario,
                           Currency valorDescontoAcrescimo, const std::string& unidade,
                           const std::string& tipoDescontoAcrescimo, const std::string& descontoAcrescimo) {
    exige({EstadoECF::Venda}, "VendeItem");
    if (!(quantidade > 0) || !std::isfinite(quantidade) || quantidade > 9999.999)
        throw EcfErro("Quantidade inválida: " + FmtQtd(quantidade));
    if (valorUnitario <= Currency()) throw EcfErro("Valor unitário inválido");
    std::string desc = Apara(descricao);
    if (desc.empty()) throw EcfErro("Descrição do item não informada");
    Totalizador tot = resolveAliquota(aliquota);

    ItemMF it;
    it.Codigo = Apara(codigo);
    it.Descricao = desc;
    it.Unidade = Apara(unidade).empty() ? "UN" : Apara(unidade);
    it.Totalizador = tot.codigo;
    // Three decimals of quantity, as the fiscal memory keeps it.
    it.Quantidade = std::llround(quantidade * 1000.0) / 1000.0;
    it.Unitario = valorUnitario.Trunc2();
    // Line total truncated to cents (the printer truncates, it does not round).
    it.Bruto = (it.Unitario * it.Quantidade).Trunc2();
    if (it.Bruto <= Currency()) throw EcfErro("Valor do item inválido");
    Currency ajuste = valorDescontoAcrescimo < Currency() ? -valorDescontoAcrescimo : valorDescontoAcrescimo;
    if (Apara(tipoDescontoAcrescimo) == "%")
        ajuste = percentual(it.Bruto, ajuste.ToDouble());
    else
        ajuste = ajuste.Trunc2();
    bool acrescimo = Maiusculas(Apara(descontoAcrescimo)) == "A";
    if (acrescimo) {
        it.Acrescimo = ajuste;
    } else {
        if (ajuste >= it.Bruto) throw EcfErro("Desconto maior ou igual ao valor do item");
        it.Desconto = ajuste;
    }

    DocumentoMF& doc = mf_.Aberto;
    it.Numero = int(doc.Itens.size()) + 1;
    if (it.Numero > 999) throw EcfErro("Limite de itens do cupom atingido");
    doc.Itens.push_back(it);
    auto& mov = mf_.Movimento;
    mov.VendaBruta += it.Bruto + it.Acrescimo;
    mf_.GT += it.Bruto + it.Acrescimo;
    (tot.iss ? mov.DescontosISS : mov.DescontosICMS) += it.Desconto;
    (tot.iss ? mov.AcrescimosISS : mov.AcrescimosICMS) += it.Acrescimo;
    mov.Parciais[it.Totalizador] += it.Liquido();
    salva();

    linha(Zeros(it.Numero, 3) + " " + it.Codigo + " " + it.Descricao);
    linha(DoisLados("    " + FmtQtd(it.Quantidade) + " " + it.Unidade + " X " + FmtValor(it.Unitario) + " " +
                        rotuloTotalizador(it.Totalizador),
                    FmtValor(it.Bruto), cfg_.Colunas));
    if (!it.Desconto.IsZero())
        linha(
            DoisLados("    desconto item " + Zeros(it.Numero, 3), "-" + FmtValor(it.Desconto), cfg_.Colunas));
    if (!it.Acrescimo.IsZero())
        linha(DoisLados("    acréscimo item " + Zeros(it.Numero, 3), "+" + FmtValor(it.Acrescimo),
                        cfg_.Colunas));
    fimImpressao();
}

void EcfVirtual::CancelaItemVendido(int numItem) {
    exige({EstadoECF::Venda}, "CancelaItemVendido");
    DocumentoMF& doc = mf_.Aberto;
    if (numItem < 1 || numItem > int(doc.Itens.size()))
        throw EcfErro("Item " + Zeros(numItem, 3) + " não existe no cupom");
    ItemMF& it = doc.Itens[size_t(numItem - 1)];
    if (it.Cancelado) throw EcfErro("Item " + Zeros(numItem, 3) + " já cancelado");
    it.Cancelado = true;
    auto& mov = mf_.Movimento;
    (it.Iss() ? mov.CancelamentosISS : mov.CancelamentosICMS) += it.Liquido();
    mov.Parciais[it.Totalizador] -= it.Liquido();
    salva();
    linha(DoisLados("cancelamento item " + Zeros(numItem, 3), "-" + FmtValor(it.Liquido()), cfg_.Colunas));
    fimImpressao();
}

void EcfVirtual::SubtotalizaCupom(Currency descontoAcrescimo) {
    exige({EstadoECF::Venda, EstadoECF::Pagamento}, "SubtotalizaCupom");
    DocumentoMF& doc = mf_.Aberto;
    if (doc.Subtotalizado) {
        // Already in payment: the subtotal was printed; a second call changes nothing, a
        // different adjustment is refused.
        Currency atual = doc.AcrescimoSub - doc.DescontoSub;
        if (descontoAcrescimo.Trunc2() == atual) return;
        throw EcfErro("Desconto/acréscimo em subtotal já efetuado");
    }
    Currency soma = doc.SomaItens();
    if (soma <= Currency()) throw EcfErro("Cupom Fiscal sem itens");
    Currency ajuste = descontoAcrescimo.Trunc2();
    if (ajuste < Currency() && -ajuste >= soma) throw EcfErro("Desconto maior ou igual ao subtotal");

    // Share the adjustment over the live lines in proportion to their nets; the last line takes
    // what the truncation left, so the shares add up exactly.
    Currency abs = ajuste < Currency() ? -ajuste : ajuste;
    std::vector<ItemMF*> vivos;
    for (auto& it : doc.Itens)
        if (!it.Cancelado) vivos.push_back(&it);
    Currency distribuido;
    auto& mov = mf_.Movimento;
    for (size_t i = 0; i < vivos.size(); ++i) {
        ItemMF& it = *vivos[i];
        Currency parte = (i + 1 == vivos.size())
                             ? abs - distribuido
                             : Currency::FromCents(abs.Cents() * it.Liquido().Cents() / soma.Cents());
        distribuido += parte;
        it.Rateio = ajuste < Currency() ? -parte : parte;
        if (ajuste < Currency())
            (it.Iss() ? mov.DescontosISS : mov.DescontosICMS) += parte;
        else
            (it.Iss() ? mov.AcrescimosISS : mov.AcrescimosICMS) += parte;
        mov.Parciais[it.Totalizador] += it.Rateio;
    }
    if (ajuste < Currency()) {
        doc.DescontoSub = abs;
    } else {
        doc.AcrescimoSub = abs;
        mov.VendaBruta += abs;
        mf_.GT += abs;
    }
    doc.Subtotalizado = true;
    salva();

    separador();
    linha(DoisLados("SUBTOTAL R$", FmtValor(soma), cfg_.Colunas));
    if (!doc.DescontoSub.IsZero())
        linha(DoisLados("DESCONTO R$", "-" + FmtValor(doc.DescontoSub), cfg_.Colunas));
    if (!doc.AcrescimoSub.IsZero())
        linha(DoisLados("ACRÉSCIMO R$", "+" + FmtValor(doc.AcrescimoSub), cfg_.Colunas));
    linha(DoisLados("TOTAL R$", FmtValor(doc.Total()), cfg_.Colunas), {true, false, false});
    fimImpressao();
}

void EcfVirtual::EfetuaPagamento(const std::string& codFormaPagto, Currency valor,
                                 const std::string& observacao) {
    if (mf_.TemAberto && mf_.Aberto.Tipo == "CF" && !mf_.Aberto.Subtotalizado)
        throw EcfErro("EfetuaPagamento: Cupom Fiscal não subtotalizado");
    exige({EstadoECF::Pagamento}, "EfetuaPagamento");
    DocumentoMF& doc = mf_.Aberto;
    auto forma = AchaFPGIndice(codFormaPagto);
    if (!forma) throw EcfErro("Forma de pagamento não programada: " + codFormaPagto);
    Currency v = valor.Trunc2();
    if (v <= Currency()) throw EcfErro("Valor de pagamento inválido");
    if (doc.Pago() >= doc.Total()) throw EcfErro("Cupom Fiscal já totalmente pago");
    doc.Pagamentos.push_back({forma->Indice, forma->Descricao, Apara(observacao), v, {}});
    salva();
    linha(DoisLados(forma->Descricao, FmtValor(v), cfg_.Colunas));
    if (!Apara(observacao).empty()) linha("  " + Apara(observacao));
    fimImpressao();
}

void EcfVirtual::IdentificaConsumidor(const std::string& cpf, const std::string& nome,
                                      const std::string& endereco) {
    exige({EstadoECF::Venda, EstadoECF::Pagamento}, "IdentificaConsumidor");
    mf_.Aberto.CPF = Apara(cpf);
    mf_.Aberto.Nome = Apara(nome);
    mf_.Aberto.Endereco = Apara(endereco);
    salva();
}

void EcfVirtual::IdentificaOperador(const std::string& nome) {
    exigeAtivo();
    mf_.Operador = Apara(nome);
    if (mf_.TemAberto) mf_.Aberto.Operador = mf_.Operador;
    salva();
}

void EcfVirtual::FechaCupom(const std::string& observacao) {
    exige({EstadoECF::Pagamento}, "FechaCupom");
    DocumentoMF& doc = mf_.Aberto;
    Currency total = doc.Total();
    Currency pago = doc.Pago();
    if (pago < total) throw EcfErro("FechaCupom: pagamento incompleto, faltam R$ " + FmtValor(total - pago));
    doc.Troco = pago - total;
    auto& mov = mf_.Movimento;
    for (const auto& p : doc.Pagamentos) mov.Formas[p.Indice] += p.Valor;
    // The change goes back out of the form that overpaid: the last one.
    if (!doc.Troco.IsZero()) mov.Formas[doc.Pagamentos.back().Indice] -= doc.Troco;
    DocumentoMF copia = doc;
    fechaDocumento();
    mf_.CFCancelavel = copia.COO;
    formasCarregadas_ = false;
    salva();

    if (!copia.Troco.IsZero())
        linha(DoisLados("TROCO R$", FmtValor(copia.Troco), cfg_.Colunas), {true, false, false});
    if (!copia.CPF.empty() && copia.Itens.size() > 0) {
        separador();
        linha("CONSUMIDOR CPF/CNPJ: " + copia.CPF);
        if (!copia.Nome.empty()) linha("NOME: " + copia.Nome);
        if (!copia.Endereco.empty()) linha("END: " + copia.Endereco);
    }
    auto obs = quebraLinhas(observacao);
    if (!obs.empty()) {
        separador();
        for (const auto& l : obs) linha(l);
    }
    rodape();
    fimImpressao();
}

void EcfVirtual::estornaTotais(const DocumentoMF& cf) {
    auto& mov = mf_.Movimento;
    for (const auto& it : cf.Itens) {
        if (it.Cancelado) continue;
        Currency liq = it.Liquido() + it.Rateio;
        (it.Iss() ? mov.CancelamentosISS : mov.CancelamentosICMS) += liq;
        mov.Parciais[it.Totalizador] -= liq;
    }
}

void EcfVirtual::cancelaCupomAberto() {
    DocumentoMF& doc = mf_.Aberto;
    estornaTotais(doc);
    doc.Cancelado = true;
    ++mf_.CFC;
    Currency total = doc.Total();
    fechaDocumento();
    mf_.CFCancelavel = 0;
    salva();
    separador();
    linha("CUPOM FISCAL CANCELADO", {true, true, false});
    linha(DoisLados("TOTAL CANCELADO R$", FmtValor(total), cfg_.Colunas));
    rodape();
    fimImpressao();
}

void EcfVirtual::cancelaUltimoCupom() {
    // Checked before any total moves: a refusal leaves the memory untouched.
    exige({EstadoECF::Livre}, "CancelaCupom");
    int coo = mf_.CFCancelavel;
    auto& docs = mf_.Movimento.Documentos;
    auto it = std::find_if(docs.rbegin(), docs.rend(),
                           [&](const DocumentoMF& d) { return d.Tipo == "CF" && d.COO == coo; });
    if (coo == 0 || it == docs.rend())
        throw EcfErro("CancelaCupom: o último documento não é um Cupom Fiscal");
    DocumentoMF& cf = *it;
    Currency total = cf.Total();
    estornaTotais(cf);
    auto& mov = mf_.Movimento;
    for (const auto& p : cf.Pagamentos) mov.Formas[p.Indice] -= p.Valor;
    if (!cf.Troco.IsZero()) mov.Formas[cf.Pagamentos.back().Indice] += cf.Troco;
    cf.Cancelado = true;
    ++mf_.CFC;
    DocumentoMF& doc = abreDocumento("CFC", "CancelaCupom");
    doc.COORef = coo;
    doc.CCF = mf_.CCF;
    doc.Valor = total;
    DocumentoMF copia = doc;
    fechaDocumento();
    formasCarregadas_ = false;
    salva();
    cabecalho(copia, "CUPOM FISCAL CANCELADO");
    linha(DoisLados("COO DO CUPOM CANCELADO:", Zeros(coo, 6), cfg_.Colunas));
    linha(DoisLados("VALOR DA OPERAÇÃO R$", FmtValor(total), cfg_.Colunas), {true, false, false});
    rodape();
    fimImpressao();
}

void EcfVirtual::CancelaCupom() {
    exigeAtivo();
    if (mf_.TemAberto) {
        const std::string tipo = mf_.Aberto.Tipo;
        if (tipo == "CF") return cancelaCupomAberto();
        if (tipo == "CN") return CancelaNaoFiscal();
        if (tipo == "CC") {
            // A linked voucher left open: close it, then cancel the coupon it belongs to.
            FechaRelatorio();
            if (mf_.CFCancelavel != 0) cancelaUltimoCupom();
            return;
        }
        // A managerial report has nothing to cancel: it is only closed, and the coupons before
        // it stay as they were.
        FechaRelatorio();
        return;
    }
    cancelaUltimoCupom();
}

// ---- non-fiscal voucher -------------------------------------------------------------------

void EcfVirtual::AbreNaoFiscal(const std::string& cpf, const std::string& nome, const std::string& endereco) {
    DocumentoMF& doc = abreDocumento("CN", "AbreNaoFiscal");
    doc.GNF = ++mf_.GNF;
    doc.CPF = Apara(cpf);
    doc.Nome = Apara(nome);
    doc.Endereco = Apara(endereco);
    salva();
    cabecalho(doc, "COMPROVANTE NÃO-FISCAL");
    if (!doc.CPF.empty()) linha("CPF/CNPJ: " + doc.CPF);
    separador();
    fimImpressao();
}

void EcfVirtual::RegistraItemNaoFiscal(const std::string& codCNF, Currency valor,
                                       const std::string& observacao) {
    DocumentoMF& doc = aberto("CN", "RegistraItemNaoFiscal");
    if (doc.Subtotalizado) throw EcfErro("RegistraItemNaoFiscal: comprovante já subtotalizado");
    std::string idx = Apara(codCNF);
    if (idx.size() == 1) idx = "0" + idx;
    const ComprovanteNaoFiscal* cnf = nullptr;
    for (const auto& c : mf_.CNFs)
        if (c.Indice == idx) cnf = &c;
    if (!cnf) throw EcfErro("Comprovante não fiscal não programado: " + codCNF);
    Currency v = valor.Trunc2();
    if (v <= Currency()) throw EcfErro("Valor inválido");
    ItemMF it;
    it.Numero = int(doc.Itens.size()) + 1;
    it.Codigo = cnf->Indice;
    it.Descricao = cnf->Descricao;
    it.Totalizador = "CNF";
    it.Quantidade = 1;
    it.Unitario = it.Bruto = v;
    doc.Itens.push_back(it);
    salva();
    linha(DoisLados(Zeros(it.Numero, 3) + " " + cnf->Descricao, FmtValor(v), cfg_.Colunas));
    if (!Apara(observacao).empty()) linha("  " + Apara(observacao));
    fimImpressao();
}

void EcfVirtual::SubtotalizaNaoFiscal(Currency descontoAcrescimo) {
    DocumentoMF& doc = aberto("CN", "SubtotalizaNaoFiscal");
    if (doc.Subtotalizado) return;
    Currency soma = doc.SomaItens();
    if (soma <= Currency()) throw EcfErro("Comprovante não fiscal sem itens");
    Currency ajuste = descontoAcrescimo.Trunc2();
    if (ajuste < Currency() && -ajuste >= soma) throw EcfErro("Desconto maior ou igual ao subtotal");
    if (ajuste < Currency())
        doc.DescontoSub = -ajuste;
    else
        doc.AcrescimoSub = ajuste;
    doc.Subtotalizado = true;
    salva();
    separador();
    linha(DoisLados("TOTAL R$", FmtValor(doc.Total()), cfg_.Colunas), {true, false, false});
    fimImpressao();
}

void EcfVirtual::EfetuaPagamentoNaoFiscal(const std::string& codFormaPagto, Currency valor,
                                          const std::string& observacao) {
    DocumentoMF& doc = aberto("CN", "EfetuaPagamentoNaoFiscal");
    if (!doc.Subtotalizado) SubtotalizaNaoFiscal({});
    auto forma = AchaFPGIndice(codFormaPagto);
    if (!forma) throw EcfErro("Forma de pagamento não programada: " + codFormaPagto);
    Currency v = valor.Trunc2();
    if (v <= Currency()) throw EcfErro("Valor de pagamento inválido");
    if (doc.Pago() >= doc.Total()) throw EcfErro("Comprovante já totalmente pago");
    doc.Pagamentos.push_back({forma->Indice, forma->Descricao, Apara(observacao), v, {}});
    salva();
    linha(DoisLados(forma->Descricao, FmtValor(v), cfg_.Colunas));
    fimImpressao();
}

void EcfVirtual::FechaNaoFiscal(const std::string& observacao) {
    DocumentoMF& doc = aberto("CN", "FechaNaoFiscal");
    if (!doc.Subtotalizado) SubtotalizaNaoFiscal({});
    Currency total = doc.Total();
    if (doc.Pagamentos.empty()) {
        // Vouchers such as withdrawals carry no payment of their own: the cash form pays them.
        doc.Pagamentos.push_back({"01", mf_.Formas.front().Descricao, {}, total, {}});
    }
    Currency pago = doc.Pago();
    if (pago < total)
        throw EcfErro("FechaNaoFiscal: pagamento incompleto, faltam R$ " + FmtValor(total - pago));
    doc.Troco = pago - total;
    auto& mov = mf_.Movimento;
    for (const auto& it : doc.Itens) mov.NaoFiscais[it.Codigo] += it.Bruto;
    mov.DescontosNF += doc.DescontoSub;
    mov.AcrescimosNF += doc.AcrescimoSub;
    for (const auto& p : doc.Pagamentos) mov.Formas[p.Indice] += p.Valor;
    if (!doc.Troco.IsZero()) mov.Formas[doc.Pagamentos.back().Indice] -= doc.Troco;
    Currency troco = doc.Troco;
    fechaDocumento();
    formasCarregadas_ = cnfsCarregados_ = false;
    salva();
    if (!troco.IsZero()) linha(DoisLados("TROCO R$", FmtValor(troco), cfg_.Colunas));
    for (const auto& l : quebraLinhas(observacao)) linha(l);
    rodape();
    fimImpressao();
}

void EcfVirtual::CancelaNaoFiscal() {
    exigeAtivo();
    if (mf_.TemAberto && mf_.Aberto.Tipo == "CN") {
        // Nothing of an unfinished voucher reached the totals.
        mf_.Aberto.Cancelado = true;
        fechaDocumento();
        salva();
        linha("COMPROVANTE NÃO-FISCAL CANCELADO", {true, true, false});
        rodape();
        fimImpressao();
        return;
    }
    exige({EstadoECF::Livre}, "CancelaNaoFiscal");
    auto& docs = mf_.Movimento.Documentos;
    if (docs.empty() || docs.back().Tipo != "CN" || docs.back().Cancelado)
        throw EcfErro("CancelaNaoFiscal: o último documento não é um Comprovante Não Fiscal");
    DocumentoMF& cn = docs.back();
    cn.Cancelado = true;
    auto& mov = mf_.Movimento;
    for (const auto& it : cn.Itens) mov.NaoFiscais[it.Codigo] -= it.Bruto;
    mov.CancelamentosNF += cn.Total();
    for (const auto& p : cn.Pagamentos) mov.Formas[p.Indice] -= p.Valor;
    if (!cn.Troco.IsZero()) mov.Formas[cn.Pagamentos.back().Indice] += cn.Troco;
    int cooRef = cn.COO;
    Currency total = cn.Total();
    DocumentoMF& nc = abreDocumento("NC", "CancelaNaoFiscal");
    nc.GNF = ++mf_.GNF;
    nc.COORef = cooRef;
    nc.Valor = total;
    DocumentoMF copia = nc;
    fechaDocumento();
    formasCarregadas_ = cnfsCarregados_ = false;
    salva();
    cabecalho(copia, "COMPROVANTE NÃO-FISCAL CANCELADO");
    linha(DoisLados("COO DO COMPROVANTE:", Zeros(cooRef, 6), cfg_.Colunas));
    linha(DoisLados("VALOR R$", FmtValor(total), cfg_.Colunas));
    rodape();
    fimImpressao();
}
