/*
 * Adapts the payment screen's port to the fiscal terminal object: each method passes its call to
 * the wrapped TEcf F and returns its answer. A few methods also reorder or reshape the data.
 * Consumidor gathers six separate customer getters into one TIdCons, and SetConsumidor spreads its
 * arguments back over five setters. PrecisaReImprimirTEF combines three terminal queries into one
 * answer, and ReImprimeTEF turns a non-zero reprint result into an operator message instead of
 * returning it. No state is held beyond the reference, so every read reflects the terminal at the
 * moment of the call.
 */
#include "frontend/pagamento/ecf/uEcfPag.h"

#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"

IOperador& TEcfPag::Op() { return F.Op(); }
Currency TEcfPag::TotCup() { return F.TotCup(); }
Currency TEcfPag::TotPag() { return F.TotPag(); }
Currency TEcfPag::Desconto() { return F.Desconto(); }
std::string TEcfPag::DHA() { return F.DHA(); }
int TEcfPag::Trn() { return F.Trn(); }
int TEcfPag::Cupom() { return F.Cupom(); }
std::string TEcfPag::Tip() { return F.Tip(); }
// The terminal number comes from F.ecf(), not from a getter of the same name.
int TEcfPag::Pdv() { return F.ecf(); }
std::string TEcfPag::IdCod() { return F.IdCod(); }
int TEcfPag::IdNiv() { return F.IdNiv(); }
// Built field by field from the terminal on each call and not cached, so two calls can differ if
// the terminal's customer changed in between.
TIdCons TEcfPag::Consumidor() {
    TIdCons c;
    c.cli = F.ConsCod();
    c.cpf = F.ConsCpf();
    c.nom = F.ConsNom();
    c.ender = F.ConsEnd();
    c.doc = F.ConsDoc();
    c.lim = F.ConsLim();
    return c;
}
bool TEcfPag::TemDin() { return F.TemDin(); }
bool TEcfPag::TemChq() { return F.TemChq(); }
bool TEcfPag::TemCrt() { return F.TemCrt(); }
bool TEcfPag::TemTef() { return F.TemTef(); }
bool TEcfPag::TemTkt() { return F.TemTkt(); }
bool TEcfPag::TemCor() { return F.TemCor(); }
std::string TEcfPag::CrtObr() { return F.CrtObr(); }
std::string TEcfPag::CliPsq() { return F.CliPsq(); }
std::string TEcfPag::PsqCliNum() { return F.PsqCliNum(); }
bool TEcfPag::CPFCliNFP() { return F.CPFCliNFP(); }
std::string TEcfPag::TipoGaveta() { return F.TipoGaveta(); }
std::string TEcfPag::GavVerif() { return F.GavVerif(); }
int TEcfPag::tmpEsp() { return F.tmpEsp(); }
std::string TEcfPag::RecREC() { return F.RecREC(); }
// True only when the fiscal device type and the current device are both Ecf and the terminal's
// online mode is SoRegistros; any other combination answers false.
bool TEcfPag::PrecisaReImprimirTEF() {
    return F.TipoFiscal() == TDispositivo::Ecf && F.TipoAtual() == TDispositivo::Ecf &&
           F.OnLine() == ModoOnLine::SoRegistros;
}
void TEcfPag::SetDesc(Currency v) { F.SetDesconto(v); }
TResIniciaPag TEcfPag::IniciaPag(int m) { return F.IniciaPag(m); }
// The port takes the mode before the amount and the terminal takes it after, so pagar(esp, m, v)
// becomes F.pagar(esp, v, m).
TResPagar TEcfPag::pagar(const std::string& esp, int m, Currency v) { return F.pagar(esp, v, m); }
TResRegistraPag TEcfPag::RegistraPagamento(const TPagVenda& p, int m) { return F.RegistraPagamento(p, m); }
TResGravaPag TEcfPag::GravaPagamento(const TPagVenda& p) { return F.GravaPagamento(p); }
TResJaPago TEcfPag::JaPago(int m) { return F.JaPago(m); }
int TEcfPag::AbreGav() { return F.AbreGav(); }
int TEcfPag::VerifGav(int f) { return F.VerifGav(f); }
TResFechamento TEcfPag::FechaCupom(int m) { return F.FechaCupom(m); }
TResConclusao TEcfPag::ConcluirVenda() { return F.ConcluirVenda(); }
TRespTEF TEcfPag::pagaTEF(Currency v) { return F.pagaTEF(v); }
int TEcfPag::DesfazPagamentoTef(const TRespTEF& r) { return F.DesfazPagamentoTef(r); }
void TEcfPag::ReImprimeTEF() {
    // Any non-zero answer from the terminal's reprint is shown to the operator as a blocking
    // message; the caller gets no result to check.
    if (F.ReImprimeTEF() != 0) F.Op().TfMessQPara("ERRO NA ECF", "Venda não registrada na impressora");
}
void TEcfPag::SetConsumidor(int cli, const std::string& nom, const std::string& ender, const std::string& cpf,
                            Currency lim) {
    // Sets code, name, address, CPF and limit in that order; the document value that Consumidor
    // reads is not touched, so it keeps whatever the terminal already held.
    F.SetConsCod(cli);
    F.SetConsNom(nom);
    F.SetConsEnd(ender);
    F.SetConsCpf(cpf);
    F.SetConsLim(lim);
}
void TEcfPag::SetTip(const std::string& t) { F.SetTip(t); }
int TEcfPag::LimparCupomVenda() { return F.LimparCupomVenda(); }
TResAbertura TEcfPag::ImpCab(int m, const std::string& f) { return F.ImpCab(m, f); }
// SetTot and SetPag write the terminal's totals directly, and TotCup and TotPag read them back
// from there.
void TEcfPag::SetTot(Currency v) { F.SetTotCup(v); }
void TEcfPag::SetPag(Currency v) { F.SetTotPag(v); }
int TEcfPag::ImpRecibo(const std::vector<std::string>& l, const std::string& t) { return F.ImpRecibo(l, t); }
TSaldoCliente TEcfPag::SaldoCliente(int cliente) { return F.SaldoCliente(cliente); }
TResRecebimento TEcfPag::RegistraRecebimento(const TPagVenda& p) { return F.RegistraRecebimento(p); }
TResRecebimento TEcfPag::ConcluiRecebimento(Currency saldo) { return F.ConcluiRecebimento(saldo); }
TResRecebimento TEcfPag::DescartaRecebimento() { return F.DescartaRecebimento(); }
