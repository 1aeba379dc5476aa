// The sale's records (see the header for the tables and the rules of a write).
#include "fiscal/uRepositorioVenda.h"

#include <set>
#include <stdexcept>

#include "common/LibFuncs.h"
#include "fiscal/uFlagTransf.h"
#include "store/TTransacao.h"
#include "store/Valor.h"

namespace {

const char* const kOnde = " where PagDHA=?   and PagTrn=?";

// "N" while never transmitted ("N" or "-"), "O" once transmitted.
std::string flagTransmissao(const std::string& atual) { return atual == "N" || atual == "-" ? "N" : "O"; }

// The new status of the fiscal document of a cancelled sale.
std::string novoStatus(const std::string& sta, bool sat) {
    if (sta == "F") return "H";              // issued in contingency: send it, then cancel it
    if (sta == "O") return sat ? "C" : "I";  // SAT cancels here; the NFC-e event goes with the transfer
    if (sta.empty()) return "C";
    return sta;
}

// The transfer flags of a movement the back office does not hold: never sent ("N") or
// refused and set aside ("R"). A refused record is not sent again on its own, so leaving it
// out would lose it from the balance for good.
constexpr const char* kForaDaRetaguarda = "in ('N','R')";

std::string trfCabecalho() { return ",PagTrf=" + FlagTransf::AposMudancaSql("PagTrf"); }

TResGravacaoVenda gravada() { return {TGravacaoVenda::Gravada, {}}; }

}  // namespace

// ---- the statements of one write --------------------------------------------------------------

std::optional<std::string> TEscritaVenda::SituacaoDaVenda(const std::string& dha, int trn) {
    auto cab = FDb.Consulta("select PagDev from cdcup00c where PagDHA=? and PagTrn=?", {dha, trn});
    if (cab->IsEmpty()) return std::nullopt;
    return cab->Field(0).AsString();
}

void TEscritaVenda::DefineCampo(const std::string& dha, int trn, const std::string& coluna, const Valor& v) {
    // The column goes into the statement's text: only the header's own fields the core sets.
    static const std::set<std::string> kCampos{"PagVen", "PagCli", "PagCPF", "PagNom",
                                               "PagEnd", "PagDoc", "PagDes"};
    if (!kCampos.count(coluna)) throw std::invalid_argument("campo do cabeçalho desconhecido: " + coluna);
    FDb.Executa(std::string("update cdcup00c set  ") + coluna + "=?" + kOnde, {v, dha, trn});
}

void TEscritaVenda::LancaVendaNaConta(const std::string& dha, int trn, int sinal) {
    FDb.Executa(
        "update cdcli000 set CliSal=round(coalesce(CliSal,0)+?*(select coalesce(sum(PagUsd),0) from cdpag000 "
        "where PagDHA=? and PagTrn=? and PagTip='V' and PagEsp='COR' and PagCli=cdcli000.CliCod and "
        "coalesce(PagDev,'N')<>'S'),2) where CliCod in (select PagCli from cdpag000 where PagDHA=? and "
        "PagTrn=? and PagTip='V' and PagEsp='COR' and coalesce(PagDev,'N')<>'S')",
        {sinal, dha, trn, dha, trn});
}

std::optional<bool> TEscritaVenda::VendaFechada(const std::string& dha, int trn) {
    auto cab = FDb.Consulta("select PagDev,PagTip from cdcup00c where PagDHA=? and PagTrn=?", {dha, trn});
    if (cab->IsEmpty() || cab->FieldByName("PagTip").AsString() != "V") return std::nullopt;
    return cab->FieldByName("PagDev").AsString() == "N";
}

bool TEscritaVenda::Fecha(const std::string& dha, int trn, Currency sub, Currency des, Currency tot,
                          const std::string& pendente) {
    // A sale paid on the customer's account leaves the local balance when it closes, once.
    if (VendaFechada(dha, trn) == false) LancaVendaNaConta(dha, trn, -1);
    FDb.Executa(
        "update cdcup00c set  PagSub=?,PagDes=?,PagTot=?,PagTrf='N',PagDev='N',PagPnd=? where "
        "PagDHA=?   "
        "and PagTrn=?",
        {sub, des, tot, pendente, dha, trn});
    return FDb.Alteradas() > 0;
}

void TEscritaVenda::Conclui(const std::string& dha, int trn, int caixa) {
    FDb.Executa("update cdcup00c set PagTrf='N' where PagDHA=?   and PagTrn=?", {dha, trn});
    FDb.Executa("delete from cdcup000 where CupCai=?", {caixa});
}

void TEscritaVenda::MarcaPendente(const std::string& dha, int trn, const std::string& motivo) {
    FDb.Executa("update cdcup00c set PagPnd=? where PagDHA=? and PagTrn=? and PagDev='N'",
                {motivo, dha, trn});
}

void TEscritaVenda::Cancela(const std::string& dha, int trn, int motivo, bool sat) {
    // A closed sale on the customer's account gives its amount back to the local balance.
    if (VendaFechada(dha, trn) == true) LancaVendaNaConta(dha, trn, +1);
    auto cab = FDb.Consulta(
        "select rowid,PagTrf,PagDev,PagSta,PagCup from cdcup00c where PagDHA=? and PagTrn=?", {dha, trn});
    if (!cab->IsEmpty()) {
        const std::string sta = novoStatus(cab->FieldByName("PagSta").AsString(), sat);
        FDb.Executa("update cdcup00c set  PagDev=?,PagTrf=?,PagMot=?,PagSta=? where PagDHA=? and PagTrn=?",
                    {"S", flagTransmissao(cab->FieldByName("PagTrf").AsString()), motivo, sta, dha, trn});
    }
    auto pags = FDb.Consulta("select rowid,PagTrf,PagDev,PagDHT from cdpag000 where PagDHA=? and PagTrn=?",
                             {dha, trn});
    for (pags->First(); !pags->Eof(); pags->Next())
        FDb.Executa("update cdpag000 set  PagDev=?,PagTrf=? where PagDHA=? and PagTrn=? and PagDHT=?",
                    {"S", flagTransmissao(pags->FieldByName("PagTrf").AsString()), dha, trn,
                     pags->FieldByName("PagDHT").AsString()});
    auto itens = FDb.Consulta(
        "select rowid,CupDHA,CupTrn,CupSeq,CupTrf,CupDev from cdcup00d where CupDHA=? and CupTrn=?",
        {dha, trn});
    for (itens->First(); !itens->Eof(); itens->Next()) {
        std::string flag = flagTransmissao(itens->FieldByName("CupTrf").AsString());
        // An item returned before and already transmitted as such has nothing new to send.
        if (flag == "O" && itens->FieldByName("CupDev").AsString() == "S") flag = "S";
        FDb.Executa(
            "update cdcup00d set  CupDev=?,CupTrf=?,CupMot=? where CupDHA=? and CupTrn=? and CupSeq=?",
            {"S", flag, motivo, dha, trn, itens->FieldByName("CupSeq").AsInteger()});
    }
}

std::vector<TVendaAberta> TEscritaVenda::CancelaAbertas(std::string& dha, bool sat, int pdv) {
    std::vector<TVendaAberta> canceladas;
    auto sis = FDb.Consulta("select SisDHA from cdsis000");
    if (!sis->IsEmpty()) dha = sis->Field(0).AsString();
    auto abertas = FDb.Consulta("select CupCai,CupTrn from cdcup000");
    for (abertas->First(); !abertas->Eof(); abertas->Next()) {
        const int trn = int(abertas->FieldByName("CupTrn").AsInteger());
        if (trn == 0) continue;
        auto v = FDb.Consulta(
            "select (select coalesce(sum(CupTot),0) from cdcup00d where CupDHA=? and "
            "CupTrn=? and "
            "CupDev='N'),(select coalesce(sum(PagVal),0) from cdpag000 where PagDHA=? and "
            "PagTrn=? "
            "and PagEsp not in ('TRC','DSC'))",
            {dha, trn, dha, trn});
        canceladas.push_back({trn, v->Field(0).AsCurrency().Round2(), v->Field(1).AsCurrency().Round2()});
        Cancela(dha, trn, 0, sat);
        DesligaComandas(pdv, dha, trn);
        FDb.Executa("update cdcup00c set PagTrf=? where PagDHA=? and PagTrn=?", {"N", dha, trn});
    }
    FDb.Executa("delete from cdcup000");
    return canceladas;
}

int TEscritaVenda::CartoesPagos(const std::string& dha, int trn) {
    auto crt = FDb.Consulta(
        "select count(*) from cdpag000 where PagDHA=? and PagTrn=? and PagEsp in "
        "('CRT','DEB','CRE')",
        {dha, trn});
    return int(crt->Field(0).AsInteger());
}

int TEscritaVenda::ProximaSeqPag(const std::string& dha, int trn) {
    // The card rows count too: a card undone (its tender row gone, its cdtef000 row kept
    // as cancelled) keeps its sequence, so the next card of the sale never shares it.
    auto rs = FDb.Consulta(
        "select max(coalesce((select Max(PagSeq) from cdpag000 where PagDHA=?1 and PagTrn=?2),0),"
        "coalesce((select Max(TefSeq) from cdtef000 where TefDHA=?1 and TefTrn=?2),0)) as PagSeq",
        {dha, trn});
    if (rs->IsEmpty()) return 1;
    return int(rs->FieldByName("PagSeq").AsInteger()) + 1;
}

void TEscritaVenda::InserePagamento(const TPagamentoNovo& p) {
    std::string cols =
        "PagTrn,PagSeq,PagCup,PagDHA,PagTip,PagDHT,PagEsp,PagVal,PagUsd,PagPdv,PagOpe,PagCli,PagTot,"
        "PagCpf,PagNom,PagEnd";
    Valores v{p.trn, p.seq > 0 ? p.seq : ProximaSeqPag(p.dha, p.trn),
              p.cup, p.dha,
              p.tip, p.dht,
              p.esp, p.val,
              p.usd, p.pdv,
              p.ope, p.cli,
              p.tot, p.cpf,
              p.nom, p.ender};
    // Cards keep the brand and instalments + authentication; cheques the bank, the
    // cheque number and its date.
    const bool cartao = p.esp == "CRT" || p.esp == "DEB" || p.esp == "CRE";
    if (cartao || p.esp == "CHQ") {
        cols += ",PagBco,PagDoc";
        v.push_back(p.bco);
        v.push_back(p.doc);
    }
    if (p.esp == "CHQ") {
        cols += ",PagDtv";
        v.push_back(p.dtv);
    }
    std::string marcas;
    for (size_t i = 0; i < v.size(); ++i) marcas += i ? ",?" : "?";
    FDb.Executa("insert into cdpag000 ( " + cols + ") values ( " + marcas + ")", v);
}

void TEscritaVenda::InsereDesconto(const TPagamentoNovo& p) {
    FDb.Executa(
        "insert into cdpag000 ( PagTrn,PagCup,PagDHA,PagDHT,PagEsp,PagVal,PagPdv,PagOpe,PagTot) "
        "values "
        "( ?,?,?,?,?,?,?,?,?)",
        {p.trn, p.cup, p.dha, p.dht, p.esp, p.val, p.pdv, p.ope, p.tot});
}

void TEscritaVenda::GravaTroco(const TPagamentoNovo& p) {
    // A sale has one change row: written again (a sale resumed after a restart and paid
    // anew), it replaces the one already there. A zero change only takes a stale row away.
    FDb.Executa("delete from cdpag000 where PagDHA=? and PagTrn=? and PagEsp='TRC'", {p.dha, p.trn});
    if (p.val.IsZero()) return;
    FDb.Executa(
        "insert into cdpag000 ( "
        "PagTrn,PagSeq,PagCup,PagDHA,PagDHT,PagEsp,PagVal,PagPdv,PagOpe,PagTot,PagTip) "
        "values ( ?,?,?,?,?,?,?,?,?,?,?)",
        {p.trn, ProximaSeqPag(p.dha, p.trn), p.cup, p.dha, p.dht, std::string("TRC"), p.val, p.pdv, p.ope,
         p.tot, p.tip});
}

void TEscritaVenda::RemoveUltimoPagamento(const std::string& dha, int trn) {
    FDb.Executa(
        "delete from cdpag000 where PagDHA=? and PagTrn=? and PagSeq=(select max(PagSeq) from cdpag000 "
        "where "
        "PagDHA=? and PagTrn=?)",
        {dha, trn, dha, trn});
}

void TEscritaVenda::RemovePagamentos(const std::string& dha, int trn) {
    FDb.Executa("delete from cdpag000  where PagDHA=? and PagTrn=?", {dha, trn});
}

void TEscritaVenda::MarcaPagamentos(const std::string& dha, int trn, int cup) {
    FDb.Executa("update cdpag000 set PagCup=? where PagDHA=?   and PagTrn=?", {cup, dha, trn});
}

void TEscritaVenda::MarcaPagamento(const TPagamentoGravado& p, const std::string& trf, int cup, int dav) {
    FDb.Executa("update cdpag000 set PagTrf=?,PagCup=?,PagDav=? where PagDHA=?   and PagDHT=?",
                {trf, cup, dav, p.dha, p.dht});
}

void TEscritaVenda::ConcluiRecebimento(const std::string& dha, int trn, const TCabecalhoVenda& c,
                                       Currency sub, Currency saldoNovo) {
    FDb.Executa(
        "update cdcup00c set  "
        "PagSld=?,PagCli=?,PagCpf=?,PagNom=?,PagEnd=?,PagSub=?,PagDes=?,PagTot=?,PagTrf='N' "
        "where PagDHA=?   and PagTrn=?",
        {saldoNovo.Abs(), c.cli, c.cpf, c.nom, c.ender, sub, c.des, c.tot, dha, trn});
    if (FDb.Alteradas() == 0)
        throw std::runtime_error("recebimento " + std::to_string(trn) + " não encontrado");
    if (c.cli > 0) FDb.Executa("update cdcli000 set CliSal=? where CliCod=?", {saldoNovo, c.cli});
}

int TEscritaVenda::InsereCartao(const TCartaoNovo& x) {
    const int seq = ProximaSeqPag(x.dha, x.trn);
    FDb.Executa(
        "insert into cdtef000 "
        "(TefDHA,TefTrn,TefSeq,TefRede,TefNSU,TefFin,TefVnc,TefTot,TefOri,TefSaq,TefDes,"
        "TefAut,TefD_C,TefCodRedAut,TefNomAdm,TefLot,TefHorHst,TefPrcTip,TefPrc,TefCP1,TefCP2,TefSit) "
        "values "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        {x.dha, x.trn, seq,         x.rede,   x.nsu, x.fin,    x.vnc,    x.tot, x.ori, x.saq, x.des,
         x.aut, x.dc,  x.codRedAut, x.nomAdm, x.lot, x.horHst, x.prcTip, x.prc, x.cp1, x.cp2, "P"});
    return seq;
}

void TEscritaVenda::SituacaoCartao(const std::string& dha, int trn, const std::string& nsu,
                                   const std::string& sit) {
    FDb.Executa("update cdtef000 set TefSit=? where TefDHA=?   and TefTrn=? and TefNSU=?",
                {sit, dha, trn, nsu});
}

void TEscritaVenda::DevolveCaixasAbertos(const std::string& dha) {
    auto abertas = FDb.Consulta("select distinct CupCai,CupTrn from cdcup000");
    std::vector<int> trns;
    for (; !abertas->Eof(); abertas->Next()) trns.push_back(int(abertas->FieldByName("CupTrn").AsInteger()));
    for (int t : trns)
        FDb.Executa("update cdcup00c set PagTrf=?,PagDev=? where PagDHA=? and PagTrn=?", {"N", "S", dha, t});
    FDb.Executa("delete from cdcup000");
}

void TEscritaVenda::AssentaCartao(const TCartaoSemDesfecho& c, bool vendaFechada, bool confirmado) {
    if (!vendaFechada)
        FDb.Executa("delete from cdpag000 where PagDHA=? and PagTrn=? and PagSeq=? and PagEsp='TEF'",
                    {c.dha, c.trn, c.seq});
    FDb.Executa("update cdtef000 set TefSit=? where TefDHA=? and TefTrn=? and TefSeq=? and TefSit='P'",
                {std::string(confirmado ? "T" : "C"), c.dha, c.trn, c.seq});
}

void TEscritaVenda::CartaoEstornadoAMao(const TCartaoSemDesfecho& c) {
    FDb.Executa("update cdtef000 set TefSit='C' where TefDHA=? and TefTrn=? and TefSeq=? and TefSit<>'P'",
                {c.dha, c.trn, c.seq});
}

void TEscritaVenda::CancelaCartaoSeq(const std::string& dha, int trn, int seq) {
    FDb.Executa("update cdtef000 set TefSit='C' where TefDHA=? and TefTrn=? and TefSeq=?", {dha, trn, seq});
}

void TEscritaVenda::DesfazCartao(const std::string& dha, int trn, const std::string& nsu) {
    auto rs =
        FDb.Consulta("select TefSeq from cdtef000 where TefDHA=? and TefTrn=? and TefNSU=?", {dha, trn, nsu});
    for (rs->First(); !rs->Eof(); rs->Next())
        FDb.Executa("delete from cdpag000 where PagDHA=? and PagTrn=? and PagSeq=? and PagEsp='TEF'",
                    {dha, trn, int(rs->FieldByName("TefSeq").AsInteger())});
    FDb.Executa("update cdtef000 set TefSit='C' where TefDHA=?   and TefTrn=? and TefNSU=?", {dha, trn, nsu});
}

bool TEscritaVenda::ComandaLigada(int com, int pdv, const std::string& dha, int trn) {
    auto r = FDb.Consulta(
        "select count(*) as n from tmcom000 where ComCom=? and ComPdv=? and CupDHA=? and CupTrn=?",
        {com, pdv, dha, trn});
    return r->FieldByName("n").AsInteger() > 0;
}

void TEscritaVenda::DesligaComandas(int pdv, const std::string& dha, int trn) {
    FDb.Executa("delete from tmcom000 where ComPdv=? and CupDHA=? and CupTrn=?", {pdv, dha, trn});
}

void TEscritaVenda::LigaComanda(int num, int com, int pdv, const std::string& dha, int trn) {
    FDb.Executa("insert into tmcom000 ( ComNum,ComCom,ComPdv,CupDHA,CupTrn) values ( ?,?,?,?,?)",
                {num, com, pdv, dha, trn});
}

int TEscritaVenda::MovimentoComCabecalho(const TMovimentoCaixa& m) {
    const int trn = ProximaTransacao(FDb);
    FDb.Executa(
        "insert into cdcup00c ( PagTrn,PagCup,PagDav,PagDHA,PagDHT,PagPdv,PagOpe,PagTip,PagVen,PagTot) "
        "values ( ?,0,0,?,?,?,?,?,?,?)",
        {trn, m.dha, m.dht, m.pdv, m.ope, m.tip, m.ven, m.val});
    FDb.Executa(
        "insert into cdpag000 ( "
        "PagTrn,PagCup,PagDav,PagDHA,PagDHT,PagEsp,PagNom,PagVal,PagPdv,PagOpe,PagTot) "
        "values ( ?,0,0,?,?,?,?,?,?,?,?)",
        {trn, m.dha, m.dht, m.esp, m.nom, m.val, m.pdv, m.ven, m.val});
    return trn;
}

int TEscritaVenda::Movimento(const TMovimentoCaixa& m) {
    TMovimentoCaixa c = m;
    c.trn = ProximaTransacao(FDb);
    MovimentoDoTurno(c);
    return c.trn;
}

void TEscritaVenda::MovimentoDoTurno(const TMovimentoCaixa& m) {
    FDb.Executa(
        "insert into cdpag000 ( PagTrn,PagCup,PagDav,PagDHA,PagDHT,PagEsp,PagVal,PagPdv,PagOpe) "
        "values ( ?,0,0,?,?,?,?,?,?)",
        {m.trn, m.dha, m.dht, m.esp, m.val, m.pdv, m.ope});
}

std::string TEscritaVenda::CampoSistema(const std::string& campo) {
    // The field is one of this unit's own names (SisDHA, SisUsu), never from outside.
    auto rs = FDb.Consulta("select " + campo + " from cdsis000");
    if (rs->IsEmpty()) return {};
    return rs->Field(0).AsString();
}

void TEscritaVenda::AbreTurno(const TMovimentoCaixa& m, bool retoma, const std::string& cod,
                              const std::string& nom, bool porOperador, int filial, std::string& stamp) {
    int trn = 0;
    if (!retoma) {
        MovimentoDoTurno(m);
        if (porOperador)
            FDb.Executa("insert into cdatv000 ( AtvOpe,AtvNom,AtvDHA) values (?,?,?)", {cod, nom, stamp});
    } else {
        // Resuming: the shift's own stamp and the transaction saved when it was
        // suspended. An operator without a suspended shift takes an empty stamp.
        auto rs = FDb.Consulta("select AtvOpe,AtvDHA,AtvTrn from cdatv000 where AtvOpe=?", {m.ope});
        stamp.clear();
        if (!rs->IsEmpty()) {
            stamp = rs->FieldByName("AtvDHA").AsString();
            trn = int(rs->FieldByName("AtvTrn").AsInteger());
        }
    }
    // One day record per date. A resumed shift without a stamp has no date.
    const std::string data = stamp.substr(0, 8);
    if (!data.empty()) {
        auto rez = FDb.Consulta("select RezDat from cdrez000 where RezDat=?", {data});
        if (rez->IsEmpty())
            FDb.Executa("insert into cdrez000 ( RezFil,RezDat) values ( ?,?)", {filial, data});
    }
    FDb.Executa("update cdsis000 set SisDHA=?,SisUsu=?,SisTrn=?", {stamp, cod, trn});
}

void TEscritaVenda::FechaTurno(const TMovimentoCaixa& m, bool suspende) {
    const std::string usu = StrAllTrim(CampoSistema("SisUsu"));
    if (!suspende) {
        TMovimentoCaixa f = m;
        f.ope = usu;
        MovimentoDoTurno(f);
        FDb.Executa("delete from cdatv000 where AtvOpe=?", {usu});
    } else {
        // Suspending for a partial closing: the shift keeps its last transaction.
        FDb.Executa("update cdatv000 set  AtvTrn=(select SisTrn from cdsis000) where AtvOpe=?", {usu});
    }
    FDb.Executa("update cdsis000 set SisDHA=?,SisUsu=?,SisTrn=0", {"", ""});
}

void TEscritaVenda::GravaDocumentoCancelamento(int pdv, const std::string& dha, int trn,
                                               const TDocumentoGravado& d) {
    FDb.Executa("delete from cdcup00xc where CupPdv=?   and CupDHA=?   and CupTrn=?", {pdv, dha, trn});
    // The document number is left unset, as the stored rows always had it.
    FDb.Executa("insert into cdcup00xc (CupPdv,CupDHA,CupTrn,CupXML,CupChv,CupSes) values (?,?,?,?,?,?)",
                {pdv, dha, trn, d.xml, d.chv, d.ses});
}

// The header and the XML row change after the sale: when the back office already had them,
// they go again (fiscal/uFlagTransf.h).
void TEscritaVenda::AtualizaXml(int pdv, const std::string& dha, int trn, const TDocumentoGravado& d) {
    using FlagTransf::AposMudancaSql;
    FDb.Executa("update cdcup00x set CupXML=?,CupChv=?,CupTrf=" + AposMudancaSql("CupTrf") +
                    ",CupTrfInt=" + AposMudancaSql("CupTrfInt") + " where CupPdv=? and CupDHA=? and CupTrn=?",
                {d.xml, d.chv, pdv, dha, trn});
}

void TEscritaVenda::AtualizaDocumento(int pdv, const std::string& dha, int trn, const TDocumentoGravado& d,
                                      const std::string& sit) {
    AtualizaXml(pdv, dha, trn, d);
    FDb.Executa("update cdcup00c set  PagSta=?" + trfCabecalho() + " where PagDHA=?   and PagTrn=?",
                {sit, dha, trn});
}

void TEscritaVenda::AtualizaDocumento(int pdv, const std::string& dha, int trn, const TDocumentoGravado& d,
                                      const std::string& sit, const std::string& protocolo,
                                      const std::string& evento) {
    AtualizaXml(pdv, dha, trn, d);
    FDb.Executa("update cdcup00c set  PagSta=?,PagDoc=?" + trfCabecalho() + " where PagDHA=?   and PagTrn=?",
                {sit, protocolo, dha, trn});
    if (evento.empty()) return;
    FDb.Executa("delete from cdcup00xc where CupPdv=?   and CupDHA=?   and CupTrn=?", {pdv, dha, trn});
    FDb.Executa(
        "insert into cdcup00xc (CupPdv,CupDHA,CupTrn,CupCup,CupXML,CupChv,CupSes) "
        "values (?,?,?,0,?,?,0)",
        {pdv, dha, trn, evento, d.chv});
}

void TEscritaVenda::DefineStatus(const std::string& dha, int trn, const std::string& sit) {
    FDb.Executa("update cdcup00c set PagSta=? where PagDHA=?   and PagTrn=?", {sit, dha, trn});
}

// ---- the repository -------------------------------------------------------------------------

TRepositorioVenda::TRepositorioVenda(TSQLiteConexaoPtr db) : FDb(std::move(db)) {}

TResGravacaoVenda TRepositorioVenda::Grava(const std::function<void(TEscritaVenda&)>& passos) {
    try {
        if (!FDb) throw std::runtime_error("banco de dados não aberto");
        // The write lock is taken before the first read (store/TTransacao.h), so the
        // counters read inside cannot be changed by another connection before the commit.
        TTransacao t(*FDb);
        TEscritaVenda escrita(*FDb);
        passos(escrita);
        t.Confirma();
        return gravada();
    } catch (const std::exception& e) {
        const std::string erro = e.what();
        return {TGravacaoVenda::NaoGravada, erro.empty() ? std::string("erro sem descrição") : erro};
    }
}

TResGravacaoVenda TRepositorioVenda::GravaPagamento(const TPagamentoNovo& p) {
    return Grava([&](TEscritaVenda& w) {
        // A payment belongs to a sale still open: one closed (or cancelled) is never paid
        // again, whatever the screen that asks believes.
        if (w.SituacaoDaVenda(p.dha, p.trn).value_or("") != "-")
            throw std::runtime_error("venda " + std::to_string(p.trn) + " não está aberta");
        if (p.esp == "DSC")
            w.InsereDesconto(p);
        else if (p.esp == "TRC")
            w.GravaTroco(p);
        else
            w.InserePagamento(p);
    });
}

TResGravacaoVenda TRepositorioVenda::RemoveUltimoPagamento(const std::string& dha, int trn) {
    return Grava([&](TEscritaVenda& w) { w.RemoveUltimoPagamento(dha, trn); });
}

TResGravacaoVenda TRepositorioVenda::Conclui(const std::string& dha, int trn, int caixa) {
    return Grava([&](TEscritaVenda& w) { w.Conclui(dha, trn, caixa); });
}

TResGravacaoVenda TRepositorioVenda::Cancela(const std::string& dha, int trn, int motivo, bool sat) {
    return Grava([&](TEscritaVenda& w) { w.Cancela(dha, trn, motivo, sat); });
}

TResGravacaoVenda TRepositorioVenda::SituacaoCartao(const std::string& dha, int trn, const std::string& nsu,
                                                    const std::string& sit) {
    return Grava([&](TEscritaVenda& w) { w.SituacaoCartao(dha, trn, nsu, sit); });
}

std::optional<TCabecalhoVenda> TRepositorioVenda::Cabecalho(const std::string& dha, int trn) {
    auto cab = FDb->Consulta(
        "select PagDes,PagDev,PagCup,PagDav,PagTip,PagCli,PagCpf,PagNom,PagEnd,PagTot from cdcup00c where "
        "PagDHA=? and "
        "PagTrn=?",
        {dha, trn});
    if (cab->IsEmpty()) return std::nullopt;
    TCabecalhoVenda c;
    c.des = cab->FieldByName("PagDes").AsCurrency().Round2();
    c.tot = cab->FieldByName("PagTot").AsCurrency().Round2();
    c.dev = cab->FieldByName("PagDev").AsString();
    c.cup = int(cab->FieldByName("PagCup").AsInteger());
    c.dav = int(cab->FieldByName("PagDav").AsInteger());
    c.tip = cab->FieldByName("PagTip").AsString();
    c.cli = int(cab->FieldByName("PagCli").AsInteger());
    c.cpf = cab->FieldByName("PagCpf").AsString();
    c.nom = cab->FieldByName("PagNom").AsString();
    c.ender = cab->FieldByName("PagEnd").AsString();
    return c;
}

std::optional<std::string> TRepositorioVenda::SituacaoDaVenda(const std::string& dha, int trn) {
    TEscritaVenda leitura(*FDb);
    return leitura.SituacaoDaVenda(dha, trn);
}

std::vector<TLinhaGravada> TRepositorioVenda::Linhas(const std::string& dha, int trn) {
    std::vector<TLinhaGravada> r;
    auto rs = FDb->Consulta(
        "select CupSeq,CupCod,CupDsc,CupQtd,CupUnd,CupVnd,CupTot,CupTip,CupSit,CupImpFed,CupImpEst,CupImpMun,"
        "CupDev "
        "from cdcup00d where CupDHA=? and CupTrn=? order by CupSeq",
        {dha, trn});
    for (rs->First(); !rs->Eof(); rs->Next()) {
        TLinhaGravada l;
        l.seq = int(rs->FieldByName("CupSeq").AsInteger());
        l.cod = rs->FieldByName("CupCod").AsString();
        l.dsc = rs->FieldByName("CupDsc").AsString();
        l.und = rs->FieldByName("CupUnd").AsString();
        l.tip = rs->FieldByName("CupTip").AsString();
        l.sit = rs->FieldByName("CupSit").AsString();
        l.qtd = rs->FieldByName("CupQtd").AsFloat();
        l.vnd = rs->FieldByName("CupVnd").AsCurrency().Round2();
        l.tot = rs->FieldByName("CupTot").AsCurrency().Round2();
        l.dev = rs->FieldByName("CupDev").AsString();
        l.cancelada = l.dev == "S";
        l.pctFed = rs->FieldByName("CupImpFed").AsFloat();
        l.pctEst = rs->FieldByName("CupImpEst").AsFloat();
        l.pctMun = rs->FieldByName("CupImpMun").AsFloat();
        l.parcela = ParcelaDaLinha(l.tot, l.qtd, l.tip, l.pctFed, l.pctEst, l.pctMun);
        r.push_back(std::move(l));
    }
    return r;
}

std::vector<TPagamentoGravado> TRepositorioVenda::Pagamentos(const std::string& dha, int trn) {
    std::vector<TPagamentoGravado> r;
    auto pags =
        FDb->Consulta("select * from cdpag000 where PagDHA=?   and PagTrn=? order by PagDHT", {dha, trn});
    for (pags->First(); !pags->Eof(); pags->Next()) {
        TPagamentoGravado p;
        p.dha = pags->FieldByName("PagDHA").AsString();
        p.dht = pags->FieldByName("PagDHT").AsString();
        p.esp = pags->FieldByName("PagEsp").AsString();
        p.trf = pags->FieldByName("PagTrf").AsString();
        p.val = pags->FieldByName("PagVal").AsCurrency().Round2();
        r.push_back(std::move(p));
    }
    return r;
}

Currency TRepositorioVenda::Pago(const std::string& dha, int trn) {
    auto pags = FDb->Consulta(
        "select coalesce(sum(PagVal),0) as v from cdpag000 where PagDHA=? and PagTrn=? and PagEsp not in "
        "('TRC','DSC')",
        {dha, trn});
    return pags->FieldByName("v").AsCurrency().Round2();
}

bool TRepositorioVenda::AbertaEmCaixa(int trn) {
    auto aberta = FDb->Consulta("select count(*) as n from cdcup000 where CupTrn=?", {trn});
    return aberta->FieldByName("n").AsInteger() > 0;
}

std::vector<TCartaoSemDesfecho> TRepositorioVenda::CartoesSemDesfecho() {
    std::vector<TCartaoSemDesfecho> v;
    auto rs = FDb->Consulta(
        "select t.TefDHA,t.TefTrn,t.TefSeq,t.TefNSU,t.TefRede,t.TefSit,t.TefTot,coalesce(c.PagDev,'') as "
        "dev,(select count(*) from cdpag000 p where p.PagDHA=t.TefDHA and p.PagTrn=t.TefTrn and "
        "p.PagSeq=t.TefSeq and p.PagEsp='TEF') as pag from cdtef000 t left join cdcup00c c on "
        "c.PagDHA=t.TefDHA and c.PagTrn=t.TefTrn where t.TefSit in ('P','E') or (t.TefSit='T' and "
        "c.PagDev='S') order by t.TefDHA,t.TefTrn,t.TefSeq");
    for (rs->First(); !rs->Eof(); rs->Next()) {
        TCartaoSemDesfecho c;
        c.dha = rs->FieldByName("TefDHA").AsString();
        c.trn = int(rs->FieldByName("TefTrn").AsInteger());
        c.seq = int(rs->FieldByName("TefSeq").AsInteger());
        c.nsu = rs->FieldByName("TefNSU").AsString();
        c.rede = rs->FieldByName("TefRede").AsString();
        c.sit = rs->FieldByName("TefSit").AsString();
        c.valor = rs->FieldByName("TefTot").AsCurrency().Round2();
        c.venda = rs->FieldByName("dev").AsString();
        c.pago = rs->FieldByName("pag").AsInteger() > 0;
        v.push_back(std::move(c));
    }
    return v;
}

std::vector<TCartaoGravado> TRepositorioVenda::CartoesAprovados(const std::string& dha, int trn) {
    std::vector<TCartaoGravado> r;
    auto rs = FDb->Consulta(
        "select TefRede,TefNSU,TefFin,TefTot,TefHorHst from cdtef000 where TefDHA=?   and TefTrn=? and "
        "TefSit in ('T','E') order by TefSeq",
        {dha, trn});
    for (rs->First(); !rs->Eof(); rs->Next()) {
        TCartaoGravado c;
        c.rede = rs->FieldByName("TefRede").AsString();
        c.nsu = rs->FieldByName("TefNSU").AsString();
        c.fin = rs->FieldByName("TefFin").AsString();
        c.tot = rs->FieldByName("TefTot").AsCurrency().Round2();
        c.horHst = rs->FieldByName("TefHorHst").AsString();
        r.push_back(std::move(c));
    }
    return r;
}

bool TRepositorioVenda::ComandaLigada(int com, int pdv, const std::string& dha, int trn) {
    TEscritaVenda leitura(*FDb);
    return leitura.ComandaLigada(com, pdv, dha, trn);
}

std::string TRepositorioVenda::Sessao() {
    TEscritaVenda leitura(*FDb);
    return leitura.CampoSistema("SisDHA");
}

int TRepositorioVenda::UltimaTransacao() {
    auto rs = FDb->Consulta("select SisTrn from cdsis000");
    return rs->IsEmpty() ? 0 : int(rs->Field(0).AsInteger());
}

std::optional<Currency> TRepositorioVenda::SaldoCliente(int cli) {
    auto rs = FDb->Consulta("select CliSal from cdcli000 where CliCod=?", {cli});
    if (rs->IsEmpty()) return std::nullopt;
    return rs->FieldByName("CliSal").AsCurrency().Round2();
}

Currency TRepositorioVenda::Recebido(int cli) {
    // Payments on the account: the amount each concluded receivable credited (its
    // subtotal T; the change and the discount are not the customer's credit).
    auto cre = FDb->Consulta(
        std::string("select coalesce(sum(PagSub),0) as v from cdcup00c where PagCli=? and PagTip='R' and "
                    "PagTrf ") +
            kForaDaRetaguarda + " and coalesce(PagDev,'N')<>'S'",
        {cli});
    return cre->FieldByName("v").AsCurrency();
}

Currency TRepositorioVenda::VendidoNaConta(int cli) {
    // Account sales: the part of each "COR" tender used to pay its sale.
    auto deb = FDb->Consulta(
        std::string("select coalesce(sum(PagUsd),0) as v from cdpag000 where PagCli=? and PagTip='V' and "
                    "PagEsp='COR' and PagTrf ") +
            kForaDaRetaguarda + " and coalesce(PagDev,'N')<>'S'",
        {cli});
    return deb->FieldByName("v").AsCurrency();
}

int TRepositorioVenda::Recusados(int cli) {
    auto rs = FDb->Consulta(
        "select (select count(*) from cdcup00c where PagCli=? and PagTip='R' and PagTrf='R' and "
        "coalesce(PagDev,'N')<>'S') + (select count(*) from cdpag000 where PagCli=? and PagTip='V' and "
        "PagEsp='COR' and PagTrf='R' and coalesce(PagDev,'N')<>'S') as n",
        {cli, cli});
    return int(rs->FieldByName("n").AsInteger());
}

std::optional<TDocumentoGravado> TRepositorioVenda::DocumentoDaVenda(int pdv, const std::string& dha,
                                                                     int trn) {
    auto rs = FDb->Consulta(
        "select CupXML,CupChv,CupCup,CupSer,CupSes from cdcup00x where CupPdv=?   and CupDHA=?   and "
        "CupTrn=?",
        {pdv, dha, trn});
    if (rs->IsEmpty()) return std::nullopt;
    TDocumentoGravado d;
    d.xml = rs->FieldByName("CupXML").AsString();
    d.chv = rs->FieldByName("CupChv").AsString();
    d.cup = int(rs->FieldByName("CupCup").AsInteger());
    d.ser = rs->FieldByName("CupSer").AsString();
    d.ses = int(rs->FieldByName("CupSes").AsInteger());
    return d;
}

std::optional<TDocumentoGravado> TRepositorioVenda::DocumentoCancelamento(int pdv, const std::string& dha,
                                                                          int trn) {
    auto rs = FDb->Consulta(
        "select CupXML,CupChv,CupSes from cdcup00xc where CupPdv=?   and CupDHA=?   and CupTrn=?",
        {pdv, dha, trn});
    if (rs->IsEmpty()) return std::nullopt;
    TDocumentoGravado d;
    d.xml = rs->FieldByName("CupXML").AsString();
    d.chv = rs->FieldByName("CupChv").AsString();
    d.ses = int(rs->FieldByName("CupSes").AsInteger());
    return d;
}

std::vector<TDocumentoPendente> TRepositorioVenda::DocumentosPendentes() {
    std::vector<TDocumentoPendente> v;
    auto rs = FDb->Consulta(
        "select PagDHA,PagTrn,PagDHT,PagTot,PagSta,PagPnd from cdcup00c where PagPnd<>'' and PagDev='N' "
        "order by PagDHA,PagTrn");
    for (rs->First(); !rs->Eof(); rs->Next()) {
        TDocumentoPendente d;
        d.dha = rs->FieldByName("PagDHA").AsString();
        d.trn = int(rs->FieldByName("PagTrn").AsInteger());
        d.dht = rs->FieldByName("PagDHT").AsString();
        d.tot = rs->FieldByName("PagTot").AsCurrency().Round2();
        d.sta = rs->FieldByName("PagSta").AsString();
        d.pnd = rs->FieldByName("PagPnd").AsString();
        v.push_back(std::move(d));
    }
    return v;
}

int TRepositorioVenda::ContaDocumentosPendentes() {
    auto rs = FDb->Consulta("select count(*) from cdcup00c where PagPnd<>'' and PagDev='N'");
    return int(rs->Field(0).AsInteger());
}

std::optional<TPendenciaVenda> TRepositorioVenda::Pendencia(const std::string& dha, int trn) {
    auto rs = FDb->Consulta(
        "select PagDev,PagPnd,PagCpf,(select count(*) from cdpag000 p where p.PagDHA=c.PagDHA and "
        "p.PagTrn=c.PagTrn and p.PagEsp in ('CRT','DEB','CRE')) as crt from cdcup00c c where PagDHA=? "
        "and "
        "PagTrn=?",
        {dha, trn});
    if (rs->IsEmpty()) return std::nullopt;
    TPendenciaVenda p;
    p.dev = rs->FieldByName("PagDev").AsString();
    p.pnd = rs->FieldByName("PagPnd").AsString();
    p.cpf = rs->FieldByName("PagCpf").AsString();
    p.cartoes = int(rs->FieldByName("crt").AsInteger());
    return p;
}

std::optional<TPendenciaVenda> TRepositorioVenda::Documento(const std::string& dha, int trn) {
    auto rs =
        FDb->Consulta("select PagSta,PagPnd,PagDev from cdcup00c where PagDHA=? and PagTrn=?", {dha, trn});
    if (rs->IsEmpty()) return std::nullopt;
    TPendenciaVenda p;
    p.dev = rs->FieldByName("PagDev").AsString();
    p.pnd = rs->FieldByName("PagPnd").AsString();
    p.sta = rs->FieldByName("PagSta").AsString();
    return p;
}

std::string TRepositorioVenda::Status(const std::string& dha, int trn) {
    auto rs = FDb->Consulta("select PagSta from cdcup00c where PagDHA=?   and PagTrn=?", {dha, trn});
    return rs->IsEmpty() ? std::string() : rs->Field(0).AsString();
}

std::vector<TNfcePendente> TRepositorioVenda::NfcePendentes(const std::string& a, const std::string& b,
                                                            const std::string& c) {
    std::vector<TNfcePendente> v;
    auto rs = FDb->Consulta(
        "select PagDHA,PagTrn,PagCup,PagSta,PagTip from cdcup00c where PagSta=?    or PagSta=?    or "
        "PagSta=? "
        "order by PagDHA,PagTrn",
        {a, b, c});
    for (rs->First(); !rs->Eof(); rs->Next())
        v.push_back({rs->FieldByName("PagDHA").AsString(), rs->FieldByName("PagSta").AsString(),
                     int(rs->FieldByName("PagTrn").AsInteger()), int(rs->FieldByName("PagCup").AsInteger())});
    return v;
}

int TRepositorioVenda::ContaNfcePendentes(const std::string& a, const std::string& b, const std::string& c) {
    auto rs = FDb->Consulta(
        "select count(*) as conta from cdcup00c where PagSta=?    or PagSta=?    or PagSta=?", {a, b, c});
    return rs->IsEmpty() ? 0 : int(rs->FieldByName("conta").AsInteger());
}
