// TEcf and the SAT unit: the status query and its error box, the CF-e of a stored sale
// (composed from the sale records, sent, stored, printed), the answer lost with the
// program, the cancellation of the last sale and the maintenance commands.
//
// Sessions. The driver writes each call's session number to <root>/dat/sat-sessao.txt
// before calling the unit, with the sale it belongs to ("DHA|trn"). Only once the answer
// has been acted on (the CF-e stored, or the refusal told) is the record ended. A record
// still there at the next start or before the next sale is sent means the program died
// while the unit worked: the unit is asked for that session's answer (ConsultarNumeroSessao)
// and the CF-e it issued is stored and printed instead of sending the sale a second time.
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "common/IniFile.h"
#include "common/LibFuncs.h"
#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "fiscal/uEcf_documentos.h"
#include "store/SQLiteConexao.h"

using zorbal::sat::TCFeLido;
using zorbal::sat::TCFeVenda;
using zorbal::sat::TFuncaoSat;
using zorbal::sat::TRespostaSat;

namespace {

constexpr const char* kNomeHomologacao = "SAT-CFE EMITIDA EM AMBIENTE DE HOMOLOGACAO-SEM VALOR FISCAL";

std::string apara(const std::string& s) { return StrAllTrim(s); }

std::string soDigitos(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

// A SAT date or date-time ("yyyymmdd[hhnnss]") as TDateTime; 0 when unreadable.
TDateTime dataSat(const std::string& t) {
    auto d = zorbal::sat::LerDataHoraSat(t);
    if (!d) return 0;
    TDateTime r = 0;
    if (!TryEncodeDate(d->ano, d->mes, d->dia, r)) return 0;
    return EncodeDateTime(d->ano, d->mes, d->dia, d->hora, d->minuto, d->segundo);
}

std::string dataHoraCurta(const std::string& t) {
    TDateTime d = dataSat(t);
    return d == 0 ? t : FormatDateTime(t.size() == 8 ? "dd/mm/yyyy" : "dd/mm/yyyy hh:nn:ss", d);
}

const char* estadoOperacao(int e) {
    switch (e) {
        case 0:
            return "DESBLOQUEADO";
        case 1:
            return "BLOQUEIO SEFAZ";
        case 2:
            return "BLOQUEIO CONTRIBUINTE";
        case 3:
            return "BLOQUEIO AUTONOMO";
        case 4:
            return "BLOQUEIO PARA DESATIVACAO";
    }
    return "DESCONHECIDO";
}

// Normal-regime ICMS: the CST stored into the group and CST the layout takes.
zorbal::sat::TIcmsSat icmsNormal(const std::string& cst, const std::string& orig, double aliquota) {
    using zorbal::sat::TGrupoIcms;
    zorbal::sat::TIcmsSat i;
    i.orig = orig;
    auto poe = [&](TGrupoIcms g, const char* c) {
        i.grupo = g;
        i.cst = c;
    };
    if (cst == "00")
        poe(TGrupoIcms::ICMS00, "00");
    else if (cst == "10" || cst == "60" || cst == "70")
        poe(TGrupoIcms::ICMS40, "60");
    else if (cst == "20")
        poe(TGrupoIcms::ICMS00, "20");
    else if (cst == "30")
        poe(TGrupoIcms::ICMS40, "30");
    else if (cst == "40")
        poe(TGrupoIcms::ICMS40, "40");
    else if (cst == "41" || cst == "50" || cst == "51" || cst == "80" || cst == "81")
        poe(TGrupoIcms::ICMS40, "41");
    else if (cst == "90")
        poe(TGrupoIcms::ICMS00, "90");
    else if (cst == "92")
        poe(TGrupoIcms::ICMSSN102, "102");
    // "91" (ICMS due to another state) has no group in the SAT layout: left unset, as any
    // other code, and the unit refuses the item.
    if (i.grupo == TGrupoIcms::ICMS00) i.pICMS = aliquota;
    return i;
}

zorbal::sat::TPisSat pisPorCst(const std::string& cst, Currency base, double aliquota) {
    using zorbal::sat::TGrupoPis;
    zorbal::sat::TPisSat p;
    p.cst = cst;
    p.vBC = base;
    p.aliquota = aliquota;
    if (cst == "01" || cst == "02" || cst == "05")
        p.grupo = TGrupoPis::Aliq;
    else if (cst == "03")
        p.grupo = TGrupoPis::Qtde;
    else if (cst == "04" || cst == "06" || cst == "07" || cst == "08" || cst == "09")
        p.grupo = TGrupoPis::NT;
    else if (cst == "49")
        p.grupo = TGrupoPis::SN;
    else if (!cst.empty())
        p.grupo = TGrupoPis::Outr;
    return p;
}

}  // namespace

// The meio de pagamento of a payment kind. Cards go by their kind ("C" credit, "D" debit:
// the card type's CrtD_C, or the payment manager's answer for TEF), with the acquirer's code
// of the tax authority's list of card acquirers (the back office's CrtAdmCod, three digits);
// "999" (others) when the acquirer is not known. A card of unknown kind stays "99" (others).
zorbal::sat::TCFePagamento PagamentoSat(const std::string& esp, Currency valor, const std::string& tipoCartao,
                                        int credenciadora) {
    namespace cmp = zorbal::sat::cmp;
    zorbal::sat::TCFePagamento p;
    p.vMP = valor;
    const bool cartao = esp == "CRE" || esp == "DEB" || esp == "CRT" || esp == "TEF";
    std::string tipo = esp == "CRE" ? "C" : esp == "DEB" ? "D" : tipoCartao;
    if (cartao && (tipo == "C" || tipo == "D")) {
        p.cMP = tipo == "C" ? cmp::CartaoCredito : cmp::CartaoDebito;
        char adm[8];
        std::snprintf(adm, sizeof adm, "%03d",
                      credenciadora >= 1 && credenciadora <= 999 ? credenciadora : 999);
        p.cAdmC = adm;
    } else if (esp == "DIN")
        p.cMP = cmp::Dinheiro;
    else if (esp == "CHQ")
        p.cMP = cmp::Cheque;
    else if (esp == "CRD" || esp == "COR")
        p.cMP = cmp::CreditoLoja;
    else if (esp == "TKT")
        p.cMP = cmp::ValeAlimentacao;
    else
        p.cMP = cmp::Outros;  // a card of unknown kind and every other kind
    return p;
}

namespace {

std::string pastaDoMes(const std::string& cfe, TDateTime agora) {
    return cfe + FormatDateTime("yyyymm", agora) + "/";
}

}  // namespace

// ---- status and its error box -----------------------------------------------------------------

int TEcf::Inicializar_SAT() {
    FStatusSat.clear();
    if (!SAT) return kSatSemResposta;
    if (!SAT->Disponivel()) return kSatSemResposta;
    FStatusSatEm = 0;
    // 1. The driver (library) when not yet initialised, and the status query.
    if (!FSatInicializado) {
        if (SAT->Inicializar() != 0) return kSatSemResposta;
        FSatInicializado = true;
    }
    const TRespostaSat r = SAT->ConsultarStatusOperacional(SATCfg.ATIVACAO);
    if (!r.Valida()) {
        FSatInicializado = false;  // the library or the unit is gone: start over next time
        return kSatSemResposta;
    }
    int resultado = kSatPronto;
    if (r.Sucesso()) {
        // 2. Serial and layout version.
        FSer = r.Campo("NSERIE");
        std::string layout = r.Campo("VER_LAYOUT");
        std::replace(layout.begin(), layout.end(), '.', ',');
        double versaoSat = StrToFloatDef(layout, 0.07);
        if (versaoSat <= 0) versaoSat = 0.07;
        if (SATParametros.versaoDadosEnt + 1e-9 < versaoSat) {
            SATParametros.versaoDadosEnt = versaoSat;
            try {
                TIniFile ini(Pastas().ConfigIni());
                ini.WriteString("SAT", "VERSAO", FormatFloat("0.00", versaoSat, FormatoPonto()));
            } catch (const std::exception&) {
            }
        }
        // 3. Days without talking to SEFAZ.
        const TDateTime ultima = dataSat(r.Campo("DH_ULTIMA"));
        if (ultima > 0) {
            const int dias = int(std::floor(double(Agora()) - double(ultima)));
            if (dias > 2) resultado = dias;
        }
        // 4. The certificate.
        const TDateTime venc = dataSat(r.Campo("CERT_VENCIMENTO"));
        FEmi.CrtDig.Venc = venc;
        if (venc > 0 && double(venc) + 1 <= double(Agora())) resultado = kSatCertificadoVencido;
        // 5. Blocked.
        const int estado = StrToIntDef(r.Campo("ESTADO_OPERACAO"), 0);
        FEstadoSat = estadoOperacao(estado);
        if (estado >= 1 && estado <= 4) resultado = kSatBloqueado;
    } else {
        // 8. Any other answer is no answer.
        resultado = kSatSemResposta;
    }
    // 6.
    if (r.Codigo() == 10001) resultado = kSatAssinaturaInvalida;
    if (r.Codigo() == 10098) resultado = kSatOcupado;

    // 7. The labelled lines (shown with trace on; kept for the log e-mail).
    auto dh = [&](const char* campo) { return dataHoraCurta(r.Campo(campo)); };
    const TSatParametros& p = SATParametros;
    FStatusSat = {
        "Resposta = " + std::to_string(r.Codigo()) + " - " + r.Mensagem(),
        "Sefaz    = " + r.CodigoSefaz() + " - " + r.MensagemSefaz(),
        "Modelo   = " + std::string(p.modeloLib == 0   ? "NENHUM"
                                    : p.modeloLib == 1 ? "CDECL"
                                                       : "STDCALL"),
        "LOG      = " + SAT->ArquivoLog(),
        "DLL      = " + SAT->CaminhoBiblioteca(),
        "NCx      = " + std::to_string(p.numeroCaixa),
        "Amb      = " + std::string(p.ambiente == 0 ? "PRODUCAO" : "HOMOLOGACAO"),
        "SFT CNPJ = " + p.cnpjSwHouse,
        "Emt CNPJ = " + p.emitCNPJ,
        "Emt IE   = " + p.emitIE,
        "N Serie  = " + r.Campo("NSERIE"),
        "End. IP  = " + r.Campo("LAN_IP"),
        "Rede     = " + r.Campo("STATUS_LAN"),
        "Mem Total= " + r.Campo("MT_TOTAL"),
        "Mem Usada= " + r.Campo("MT_USADA"),
        "DH Atual = " + dh("DH_ATUAL"),
        "Firmware = " + r.Campo("VER_SB"),
        "Layout   = " + r.Campo("VER_LAYOUT"),
        "Ult CFe  = " + r.Campo("ULTIMO_CF-E-SAT"),
        "Inicial  = " + r.Campo("LISTA_INICIAL"),
        "Final    = " + r.Campo("LISTA_FINAL"),
        "DH CFe   = " + dh("DH_CFe"),
        "DH Ultima= " + dh("DH_ULTIMA"),
        "Cert Emis= " + dh("CERT_EMISSAO"),
        "Cert Venc= " + dh("CERT_VENCIMENTO"),
        "Operação = " + FEstadoSat,
        "Versao   = " + FormatFloat("##0.##", p.versaoDadosEnt),
    };
    if (FTrace == "S") {
        std::string texto;
        for (const auto& l : FStatusSat) texto += l + "\n";
        Tela().MostraTexto(texto);
    }
    FStatusSatUltimo = resultado;
    FStatusSatEm = Agora();
    return resultado;
}

// How long a good status answer serves the sales that follow: the periodic check. The
// status is asked at start-up, from the menu, after any failure of the unit, and by the
// first sale once this time has passed.
namespace {
constexpr double kValidadeStatusSat = 10.0 / (24 * 60);  // 10 minutes, in days
}

int TEcf::StatusSatParaVenda() {
    const bool bom = FStatusSatUltimo == kSatPronto || FStatusSatUltimo > 0;
    const double idade = double(Agora()) - double(FStatusSatEm);
    if (FStatusSatEm > 0 && bom && idade >= 0 && idade < kValidadeStatusSat) return FStatusSatUltimo;
    return Inicializar_SAT();
}

int TEcf::MostraErroSAT(int err, const std::string& msg) {
    if (err == 0 && msg.empty()) return err;
    std::string l1, l2;
    if (SAT && !SAT->Disponivel()) {
        // A terminal built without the SAT's driver says only that.
        Op().TfMessQPara("SAT", SAT->UltimoErro());
        return err;
    }
    switch (err) {
        case kSatSemResposta:
            l1 = "Problemas ao inicializar", l2 = "o SAT !!!";
            break;
        case kSatCertificadoVencido:
            l1 = "Certificado Digital", l2 = "Vencido!!!";
            break;
        case kSatBloqueado:
            l1 = "SAT BLOQUEADO", l2 = FEstadoSat;
            break;
        case kSatAssinaturaInvalida:
            l1 = "Assinatura Inválida ou", l2 = "SAT Desligado !!!";
            break;
        case kSatOcupado:
            l1 = "SAT em Processamento,", l2 = "tente mais tarde !!!";
            break;
        default:
            break;
    }
    if (!msg.empty()) {
        l1 = std::to_string(err);
        l2 = msg;
    }
    if (l1.empty() && l2.empty() && err > 0) return err;  // days without SEFAZ: no box
    AnotaFalhaDocumento("SAT " + StrAllTrim(l1 + " " + l2));
    Op().TfMessQPara(l1, l2);
    return err;
}

void TEcf::AvisaSemSefaz(int dias) {
    // The unit blocks itself once it has gone kSatDiasSemSefazBloqueio days without reaching
    // SEFAZ, and then no sale can be issued. Past two days the cashier is warned at every
    // sale in the progress window, and once a day with a box that must be closed.
    const int restam = kSatDiasSemSefazBloqueio - dias;
    const std::string l1 = "SAT SEM COMUNICAR COM A SEFAZ HÁ " + std::to_string(dias) + " DIAS";
    const std::string l2 = restam > 0 ? "BLOQUEIA EM " + std::to_string(restam) + " DIAS - VERIFIQUE A REDE"
                                      : "BLOQUEIO IMINENTE - VERIFIQUE A REDE";
    Op().AcoCfeMostra(l1, "T");
    const std::string hoje = FormatDateTime("yyyymmdd", Agora());
    if (FAvisoSemSefaz == hoje) return;
    FAvisoSemSefaz = hoje;
    GravaLog(l1);
    Op().TfMessQPara(l1, l2);
}

// ---- the CF-e of a stored sale ----------------------------------------------------------------

TCFeVenda TEcf::CabecalhoCFe() const {
    TCFeVenda v;
    const TSatParametros& p = SATParametros;
    char versao[16];
    std::snprintf(versao, sizeof versao, "%.2f", p.versaoDadosEnt < 0.07 ? 0.07 : p.versaoDadosEnt);
    v.versaoDadosEnt = versao;
    v.cnpjSwHouse = p.cnpjSwHouse;
    v.signAC = SATGetsignAC();
    v.numeroCaixa = FEcf > 0 ? FEcf : p.numeroCaixa;
    if (p.marcaDeTeste) v.numeroCaixa = p.numeroCaixa;
    v.emitCNPJ = p.emitCNPJ;
    v.emitIE = p.emitIE;
    v.emitIM = p.emitIM;
    if (!p.emitIM.empty()) v.cRegTribISSQN = p.regTribISSQN == "MEM" ? "1" : "";
    v.indRatISSQN = p.indRatISSQN;
    return v;
}

TCFeVenda TEcf::ComporCFe(int trn) {
    TCFeVenda v = CabecalhoCFe();
    // 3. Buyer: the document as digits (a formatted CPF is the same CPF).
    v.destDoc = soDigitos(apara(FCons.cpf));
    v.destNome = FEmi.CrtDig.Amb == 2 ? kNomeHomologacao : apara(FCons.nom);
    if (v.destNome.size() > 60) v.destNome.resize(60);

    // The sale's own session (a pending document may come from a session closed since).
    const std::string dha = FDHA;
    // 4. Items.
    auto itens = Banco()->Consulta(
        "select * from cdcup00d where CupDHA=?   and CupTrn=?   and CupDev=? order by CupSeq",
        {dha, trn, "N"});
    Currency fed, est, mun;
    int n = 0;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        zorbal::sat::TCFeItem it;
        it.nItem = ++n;
        it.cProd = apara(itens->FieldByName("CupInt").AsString());
        it.xProd = apara(itens->FieldByName("CupDsc").AsString());
        const std::string ncm = apara(itens->FieldByName("CupNCM").AsString());
        if (ncm.size() == 8 || ncm.size() == 2) it.NCM = ncm;
        it.CFOP = apara(itens->FieldByName("CupCFOP").AsString());
        it.uCom = apara(itens->FieldByName("CupUnd").AsString());
        // The rule the till used for this line total (truncation or rounding).
        it.arredonda = !FSatTrunca;
        it.qCom = itens->FieldByName("CupQtd").AsFloat();
        it.vUnCom = itens->FieldByName("CupVnd").AsCurrency();
        const Currency des = itens->FieldByName("CupDes").AsCurrency().Abs();
        it.vDesc = des;
        const Currency tot = itens->FieldByName("CupTot").AsCurrency();
        it.CEST = soDigitos(apara(itens->FieldByName("CupCest").AsString()));
        if (it.CEST.size() != 7) it.CEST.clear();
        const std::string ean = apara(itens->FieldByName("CupCod").AsString());
        if (ean.size() == 8 || ean.size() == 13) it.cEAN = ean;
        std::string orig = apara(itens->FieldByName("CupOri").AsString());
        if (orig.empty()) orig = "0";
        const std::string cst = apara(itens->FieldByName("CupIcmCST").AsString());
        if (FEmi.CRT == "1") {
            zorbal::sat::TIcmsSat i;
            i.orig = orig;
            if (cst == "102" || cst == "400")
                i.grupo = zorbal::sat::TGrupoIcms::ICMSSN102, i.cst = "102";
            else if (cst == "500")
                i.grupo = zorbal::sat::TGrupoIcms::ICMSSN102, i.cst = "500";
            else if (cst == "900") {
                i.grupo = zorbal::sat::TGrupoIcms::ICMSSN900;
                i.cst = "900";
                i.pICMS = itens->FieldByName("CupIcmAlq").AsFloat();
            }
            it.icms = i;
            it.pis = pisPorCst("49", Currency(), 0);
            it.cofins = pisPorCst("49", Currency(), 0);
        } else if (FEmi.CRT == "2" || FEmi.CRT == "3") {
            it.icms = icmsNormal(cst, orig, itens->FieldByName("CupIcmAlq").AsFloat());
            it.pis = pisPorCst(apara(itens->FieldByName("CupPisCST").AsString()),
                               itens->FieldByName("CupPisBas").AsCurrency(),
                               itens->FieldByName("CupPisAlq").AsFloat());
            it.cofins = pisPorCst(apara(itens->FieldByName("CupCofCST").AsString()),
                                  itens->FieldByName("CupCofBas").AsCurrency(),
                                  itens->FieldByName("CupCofAlq").AsFloat());
        }
        // The stored figures are the approximate tax rates (percent of the line total), as
        // the receipt uses them: the amounts are the rates applied to the line total.
        const Currency f = (tot * (itens->FieldByName("CupImpFed").AsFloat() / 100.0)).Round2();
        const Currency e = (tot * (itens->FieldByName("CupImpEst").AsFloat() / 100.0)).Round2();
        const Currency m = (tot * (itens->FieldByName("CupImpMun").AsFloat() / 100.0)).Round2();
        it.vItem12741 = f + e + m;
        fed += f;
        est += e;
        mun += m;
        v.itens.push_back(std::move(it));
    }
    // 5.
    v.vCFeLei12741 = fed + est + mun;
    // 6. Payments.
    auto pags = Banco()->Consulta(
        "select * from cdpag000 where PagDHA=?   and PagTrn=?   and PagDev=?   and PagEsp<>? order by PagSeq",
        {dha, trn, "N", "TRC"});
    for (pags->First(); !pags->Eof(); pags->Next()) {
        const std::string esp = apara(pags->FieldByName("PagEsp").AsString());
        const Currency val = pags->FieldByName("PagVal").AsCurrency();
        if (esp == "DSC") {
            v.vDescSubtot += val.Abs();
            continue;
        }
        std::string tipo;
        int credenciadora = 0;
        if (esp == "CRE" || esp == "DEB" || esp == "CRT") {
            // The card type the cashier chose (PagBco), from the back office's card table.
            auto c = Banco()->Consulta("select CrtD_C,CrtAdmCod from cdcrt000 where CrtCod=?",
                                       {int(pags->FieldByName("PagBco").AsInteger())});
            if (!c->IsEmpty()) {
                tipo = apara(c->FieldByName("CrtD_C").AsString());
                credenciadora = int(c->FieldByName("CrtAdmCod").AsInteger());
            }
        } else if (esp == "TEF") {
            // The payment manager's answer: the kind, and the acquirer by its name in the table.
            auto t = Banco()->Consulta(
                "select t.TefD_C,(select c.CrtAdmCod from cdcrt000 c where upper(trim(c.CrtAdmDsc))="
                "upper(trim(t.TefNomAdm)) and c.CrtAdmCod>0 limit 1) as Adm from cdtef000 t "
                "where t.TefDHA=? and t.TefTrn=? and t.TefSeq=?",
                {dha, trn, int(pags->FieldByName("PagSeq").AsInteger())});
            if (!t->IsEmpty()) {
                tipo = apara(t->FieldByName("TefD_C").AsString());
                credenciadora = int(t->FieldByName("Adm").AsInteger());
            }
        }
        v.pagamentos.push_back(PagamentoSat(esp, val, tipo, credenciadora));
    }
    // 7.
    v.infCpl.clear();
    return v;
}

std::string TEcf::EtiquetaSessao(int trn) const { return FDHA + "|" + std::to_string(trn); }

// Keeps the completed CF-e of a 06000 (07000) answer: the file in <root>/CFe/yyyymm/ and
// FDoc (FDocCanc). False when the answer carries no readable CF-e.
bool TEcf::GuardaCFe(const ISat::TResposta& r, const std::string& pasta) {
    auto xml = zorbal::sat::DecodificaBase64(r.Campo("arquivoCFeSAT"));
    if (!xml) return false;
    std::string erro;
    auto lido = zorbal::sat::LeCFe(*xml, &erro);
    if (!lido) return false;
    TDocumentoFiscal& d = lido->cancelamento ? FDocCanc : FDoc;
    d = TDocumentoFiscal{};
    d.xml = *xml;
    d.chave = lido->chave;
    d.numero = StrToIntDef(lido->nCFe, 0);
    d.serieSAT = lido->nserieSAT;
    d.sessao = r.Sessao();
    // The driver's copy of every document, by month.
    std::error_code ec;
    std::filesystem::create_directories(pasta, ec);
    std::ofstream f(pasta + (lido->cancelamento ? "ADC" : "AD") + lido->id + ".xml",
                    std::ios::binary | std::ios::trunc);
    f << *xml;
    return true;
}

// Sends the sale data; 0 accepted (FDoc filled, stored), -3 refused or failed.
int TEcf::EnviaCFe(const std::string& dados, int trn) {
    Op().AcoCfeMostra("Enviando Documento", "C");
    const TRespostaSat r = SAT->EnviarDadosVenda(SATGetcodigoDeAtivacao(), dados, EtiquetaSessao(trn));
    if (!r.Valida()) {
        // Nothing readable came back: the unit may have issued it. The session stays
        // pending, so the next attempt asks for its answer before sending anything.
        MostraErroSAT(0, r.Erro());
        return kCfeRecusado;
    }
    if (r.Codigo() != zorbal::sat::kVendaAceita) {
        (void)SAT->ConcluiSessao();
        std::string msg = r.Mensagem();
        if (r.Campo("CCCC") != "" && r.Campo("CCCC") != "0000") msg = r.Campo("CCCC") + " - " + msg;
        MostraErroSAT(r.Codigo(), msg);
        return kCfeRecusado;
    }
    if (!GuardaCFe(r, pastaDoMes(Pastas().CFe(), Agora()))) {
        MostraErroSAT(0, "CF-e aceito sem documento legível na resposta");
        return kCfeRecusado;
    }
    FSit = "O";
    if (GravaXML(*this, FDoc) != kXmlGravado) {
        // Issued but not stored: the session stays pending, so the next start stores it from
        // the unit's own record; the extract still prints from memory.
        Op().TfMessQPara("CF-e EMITIDO E NÃO GRAVADO", "será recuperado do SAT");
        return kCfeEmitido;
    }
    (void)SAT->ConcluiSessao();
    return kCfeEmitido;
}

int TEcf::MontarSAT(int trn, int _MOD_) {
    try {
        // 1. The unit and its certificate (ConfigCertDig of the SAT mode).
        Op().AcoCfeMostra("CONFIGURANDO PARAMETROS", "C");
        const int cert = FNFCServer == "LOCAL" ? StatusSatParaVenda() : kSatPronto;
        if (cert == kSatBloqueado || cert == kSatAssinaturaInvalida || cert == kSatOcupado) {
            Op().AcoCfeMostra("Problemas com o SAT", "T");
            AnotaFalhaDocumento(cert == kSatOcupado     ? "SAT EM PROCESSAMENTO"
                                : cert == kSatBloqueado ? "SAT BLOQUEADO " + FEstadoSat
                                                        : "SAT ASSINATURA INVALIDA OU DESLIGADO");
            Op().Espera(3000);
            return kCfeProblemaSat;
        }
        if (cert == kSatSemResposta || cert == kSatCertificadoVencido) {
            Op().AcoCfeMostra("Problemas com o Certificado Digital", "T");
            AnotaFalhaDocumento(cert == kSatSemResposta ? "SAT SEM RESPOSTA" : "CERTIFICADO DO SAT VENCIDO");
            Op().Espera(3000);
            return kCfeProblemaSat;
        }
        if (cert > 0) AvisaSemSefaz(cert);
        if (cert == kSatPronto)
            Op().AcoCfeMostraCrtValidade(
                "Validade do Certificado : " + FormatDateTime("dd/mm/yyyy", FEmi.CrtDig.Venc),
                FEmi.CrtDig.Venc);

        // A sale whose answer was lost is settled before anything is sent.
        if (RecuperaSessaoSAT(false) != 0) {
            AnotaFalhaDocumento("SAT NAO INFORMOU A SESSAO PENDENTE");
            return kCfeRecusado;
        }
        // This sale may have been issued by that answer.
        if (FSit.empty()) {
            FSit = apara(Vendas().Status(FDHA, trn));
        }

        int resposta = _MOD_ == 99 ? kCfeEmitidoSemImpressao : kCfeEmitido;
        std::string dados;
        if (!FSit.empty()) {
            // 2. Composed before: the stored CF-e.
            if (RecuperaXML(*this, FDoc) != kXmlCarregado) return kCfeNaoEncontrado;
        } else {
            // 3-7.
            Op().AcoCfeMostra("Gerando SAT-CFe...", "C");
            TCFeVenda v = ComporCFe(trn);
            dados = zorbal::sat::XmlVenda(v);
            if (FTrace == "S") {
                std::ofstream(Pastas().Tmp() + "cfe1.xml") << dados;
                std::ofstream(Pastas().Tmp() + "cfe2.xml") << dados;
            }
        }
        // 8.
        if (FNFCServer == "LOCAL" && FSit != "O" && FSit != "C") {
            if (dados.empty()) {
                Op().AcoCfeMostra("Gerando SAT-CFe...", "C");
                dados = zorbal::sat::XmlVenda(ComporCFe(trn));
            }
            const int r = EnviaCFe(dados, trn);
            if (r != kCfeEmitido) {
                FStatusSatEm = 0;  // the next sale asks the unit how it is first
                return r;
            }
        }
        if (resposta == kCfeEmitido) {
            auto lido = zorbal::sat::LeCFe(FDoc.xml);
            if (lido) ImprimeExtratoSAT(*lido);
        }
        return resposta;
    } catch (const std::exception& e) {
        MostraErroSAT(0, e.what());
        return kCfeErroMontagem;
    }
}

// ---- the answer lost with the program -----------------------------------------------------------

int TEcf::RecuperaSessaoSAT(bool imprime) {
    if (!SAT || !SAT->Disponivel()) return 0;
    const TSessaoSat s = SAT->SessaoPendente();
    if (s.sessao == 0) return 0;
    if (s.funcao != TFuncaoSat::EnviarDadosVenda && s.funcao != TFuncaoSat::CancelarUltimaVenda) {
        (void)SAT->ConcluiSessao();
        return 0;
    }
    const auto barra = s.etiqueta.find('|');
    if (barra == std::string::npos) {
        (void)SAT->ConcluiSessao();
        return 0;
    }
    const std::string dha = s.etiqueta.substr(0, barra);
    const int trn = StrToIntDef(s.etiqueta.substr(barra + 1), 0);
    const TRespostaSat r = SAT->ConsultarNumeroSessao(SATGetcodigoDeAtivacao(), s.sessao, s.funcao);
    if (!r.Valida()) return -1;  // the unit cannot tell now: nothing is sent meanwhile
    const int esperado = s.funcao == TFuncaoSat::EnviarDadosVenda ? zorbal::sat::kVendaAceita
                                                                  : zorbal::sat::kCancelamentoAceito;
    if (r.Codigo() == 11098) return -1;  // busy
    if (r.Codigo() != esperado) {
        // Never processed (11003) or refused: nothing was issued.
        (void)SAT->ConcluiSessao();
        return 0;
    }
    // The unit issued it: store it for that sale, as its send would have.
    const std::string dhaAntes = FDHA, sitAntes = FSit;
    const int trnAntes = FTrn;
    FDHA = dha;
    FTrn = trn;
    int resultado = 0;
    if (!GuardaCFe(r, pastaDoMes(Pastas().CFe(), Agora())))
        resultado = -1;
    else if (s.funcao == TFuncaoSat::EnviarDadosVenda) {
        FSit = "O";
        if (GravaXML(*this, FDoc) != kXmlGravado)
            resultado = -1;
        else {
            // The sale's document is out: no longer pending (and not printed a second time).
            AnotaPendencia(dha, trn, true);
        }
        if (resultado == 0 && imprime) {
            if (auto lido = zorbal::sat::LeCFe(FDoc.xml)) ImprimeExtratoSAT(*lido);
        }
    } else {
        if (GravaXMLCanc(*this, FDocCanc) != kXmlGravado ||
            !GravaNoBanco("CANCELAMENTO DO CF-e", [&](TEscritaVenda& w) { w.DefineStatus(dha, trn, "C"); }))
            resultado = -1;
        else if (imprime && RecuperaXML(*this, FDoc) == kXmlCarregado) {
            auto venda = zorbal::sat::LeCFe(FDoc.xml);
            auto canc = zorbal::sat::LeCFe(FDocCanc.xml);
            if (venda && canc) ImprimeExtratoCancelamentoSAT(*venda, *canc);
        }
    }
    if (resultado == 0) (void)SAT->ConcluiSessao();
    FDHA = dhaAntes;
    FTrn = trnAntes;
    FSit = sitAntes;
    return resultado;
}

// ---- cancellation of the last sale --------------------------------------------------------------

// Sends the cancellation of the stored CF-e of (FDHA, FTrn): 0 accepted and stored,
// 1 refused or failed (the operator told the unit's code and message).
int TEcf::CancelaCFe() {
    Op().AcoCfeMostra("RECUPERANDO CUPOM", "C");
    if (RecuperaSessaoSAT(false) != 0 || RecuperaXML(*this, FDoc) != kXmlCarregado) {
        Op().AcoCfeMostra("ERRO RECUPERANDO CUPOM", "T");
        Op().TfMessQPara("ERRO RECUPERANDO CUPOM", SAT ? SAT->UltimoErro() : std::string());
        return 1;
    }
    auto venda = zorbal::sat::LeCFe(FDoc.xml);
    if (!venda) {
        Op().TfMessQPara("ERRO RECUPERANDO CUPOM", "CF-e gravado ilegível");
        return 1;
    }
    Op().AcoCfeMostra("GERANDO CANCELAMENTO", "C");
    zorbal::sat::TCFeCancelamento c;
    char versao[16];
    std::snprintf(versao, sizeof versao, "%.2f",
                  SATParametros.versaoDadosEnt < 0.07 ? 0.07 : SATParametros.versaoDadosEnt);
    c.versaoDadosEnt = versao;
    c.chCanc = venda->id;
    c.cnpjSwHouse = SATParametros.cnpjSwHouse;
    c.signAC = SATGetsignAC();
    c.numeroCaixa = StrToIntDef(venda->numeroCaixa, SATParametros.numeroCaixa);
    c.destDoc = venda->destDoc;
    Op().AcoCfeMostra("ENVIANDO CANCELAMENTO", "C");
    const TRespostaSat r = SAT->CancelarUltimaVenda(SATGetcodigoDeAtivacao(), venda->id,
                                                    zorbal::sat::XmlCancelamento(c), EtiquetaSessao(FTrn));
    if (!r.Valida()) {
        MostraErroSAT(0, r.Erro());
        return 1;
    }
    if (r.Codigo() != zorbal::sat::kCancelamentoAceito) {
        (void)SAT->ConcluiSessao();
        MostraErroSAT(r.Codigo(), r.Mensagem());
        return 1;
    }
    if (!GuardaCFe(r, pastaDoMes(Pastas().CFe(), Agora()))) {
        MostraErroSAT(0, "cancelamento aceito sem documento legível na resposta");
        return 1;
    }
    if (GravaXMLCanc(*this, FDocCanc) != kXmlGravado) {
        Op().TfMessQPara("CANCELAMENTO EMITIDO E NÃO GRAVADO", "será recuperado do SAT");
        return 0;
    }
    (void)SAT->ConcluiSessao();
    if (auto canc = zorbal::sat::LeCFe(FDocCanc.xml)) ImprimeExtratoCancelamentoSAT(*venda, *canc);
    return 0;
}

// ---- maintenance -----------------------------------------------------------------------------

int TEcf::Desbloquear_SAT() {
    try {
        if (!SAT || !SAT->Disponivel() || SAT->Inicializar() != 0) return -1;
        const TRespostaSat r = SAT->DesbloquearSAT(SATGetcodigoDeAtivacao());
        if (!r.Valida()) return -1;
        if (!r.Sucesso()) MostraErroSAT(r.Codigo(), r.Mensagem());
        return r.Codigo();
    } catch (const std::exception&) {
        return -1;
    }
}

int TEcf::AtualizarSAT() {
    try {
        MostraErroSAT(Inicializar_SAT());
        if (!SAT || !SAT->Disponivel()) return -1;
        const TRespostaSat r = SAT->AtualizarSoftwareSAT(SATGetcodigoDeAtivacao());
        if (!r.Valida()) return -1;
        return r.Codigo();
    } catch (const std::exception&) {
        return -1;
    }
}

TEcf::TResAtivacaoSat TEcf::AtivarSAT() {
    TResAtivacaoSat res;
    try {
        if (!SAT || !SAT->Disponivel() || SAT->Inicializar() != 0) return res;
        const TSatParametros& p = SATParametros;
        // The emitter's state (UFIBGE comes from the table of states); SP when it has none.
        const int cUF = StrToIntDef(FEmi.mun.UFIBGE, 0);
        TRespostaSat r = SAT->AtivarSAT(1, SATGetcodigoDeAtivacao(), p.emitCNPJ, cUF > 0 ? cUF : 35);
        if (!r.Valida()) return res;
        res.ativacao = r.Codigo();
        // Only 04000 activated the unit; 04003 says it already was, for this CNPJ. Every
        // other code (04004 use ceased, 04005 no SEFAZ ...) is a failure.
        if (res.ativacao != TResAtivacaoSat::kAtivado && res.ativacao != TResAtivacaoSat::kJaAtivado) {
            MostraErroSAT(r.Codigo(), r.Mensagem());
            return res;
        }
        r = SAT->AssociarAssinatura(SATGetcodigoDeAtivacao(), p.cnpjSwHouse + p.emitCNPJ, SATGetsignAC());
        if (!r.Valida()) return res;
        res.assinatura = r.Codigo();
        if (res.assinatura != TResAtivacaoSat::kAssociada) MostraErroSAT(r.Codigo(), r.Mensagem());
        return res;
    } catch (const std::exception& e) {
        GravaLog(std::string("ativação do SAT: ") + e.what());
        return res;
    }
}

std::string TEcf::ExtrairLogSAT() {
    const int r = MostraErroSAT(Inicializar_SAT());
    if (r == kSatSemResposta || r < -10) return {};
    try {
        std::error_code ec;
        std::filesystem::create_directories(Pastas().Tmp(), ec);
        const std::string log = Pastas().Tmp() + "Ext" + FormatDateTime("ddmmyy-hhnnss", Agora()) + ".log";
        std::filesystem::remove(log, ec);
        const TRespostaSat resp = SAT->ExtrairLogs(SATGetcodigoDeAtivacao());
        if (resp.Sucesso()) {
            if (auto texto = zorbal::sat::DecodificaBase64(resp.Campo("arquivoLog"))) {
                std::ofstream f(log, std::ios::binary | std::ios::trunc);
                f << *texto;
            }
        }
        const std::string zipPath = Pastas().Tmp() + "LogSat.zip";
        std::filesystem::remove(zipPath, ec);
        int erro = 0;
        zip_t* z = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
        if (!z) return {};
        auto poe = [&](const std::string& arq) {
            if (!std::filesystem::exists(arq, ec)) return;
            zip_source_t* s = zip_source_file(z, arq.c_str(), 0, -1);
            if (!s) return;
            const std::string nome = std::filesystem::path(arq).filename().string();
            zip_int64_t i = zip_file_add(z, nome.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
            if (i < 0)
                zip_source_free(s);
            else
                zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 0);
        };
        poe(log);
        poe(SAT->ArquivoLog());
        poe(Pastas().ConfigIni());
        if (zip_close(z) != 0) {
            zip_discard(z);
            return {};
        }
        return std::filesystem::exists(zipPath, ec) ? zipPath : std::string();
    } catch (const std::exception&) {
        return {};
    }
}
