/*
 * Forwards the main sale screen's fiscal calls to the TEcf it holds by reference, most of them one
 * to one with the same arguments and answer. Only vender does work of its own: it copies the item
 * lookup's current line into the core's line record and then registers it, so DefineLinha always
 * comes before the core's vender. A few calls reshape the core's int answer: ToFisc and ToNFisc
 * read only 1 as true, ToAntes and TransfContingencia drop it, and IdOper adds a zero amount and
 * false.
 */
#include "frontend/main/core/uVendaEcf.h"

#include "fiscal/produto/uProduto.h"
#include "fiscal/uEcf.h"

std::string TVendaEcf::Estado() { return FEcf.Estado(); }
TResAbertura TVendaEcf::ImpCab(int modo, const std::string& dav) { return FEcf.ImpCab(modo, dav); }

TResVenda TVendaEcf::vender(const TProduto& p) {
    TEcf::TLinhaVenda l;
    // The barcode goes to the core when the item has one; the internal code is used only when cba
    // is empty.
    l.cod = p.cba.empty() ? p.cod : p.cba;
    l.cint = p.cint;
    l.dsc = p.dsc;
    l.und = p.und;
    l.emb = p.emb;
    l.bai = p.bai;
    l.tip = p.tip;
    l.ori = p.ori;
    l.ncm = p.ncm;
    l.cest = p.cest;
    l.qtd = p.qtd();
    // A non-zero effective price replaces the list price. Example: vnd 10,00 with vndEfet 8,50
    // sends 8,50; with vndEfet 0 it sends 10,00.
    l.vnd = p.vndEfet.IsZero() ? p.vnd : p.vndEfet;
    l.tot = p.tot;
    l.cst = p.cst;
    l.ImpFed = p.ImpFed;
    l.ImpEst = p.ImpEst;
    l.ImpMun = p.ImpMun;
    l.icm = p.icm;
    l.pis = p.pis;
    l.cof = p.cof;
    // The core registers the line it was last given, so this must run before FEcf.vender().
    FEcf.DefineLinha(l);
    return FEcf.vender();
}

TResItem TVendaEcf::SalvarItemNoCupom() { return FEcf.SalvarItemNoCupom(); }
TResCncIte TVendaEcf::CncIte(int item) { return FEcf.CncIte(item); }
TResReImprime TVendaEcf::ReImprime(int trn, int modo, const std::string& segundaVia) {
    return FEcf.ReImprime(trn, modo, segundaVia);
}
void TVendaEcf::TrocaVendedor(const std::string& cod, const std::string& nom) {
    FEcf.TrocaVendedor(cod, nom);
}
void TVendaEcf::AbreGav() { FEcf.AbreGav(); }
void TVendaEcf::LimparCupomVenda() { FEcf.LimparCupomVenda(); }
// The client code is handed to the core's SetConsCod.
void TVendaEcf::SetConsCli(int cli) { FEcf.SetConsCod(cli); }
void TVendaEcf::SetConsCpf(const std::string& v) { FEcf.SetConsCpf(v); }
void TVendaEcf::SetConsNom(const std::string& v) { FEcf.SetConsNom(v); }
void TVendaEcf::SetConsEnd(const std::string& v) { FEcf.SetConsEnd(v); }
void TVendaEcf::SetConsDoc(const std::string& v) { FEcf.SetConsDoc(v); }
void TVendaEcf::SetPag(Currency v) { FEcf.SetTotPag(v); }
int TVendaEcf::SwitchDual(int forcado) { return FEcf.SwitchDual(forcado); }
int TVendaEcf::ConsultDual() { return FEcf.ConsultDual(); }
// Any answer other than 1 reads as not switched.
bool TVendaEcf::ToFisc() { return FEcf.ToFisc() == 1; }
bool TVendaEcf::ToNFisc() { return FEcf.ToNFisc() == 1; }
void TVendaEcf::ToAntes() {
    // 0 only says nothing was switched before: there is nothing to restore then.
    static_cast<void>(FEcf.ToAntes());
}
std::string TVendaEcf::QualReg() { return FEcf.QualReg(); }
int TVendaEcf::ContarTransacoes(const std::string& tipo) { return FEcf.ContarTransacoes(tipo); }
int TVendaEcf::ContingenciaSemEnviar() { return FEcf.ContingenciaSemEnviar(); }
void TVendaEcf::TransfContingencia() {
    // Started here, collected at a later tick: how many went is seen in the next count.
    static_cast<void>(FEcf.TransfContingencia());
}

int TVendaEcf::IdOper(const std::string& cod, const std::string& nom, int niv) {
    // Not opening: only the operator of the session already open, and its opening stamp.
    return FEcf.IdOper(cod, nom, niv, Currency(), false);
}
// The box becomes current and its own open sale comes back.
int TVendaEcf::TrocaCaixa(int caixa) { return FEcf.TrocaCaixa(caixa); }
int TVendaEcf::GetTrn4Cx(int caixa) { return FEcf.GetTrn4Cx(caixa); }
