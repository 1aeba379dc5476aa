#include "fiscal/uTransfContingencia.h"

#include "fiscal/uFlagTransf.h"
#include "store/SQLiteConexao.h"
#include "store/TTransacao.h"

namespace {

std::string ChaveDe(const std::string& xml) {
    const auto i = xml.find("Id=\"NFe");
    return i == std::string::npos ? std::string() : xml.substr(i + 7, 44);
}

// The document's new XML and letter, and for a cancellation its event, in one transaction.
// The header and the XML row change: when the back office already had them, they go again.
void Grava(TSQLiteConexao& db, int pdv, const std::string& dha, int trn, const TDocNfce& d,
           const TEnvioNfce::TCancelamento* canc) {
    using FlagTransf::AposMudancaSql;
    TTransacao t(db);
    db.Executa("update cdcup00x set CupXML=?,CupChv=?,CupTrf=" + AposMudancaSql("CupTrf") +
                   ",CupTrfInt=" + AposMudancaSql("CupTrfInt") + " where CupPdv=? and CupDHA=? and CupTrn=?",
               {d.xml, d.chave, pdv, dha, trn});
    const std::string trf = ",PagTrf=" + AposMudancaSql("PagTrf");
    if (canc) {
        db.Executa("update cdcup00c set  PagSta=?,PagDoc=?" + trf + " where PagDHA=?   and PagTrn=?",
                   {d.sit, canc->nProt, dha, trn});
        if (!canc->procEvento.empty()) {
            db.Executa("delete from cdcup00xc where CupPdv=?   and CupDHA=?   and CupTrn=?", {pdv, dha, trn});
            db.Executa(
                "insert into cdcup00xc (CupPdv,CupDHA,CupTrn,CupCup,CupXML,CupChv,CupSes) "
                "values (?,?,?,0,?,?,0)",
                {pdv, dha, trn, canc->procEvento, d.chave});
        }
    } else {
        db.Executa("update cdcup00c set  PagSta=?" + trf + " where PagDHA=?   and PagTrn=?",
                   {d.sit, dha, trn});
    }
    t.Confirma();
}

}  // namespace

int ContaPendentesNfce(const std::string& bancoPdv) {
    try {
        TSQLiteConexao db(bancoPdv);
        auto rs =
            db.Consulta("select count(*) as conta from cdcup00c where PagSta=?    or PagSta=?    or PagSta=?",
                        {"F", "H", "I"});
        return rs->IsEmpty() ? 0 : int(rs->FieldByName("conta").AsInteger());
    } catch (const std::exception&) {
        return 0;
    }
}

TResultadoTransf TransfereContingencia(const std::string& bancoPdv, int pdv, TMeiosEnvio meios, TDateTime dhc,
                                       const TPularNfce& pular) {
    TResultadoTransf r;
    r.dhc = dhc;
    try {
        TSQLiteConexao db(bancoPdv);
        auto rs = db.Consulta(
            "select PagDHA,PagTrn,PagCup,PagSta,PagTip from cdcup00c where PagSta=?    or PagSta=?    or "
            "PagSta=? "
            "order by PagDHA,PagTrn",
            {"F", "H", "I"});
        struct Pendente {
            std::string dha;
            int trn;
            int cup;
            std::string sit;
        };
        std::vector<Pendente> fila;
        for (rs->First(); !rs->Eof() && int(fila.size()) < kMaxPorTransferencia; rs->Next()) {
            Pendente p{rs->FieldByName("PagDHA").AsString(), int(rs->FieldByName("PagTrn").AsInteger()),
                       int(rs->FieldByName("PagCup").AsInteger()), rs->FieldByName("PagSta").AsString()};
            if (!pular.count({p.dha, p.trn})) fila.push_back(std::move(p));
        }
        TEnvioNfce envio(std::move(meios));
        for (const auto& p : fila) {
            auto x = db.Consulta("select CupXML from cdcup00x where CupPdv=?   and CupDHA=?   and CupTrn=?",
                                 {pdv, p.dha, p.trn});
            ++r.tratados;
            if (x->IsEmpty()) {
                // Nothing stored to send (-2): the next one may still go.
                r.ultimaResposta = -2;
                continue;
            }
            TDocNfce d;
            d.sit = p.sit;
            d.cup = p.cup;
            d.xml = x->FieldByName("CupXML").AsString();
            d.chave = ChaveDe(d.xml);
            int resp = 0;
            if (d.sit == "F" || d.sit == "H") {
                resp = envio.EnviaNota(d, r.dhc);
                if (resp == TEnvioNfce::kAutorizado || d.sit == "F" || d.sit == "H")
                    Grava(db, pdv, p.dha, p.trn, d, nullptr);
            }
            if (resp == TEnvioNfce::kAutorizado && d.sit == "I") {
                TEnvioNfce::TCancelamento c;
                resp = envio.EnviaCancelamento(d, r.dhc, c);
                if (resp == TEnvioNfce::kAutorizado) Grava(db, pdv, p.dha, p.trn, d, &c);
            }
            r.ultimaResposta = resp;
            if (resp == TEnvioNfce::kRecusado) r.recusados.emplace_back(p.dha, p.trn);
            if (d.sit == "O" || d.sit == "C" || d.sit == "J") ++r.concluidos;
            if (resp == TEnvioNfce::kContingencia || resp == TEnvioNfce::kSemAssinatura || resp == -7) {
                r.parou = true;
                break;
            }
        }
    } catch (const std::exception& e) {
        r.erro = e.what();
        r.parou = true;
    }
    return r;
}
