#include "frontend/main/core/uVendaEcf.h"

#include "fiscal/uEcf.h"

// The sale flow of the fiscal core is not in TEcf yet: these answer the failure
// the screen handles (no sale opened, no line registered, nothing cancelled or
// reprinted), never a success.
std::string TVendaEcf::Estado() { return "Livre"; }
int TVendaEcf::ImpCab(int, const std::string&) { return 1; }
int TVendaEcf::vender() { return 0; }
int TVendaEcf::SalvarItemNoCupom() { return 0; }
int TVendaEcf::CncIte(int) { return -1; }
int TVendaEcf::ReImprime(int, int, const std::string&) { return -1; }
void TVendaEcf::TrocaVendedor(const std::string&, const std::string&) {}
void TVendaEcf::AbreGav() { FEcf.nfAbreGaveta(); }
void TVendaEcf::LimparCupomVenda() { FEcf.Tela().CupVndLimpa(); }
void TVendaEcf::SetConsCli(int) {}
void TVendaEcf::SetConsCpf(const std::string&) {}
void TVendaEcf::SetConsNom(const std::string&) {}
void TVendaEcf::SetConsEnd(const std::string&) {}
void TVendaEcf::SetConsDoc(const std::string&) {}
void TVendaEcf::SetPag(Currency v) { FEcf.SetTotPag(v); }
int TVendaEcf::SwitchDual(int) { return 0; }
int TVendaEcf::ConsultDual() { return 0; }
void TVendaEcf::ToFisc() {}
void TVendaEcf::ToNFisc() {}
void TVendaEcf::ToAntes() {}
std::string TVendaEcf::QualReg() { return "E"; }
int TVendaEcf::ContarTransacoes(const std::string&) { return 0; }
int TVendaEcf::ContingenciaSemEnviar() { return 0; }
void TVendaEcf::TransfContingencia() {}

int TVendaEcf::IdOper(const std::string& cod, const std::string& nom, int niv) {
    // Not opening: only the operator of the session already open, and its opening stamp.
    return FEcf.IdOper(cod, nom, niv, Currency(), false);
}
int TVendaEcf::TrocaCaixa(int caixa) {
    FEcf.SetCaixa(caixa);
    return 0;
}
int TVendaEcf::GetTrn4Cx(int) { return 0; }
