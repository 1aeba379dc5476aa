// Voiding NFC-e numbers no note will use (uEcf_inutiliza.h): the gaps of the series found in
// the sale records, each range stored before it is sent and with the authority's answer after.
#include "fiscal/uEcf_inutiliza.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "common/Estados.h"
#include "common/FormatFloat.h"
#include "common/LibFuncs.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "fiscal/uEcf_nfce.h"
#include "platform/nfe/INfceDocumento.h"
#include "platform/nfe/ws/SefazWs.h"
#include "store/SQLiteConexao.h"
#include "store/TTransacao.h"

namespace nfce {

namespace {

// 256: "Uma NF-e da faixa já está inutilizada na Base de dados da SEFAZ" (the NF-e/NFC-e
// manual's table of return codes). After a request whose answer was lost it is that
// request's own answer.
constexpr int kHomologada = 102;
constexpr int kJaInutilizada = 256;
// 241 "Um número da faixa já foi utilizado": a number of the range is a note at the authority.
constexpr int kNumeroUsado = 241;
// 108/109: the service is paused; nothing was processed.
constexpr bool Paralisado(int cStat) { return cStat == 108 || cStat == 109; }
// The largest range one request may carry (the manual's limit on nNFFin - nNFIni + 1).
constexpr int kMaxFaixa = 2000;

std::string digitos(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

int anoDe(const std::string& dht, int padrao) {
    if (dht.size() < 4) return padrao;
    const int a = std::atoi(dht.substr(0, 4).c_str());
    return a >= 2000 ? a : padrao;
}

}  // namespace

// ---- the stored bookkeeping ------------------------------------------------------------------

void CriaTabelaInutilizacoes(TSQLiteConexao& db) {
    db.Executa(
        "CREATE TABLE IF NOT EXISTS [cdinu000] ([InuSer] INTEGER(3) NOT NULL, [InuAno] INTEGER(4) NOT NULL, "
        "[InuIni] INTEGER(9) NOT NULL, [InuFin] INTEGER(9) NOT NULL, [InuSta] CHAR(1) NOT NULL DEFAULT \"\", "
        "[InuCst] INTEGER(3) DEFAULT 0, [InuMot] CHAR(255) DEFAULT \"\", [InuPrt] CHAR(15) DEFAULT \"\", "
        "[InuDHI] CHAR(14) DEFAULT \"\", [InuXML] BLOB, PRIMARY KEY ([InuSer], [InuIni]) ON CONFLICT "
        "REPLACE);");
}

std::vector<TInutilizacao> InutilizacoesGravadas(TSQLiteConexao& db, int serie) {
    CriaTabelaInutilizacoes(db);
    std::vector<TInutilizacao> v;
    auto rs = db.Consulta(
        "select InuAno,InuIni,InuFin,InuSta,InuCst,InuMot,InuPrt from cdinu000 where InuSer=? order by "
        "InuIni",
        {serie});
    for (rs->First(); !rs->Eof(); rs->Next()) {
        TInutilizacao i;
        i.faixa.serie = serie;
        i.faixa.ano = int(rs->FieldByName("InuAno").AsInteger());
        i.faixa.ini = int(rs->FieldByName("InuIni").AsInteger());
        i.faixa.fin = int(rs->FieldByName("InuFin").AsInteger());
        i.sta = rs->FieldByName("InuSta").AsString();
        i.cStat = int(rs->FieldByName("InuCst").AsInteger());
        i.xMotivo = rs->FieldByName("InuMot").AsString();
        i.nProt = rs->FieldByName("InuPrt").AsString();
        v.push_back(std::move(i));
    }
    return v;
}

void GravaInutilizacao(TSQLiteConexao& db, const TInutilizacao& i, const std::string& xml,
                       const std::string& dhi) {
    CriaTabelaInutilizacoes(db);
    TTransacao t(db);
    // A range is stored once under its first number; the row is replaced as its state moves.
    db.Executa(
        "insert into cdinu000 (InuSer,InuAno,InuIni,InuFin,InuSta,InuCst,InuMot,InuPrt,InuDHI,InuXML) values "
        "(?,?,?,?,?,?,?,?,?,?)",
        {i.faixa.serie, i.faixa.ano, i.faixa.ini, i.faixa.fin, i.sta, i.cStat, i.xMotivo, i.nProt, dhi, xml});
    t.Confirma();
}

void ApagaInutilizacao(TSQLiteConexao& db, const TFaixaInutil& f) {
    CriaTabelaInutilizacoes(db);
    db.Executa("delete from cdinu000 where InuSer=? and InuIni=?", {f.serie, f.ini});
}

std::vector<TFaixaInutil> FaixasAInutilizar(TSQLiteConexao& db, int serie, int anoAtual) {
    std::vector<TFaixaInutil> faixas;
    const auto gravadas = InutilizacoesGravadas(db, serie);
    for (const auto& g : gravadas)
        if (g.sta == "P") {
            faixas.push_back(g.faixa);
            faixas.back().reenvio = true;
        }

    // The series runs from the first NFC-e this terminal stored to the last number drawn.
    auto rs = db.Consulta(
        "select min(CupCup) from cdcup00x where CupCup>0 and substr(CupChv,21,2)='65' and "
        "cast(substr(CupChv,23,3) as integer)=?",
        {serie});
    if (rs->IsEmpty() || rs->Field(0).IsNull()) return faixas;
    const int primeiro = int(rs->Field(0).AsInteger());
    rs = db.Consulta("select coalesce(max(SisNFC),0) from cdsis000");
    const int ultimo = rs->IsEmpty() ? 0 : int(rs->Field(0).AsInteger());
    if (ultimo < primeiro) return faixas;

    // 0 free, 1 held; the year of a number held only by cancelled sales.
    std::vector<char> usado(size_t(ultimo - primeiro + 1), 0);
    std::map<int, int> anos;
    auto marca = [&](int n) {
        if (n >= primeiro && n <= ultimo) usado[size_t(n - primeiro)] = 1;
    };
    // Any sale not cancelled holds its number (open, concluded, pending), whatever its device.
    rs = db.Consulta("select distinct PagCup from cdcup00c where PagCup between ? and ? and PagDev<>'S'",
                     {primeiro, ultimo});
    for (rs->First(); !rs->Eof(); rs->Next()) marca(int(rs->Field(0).AsInteger()));
    // A cancelled sale holds it when its document was ever signed (it may be at the authority).
    rs = db.Consulta(
        "select c.PagCup,c.PagDHT,(x.CupXML is not null and instr(x.CupXML,'<SignatureValue>')>0 and "
        "instr(x.CupXML,'<SignatureValue></SignatureValue>')=0) as assinada from cdcup00c c left outer join "
        "cdcup00x x on (x.CupDHA=c.PagDHA and x.CupTrn=c.PagTrn) where c.PagCup between ? and ? and "
        "c.PagDev='S'",
        {primeiro, ultimo});
    for (rs->First(); !rs->Eof(); rs->Next()) {
        const int n = int(rs->FieldByName("PagCup").AsInteger());
        if (rs->FieldByName("assinada").AsInteger() != 0)
            marca(n);
        else
            anos[n] = anoDe(rs->FieldByName("PagDHT").AsString(), anoAtual);
    }
    // What a stored range holds is settled already.
    for (const auto& g : gravadas)
        for (int n = std::max(g.faixa.ini, primeiro); n <= std::min(g.faixa.fin, ultimo); ++n) marca(n);

    for (int n = primeiro; n <= ultimo; ++n) {
        if (usado[size_t(n - primeiro)]) continue;
        const auto a = anos.find(n);
        const int ano = a == anos.end() ? anoAtual : a->second;
        if (!faixas.empty() && !faixas.back().reenvio && faixas.back().fin == n - 1 &&
            faixas.back().ano == ano && faixas.back().fin - faixas.back().ini + 1 < kMaxFaixa)
            faixas.back().fin = n;
        else
            faixas.push_back({serie, ano, n, n});
    }
    return faixas;
}

// ---- asking the authority ------------------------------------------------------------------

TResInutilizacao InutilizaNumerosSemUso(TEcf& ecf) {
    TResInutilizacao r;
    auto* motor = dynamic_cast<INfceDocumento*>(ecf.Nfce());
    if (ecf.TipoFiscal() != TDispositivo::Nfce || !motor || !ecf.Nfce()->Disponivel()) {
        r.erro = "inutilização: terminal sem NFC-e";
        return r;
    }
    if (!motor->Sefaz().Disponivel()) {
        r.erro = "inutilização: envio à SEFAZ não disponível neste terminal";
        return r;
    }
    const TCli& emi = ecf.Emi();
    const int cUF = CodigoUF(emi.mun.UF);
    const std::string cnpj = digitos(emi.CNJPPF);
    const int serie = ecf.ecf();
    // The engine serves one document at a time: a transfer of pending ones ends first (it may
    // also settle a number still in flight).
    ecf.AguardaTransferencia();
    std::vector<TFaixaInutil> faixas;
    try {
        faixas =
            FaixasAInutilizar(*ecf.Banco(), serie, std::atoi(FormatDateTime("yyyy", ecf.Agora()).c_str()));
    } catch (const std::exception& e) {
        r.erro = std::string("inutilização: numeração não lida: ") + e.what();
        ecf.GravaLog(r.erro);
        return r;
    }
    if (faixas.empty()) return r;
    if (ecf.Nfce()->ConfigCertDig() != 0) {
        r.erro = "inutilização: certificado digital com problemas: " + motor->UltimoErro();
        nfce::Log(ecf, "log-INUTILIZA-", r.erro);
        return r;
    }
    for (const auto& f : faixas) {
        nfe::ws::TPedidoInutilizacao p;
        p.cUF = cUF;
        p.tpAmb = emi.CrtDig.Amb == 1 ? 1 : 2;
        p.ano = f.ano % 100;
        p.cnpj = cnpj;
        p.mod = 65;
        p.serie = f.serie;
        p.nNFIni = f.ini;
        p.nNFFin = f.fin;
        p.xJust = kJustInutilizacao;
        const std::string faixaTxt =
            std::to_string(f.ini) + (f.fin != f.ini ? " a " + std::to_string(f.fin) : "");
        std::string xml, erro;
        try {
            xml = nfe::ws::MontaInutilizacao(p);
        } catch (const std::invalid_argument& e) {
            erro = e.what();
        }
        if (erro.empty() && !motor->AssinaInutilizacao(xml, erro) && erro.empty()) erro = "falha ao assinar";
        if (erro.empty() && !motor->ValidaXML(xml, erro) && erro.empty()) erro = "fora do esquema";
        if (!erro.empty()) {
            r.erro = "inutilização " + faixaTxt + ": " + erro;
            nfce::Log(ecf, "log-INUTILIZA-", r.erro);
            break;
        }
        const std::string dhi = FormatDateTime("yyyymmddhhnnss", ecf.Agora());
        TInutilizacao i;
        i.faixa = f;
        i.sta = "P";
        try {
            // Stored before it leaves: a crash while the authority answers leaves it "P".
            GravaInutilizacao(*ecf.Banco(), i, xml, dhi);
        } catch (const std::exception& e) {
            r.erro = std::string("inutilização não gravada: ") + e.what();
            ecf.GravaLog(r.erro);
            break;
        }
        const TRespostaSefaz resp = motor->Sefaz().Inutiliza(xml);
        if (!resp.Respondeu() || Paralisado(resp.cStat)) {
            ++r.semResposta;
            nfce::Log(ecf, "log-INUTILIZA-",
                      "faixa " + faixaTxt + " sem resposta da SEFAZ: " +
                          (resp.Respondeu() ? std::to_string(resp.cStat) + " - " + resp.xMotivo : resp.erro));
            r.faixas.push_back(i);
            break;  // the authority is out of reach: the rest waits for the next time
        }
        i.cStat = resp.cStat;
        i.xMotivo = resp.xMotivo;
        i.nProt = resp.nProt;
        if (resp.cStat == kHomologada) {
            i.sta = "I";
            ++r.inutilizadas;
            xml = nfe::ws::MontaProcInut(xml, resp.protocolo);
        } else if (resp.cStat == kJaInutilizada && f.reenvio) {
            // The first request of this very range was voided; its answer never came back.
            i.sta = "I";
            ++r.inutilizadas;
        } else {
            // A number of the range is in use or voided at the authority: the range is kept as
            // refused, for a person to look at. Any other refusal (the request, the
            // certificate, the environment) is the terminal's to fix: the range is forgotten
            // and found again at the next closing.
            i.sta = resp.cStat == kNumeroUsado || resp.cStat == kJaInutilizada ? "R" : "";
            ++r.recusadas;
            const std::string msg =
                "faixa " + faixaTxt + ": " + std::to_string(resp.cStat) + " - " + resp.xMotivo;
            nfce::Log(ecf, "log-INUTILIZA-", msg);
            ecf.Op().TfMessQPara("INUTILIZAÇÃO RECUSADA", msg);
        }
        try {
            if (i.sta.empty())
                ApagaInutilizacao(*ecf.Banco(), i.faixa);
            else
                GravaInutilizacao(*ecf.Banco(), i, xml, dhi);
        } catch (const std::exception& e) {
            r.erro = std::string("inutilização não gravada: ") + e.what();
            ecf.GravaLog(r.erro);
        }
        r.faixas.push_back(i);
        if (!r.erro.empty()) break;
    }
    return r;
}

}  // namespace nfce
