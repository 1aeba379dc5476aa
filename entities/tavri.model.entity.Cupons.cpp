#include "entities/tavri.model.entity.Cupons.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "common/DateTime.h"
#include "common/FormatFloat.h"
#include "entities/tavri.model.entity.factory.h"

// ---------------------------------------------------------------------------
// Helpers

namespace {
double leDecimal(const std::string& s) {
    double d = 0;
    // from_chars ignores the process locale (Qt sets a decimal-comma one).
    std::from_chars(s.data(), s.data() + s.size(), d);
    return d;
}

std::string agoraAnsi() { return FormatDateTime("yyyymmddhhnnss", Now()); }
}  // namespace

double ValorMascara(const char* mascara, double v) {
    return leDecimal(FormatFloat(mascara, v, FormatoPonto()));
}
double ValorMascara(const char* mascara, Currency v) {
    return leDecimal(FormatFloat(mascara, v, FormatoPonto()));
}

// ---------------------------------------------------------------------------
// Opening a transaction

int TModelEntityCupons::ProximaTransacao() {
    try {
        return ::ProximaTransacao(*FDataSet->Conexao());  // store/TTransacao.h: the one source
    } catch (const std::exception&) {
        return 0;
    }
}

int TModelEntityCupons::AbrirCupom() {
    // Number, drawer pointer and header go in together: a failure or a crash
    // part way leaves the counter, the pointer and the headers as they were.
    // Once committed, a number is never given back (nothing lowers SisTrn).
    TTransacaoCupons t(*FDataSet);
    int trn = ProximaTransacao();
    if (trn <= 0) return trn;
    // The header's key replaces on conflict: a counter behind the stored
    // headers (a session resumed from a stale number) would silently overwrite
    // a recorded sale. Numbers in use are skipped instead.
    for (;;) {
        FDataSet->Sentenca("select count(*) as n from cdcup00c where PagDHA=? and PagTrn=?")
            .Parametros({FDHA, trn})
            .Open();
        if (FDataSet->EndDataSet()->FieldByName("n").AsInteger() == 0) break;
        trn = ProximaTransacao();
        if (trn <= 0) return trn;
    }
    passo(NumeroTomado);

    if (FTipoCupom == "V") {
        if (!FDataSet->Sentenca("delete from cdcup000 where CupCai=?").Parametros({FCaixa}).EndExecute())
            return -1;
        passo(PonteiroApagado);
        if (!FDataSet->Sentenca("insert into cdcup000 ( CupTrn,CupCai) values ( ?,?)")
                 .Parametros({trn, FCaixa})
                 .EndExecute())
            return -2;
        passo(PonteiroGravado);
    }

    FDataSet
        ->Sentenca(
            "insert into cdcup00c ( "
            "PagTrn,PagCup,PagDav,PagCli,PagCpf,PagNom,PagEnd,PagDHA,PagDHT,PagPdv,PagOpe,PagTip,"
            "PagVen,PagDev) values ( ?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
        .Parametros({trn, FCUP, FDAV, FClienteCodigo, FClienteCNPF, FClienteNome, FClienteEnder, FDHA,
                     agoraAnsi(), FPDV, FOperador, FTipoCupom, FVendedor, FCancel});
    if (!FDataSet->EndExecute()) return -3;
    passo(CabecalhoGravado);

    t.Confirma();
    return trn;
}

// ---------------------------------------------------------------------------
// Fiscal XML

bool TModelEntityCupons::SalvarXML() {
    // One XML row per terminal, stamp and transaction. cdcup00x has no key, so
    // the old row is deleted first; the row and the header change together.
    TTransacaoCupons t(*FDataSet);
    FDataSet->Sentenca("delete from cdcup00x where CupPdv=? and CupDHA=? and CupTrn=?")
        .Parametros({FPDV, FDHA, FTRN});
    if (!FDataSet->EndExecute()) return false;
    FDataSet
        ->Sentenca(
            "insert into cdcup00x ( CupFil,CupPdv,CupDHA,CupTrn,CupCup,CupSer,CupXML,CupChv,CupSes,CupDHI) "
            "values ( "
            "?,?,?,?,?,?,?,?,?,?)")
        .Parametros({FFilial, FPDV, FDHA, FTRN, FCUP, FSER, FXML, FChave, FSES, FDHI});
    if (!FDataSet->EndExecute()) return false;
    FDataSet->Sentenca("update cdcup00c set PagCup=?,PagSta=? where PagPdv=?   and PagDHA=?   and PagTrn=?")
        .Parametros({FCUP, FSTA, FPDV, FDHA, FTRN});
    bool ok = FDataSet->EndExecute();
    if (ok) t.Confirma();
    return ok;
}

// ---------------------------------------------------------------------------
// Reading a transaction

iModelEntityCupons& TModelEntityCupons::Buscar() {
    TResultSetPtr rs;
    try {
        FDataSet
            ->Sentenca(
                "select "
                "c.PagFil,c.PagPDV,c.PagDHA,c.PagTrn,c.PagTip,c.PagDav,c.PagCup,c.PagDHT,c.PagTrnCnc,c."
                "PagOpe,"
                "c.PagVen,c.PagAut,c.PagCli,c.PagCpf,c.PagNom,c.PagEnd,c.PagDoc,c.PagSld,c.PagLim,c.PagTrf,c."
                "PagDev,"
                "c.PagMot,c.PagSta,c.PagAut,c.PagSes,c.PagSer,c.PagSub,c.PagDes,c.PagAcr,c.PagTot from "
                "cdcup00c c "
                "where PagDHA=?   and PagTrn=?")
            .Parametros({FDHA, FTRN})
            .Open();
        rs = FDataSet->EndDataSet();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Erro na Busca de cupom : ") + e.what());
    }
    if (rs->IsEmpty()) return *this;
    rs->First();
    auto txt = [&](const char* c) { return rs->FieldByName(c).AsString(); };
    auto num = [&](const char* c) { return int(rs->FieldByName(c).AsInteger()); };
    auto din = [&](const char* c) { return rs->FieldByName(c).AsCurrency(); };
    FFilial = num("PagFil");
    FPDV = num("PagPdv");
    FDHA = txt("PagDHA");
    FDHT = txt("PagDHT");
    FTRN = num("PagTrn");
    FTRNCNC = num("PagTrnCnc");
    FTipoCupom = txt("PagTip");
    FCUP = num("PagCup");
    FDAV = num("PagDav");
    FTRF = txt("PagTrf");
    FCancel = txt("PagDev");
    FSTA = txt("PagSta");
    FSES = num("PagSes");
    FSER = txt("PagSer");
    FOperador = txt("PagOpe");
    FVendedor = txt("PagVen");
    FSubTotal = din("PagSub");
    FDesconto = din("PagDes");
    FAcresc = din("PagAcr");
    FTotal = din("PagTot");
    FMotivo = num("PagMot");
    FClienteCodigo = num("PagCli");
    FClienteCNPF = txt("PagCpf");
    FClienteDoc = txt("PagDoc");
    FClienteNome = txt("PagNom");
    FClienteEnder = txt("PagEnd");
    FClienteLimite = din("PagLim");
    FClienteSaldo = din("PagSld");
    return *this;
}

int TModelEntityCupons::TransacaoDoCaixa() {
    if (FCaixa <= 0) return 0;
    FDataSet->Sentenca("select CupTrn from cdcup000 where CupCai=?").Parametros({FCaixa}).Open();
    auto rs = FDataSet->EndDataSet();
    if (rs->IsEmpty()) return 0;
    int n = 0;
    return TryStrToInt(rs->FieldByName("CupTrn").AsString(), n) ? n : 0;
}

// ---------------------------------------------------------------------------
// Listing and counting

void TModelEntityCupons::FazCondicaoTransacao(std::string& condicao, std::string& ordem,
                                              Valores& valores) const {
    std::vector<std::string> c;
    if (!FDHA.empty()) {
        c.push_back("c.PagDHA=?");
        valores.push_back(FDHA);
    }
    if (FOperacao.empty()) {
        if (FTRN != 0) {
            c.push_back("c.PagTrn=?");
            valores.push_back(FTRN);
        }
        if (!FTRF.empty()) {
            c.push_back("c.PagTrf=?");
            valores.push_back(FTRF);
        }
        if (!FEncerrado.empty()) {
            if (FEncerrado == "S")
                c.push_back("c.PagDev<>'-'");
            else if (FEncerrado == "N")
                c.push_back("c.PagDev='-'");
        } else if (!FCancel.empty()) {
            c.push_back("c.PagDev=?");
            valores.push_back(FCancel);
        }
    } else if (FOperacao == "CNC" || FOperacao == "RMP") {
        c.push_back("(c.PagDev='N' and (c.PagSta='' or  c.PagSta='O' or  c.PagSta='F'))");
        c.push_back("c.PagTot>0.00");
        // Sales only: a withdrawal, an addition or a receivable is no sale to
        // cancel or reprint.
        c.push_back("c.PagTip='V'");
        if (FOperacao == "CNC" && (FDspFiscal == "SAT" || FDspFiscal == "NFC")) {
            // Whole minutes since the document was issued (its XML's CupDHI, or the
            // opening time when there is no XML), on the workstation's local clock.
            const std::string dh = "coalesce(x.CupDHI,c.PagDHT)";
            c.push_back("((c.PagCup<>0 and (((StrFTime(\"%s\",?) - StrFTime(\"%s\",substr(" + dh +
                        ",01,4) || \"-\" || substr(" + dh + ",05,2) || \"-\" || substr(" + dh +
                        ",07,2) || \" \" ||substr(" + dh + ",09,2) || \":\" || substr(" + dh +
                        ",11,2) || \":\" || substr(" + dh + ",13,2)))/60)<30)) or (c.PagCup=0))");
            valores.push_back(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()));
        } else if (FOperacao == "CNC" && FDspFiscal == "ECF") {
            c.push_back("((c.PagCup in (select Max(PagCup) from cdcup00c where PagDHA=?)) or (c.PagCup=0))");
            valores.push_back(FDHA);
        } else if (FOperacao == "RMP" && FDspFiscal == "ECF") {
            c.push_back("(c.PagCup=0)");
        }
    }
    condicao.clear();
    for (size_t i = 0; i < c.size(); ++i) condicao += (i ? " and " : "") + c[i];
    ordem = "c.PagTrn desc";
}

TResultSetPtr TModelEntityCupons::Listar() {
    std::string condicao, ordem;
    Valores valores;
    FazCondicaoTransacao(condicao, ordem, valores);
    std::string sql =
        "select c.PagTrn,c.PagDHA,c.PagDHT,substr(PagDHT,09,2) || \":\" || substr(PagDHT,11,2) || \":\" || "
        "substr(PagDHT,13,2) as "
        "PagHor,c.PagCup,c.PagCli,c.PagCpf,c.PagNom,c.PagTrf,c.PagSub,c.PagDes,c.PagAcr,"
        "c.PagTot,c.PagDev,c.PagTip,c.PagSta,c.PagTrnCnc,c.PagAut from cdcup00c c left outer join cdcup00x x "
        "on "
        "(x.CupDHA=c.PagDHA and x.CupTrn=c.PagTrn)";
    if (!condicao.empty()) sql += " where " + condicao;
    sql += " order by " + (ordem.empty() ? std::string("c.PagTrn") : ordem);
    FDataSet->Sentenca(sql).Parametros(std::move(valores)).Open();
    return FDataSet->EndDataSet();
}

int TModelEntityCupons::ContarTransacao() {
    try {
        std::string condicao, ordem;
        Valores valores;
        FazCondicaoTransacao(condicao, ordem, valores);
        std::string sql =
            "select count(*) as numTransacao from cdcup00c c left outer join cdcup00x x on "
            "(x.CupDHA=c.PagDHA and x.CupTrn=c.PagTrn)";
        if (!condicao.empty()) sql += " where " + condicao;
        FDataSet->Sentenca(sql).Parametros(std::move(valores)).Open();
        auto rs = FDataSet->EndDataSet();
        if (rs->IsEmpty()) return 0;
        return int(rs->FieldByName("numTransacao").AsInteger());
    } catch (const std::exception&) {
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Export

std::string TModelEntityCupons::ToJSON() {
    nlohmann::ordered_json j;
    j["TipoCupom"] = FTipoCupom;
    j["FILIAL"] = FFilial;
    j["DHA"] = FDHA;
    j["DHT"] = FDHT;
    j["DHI"] = FDHI;
    j["TRN"] = FTRN;
    j["TRNCNC"] = FTRNCNC;
    j["PDV"] = FPDV;
    j["CUPOM"] = FCUP;
    j["DAV"] = FDAV;
    j["STA"] = FSTA;
    j["SESSAO"] = FSES;
    j["SERIE"] = FSER;
    j["Operador"] = FOperador;
    j["Vendedor"] = FVendedor;
    j["SubTotal"] = FSubTotal.ToDouble();
    j["Desconto"] = FDesconto.ToDouble();
    j["Acresc"] = FAcresc.ToDouble();
    j["Total"] = FTotal.ToDouble();
    j["Cancelado"] = FCancel;
    j["Motivo"] = FMotivo;
    j["Transfer"] = FTRF;
    j["ClienteCodigo"] = FClienteCodigo;
    j["ClienteCNPF"] = FClienteCNPF;
    j["ClienteDoc"] = FClienteDoc;
    j["ClienteNome"] = FClienteNome;
    j["ClienteEnder"] = FClienteEnder;
    j["ClienteLimite"] = FClienteLimite.ToDouble();
    j["ClienteSaldo"] = FClienteSaldo.ToDouble();
    // A stray byte that is not UTF-8 must not make the export throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::shared_ptr<iModelEntityCupons> TModelEntityFactory::Cupons(iModelDataSetPtr ds) {
    return std::make_shared<TModelEntityCupons>(std::move(ds));
}
