// The NFC-e of a concluded sale: the certificate and printer set-up, the note composed
// from the stored sale records, validated, signed and stored at each status change
// (uEcf_documentos.cpp), sent (uEcf_nfce_envio.cpp) and printed.
//
// Status letters of a sale's NFC-e (FSit, stored as cdcup00c.PagSta):
//   ""  not composed   "V" validated   "A" signed          "O" authorised
//   "F" offline contingency, waiting    "H" contingency, cancelled before it was sent
//   "I" authorised, cancellation waiting "C" cancelled       "J" cancellation refused (501)
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "common/LibFuncs.h"
#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "platform/escpos/PosPrinter.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/DanfeNFCe.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"

namespace {

bool uma(const std::string& s, std::initializer_list<const char*> letras) {
    for (const char* l : letras)
        if (s == l) return true;
    return false;
}

std::string apara(const std::string& s) { return StrAllTrim(s); }

// ICMS CST of the sale records to the CST the note carries (normal regime): the same
// table the terminal has always applied to its electronic coupons.
std::string cstDaNota(const std::string& cst) {
    if (cst == "10" || cst == "60" || cst == "70") return "60";
    if (cst == "41" || cst == "50" || cst == "51" || cst == "80" || cst == "81") return "41";
    return cst;
}

// Payment kind of the records to tPag.
std::string tPag(const std::string& esp) {
    if (esp == "DIN") return "01";
    if (esp == "CHQ") return "02";
    if (esp == "CRE") return "03";
    if (esp == "DEB") return "04";
    if (esp == "CRD") return "05";
    if (esp == "TKT") return "10";
    return "99";
}

std::string xPag(const std::string& esp) {
    if (esp == "CRT") return "CARTAO";
    if (esp == "TEF") return "CARTAO TEF";
    if (esp == "COR") return "CONTA CORRENTE";
    if (esp == "PRM") return "PROMISSORIA";
    if (esp == "BOL") return "BOLETO";
    return "OUTROS";
}

Currency moeda(const TResultSetPtr& rs, const char* campo) {
    return Currency::FromDouble(rs->FieldByName(campo).AsFloat());
}

}  // namespace

TDateTime TEcf::SemContingencia() { return EncodeDateTime(2001, 1, 1, 0, 0, 0); }

void TEcf::LogNfce(const std::string& prefixo, const std::string& mensagem) {
    try {
        std::error_code ec;
        std::filesystem::create_directories(Caminhos::Log(), ec);
        std::ofstream f(Caminhos::Log() + prefixo + FormatDateTime("yyyymmddhhnnss", Now()) + ".log", std::ios::app);
        f << "Erro : " << mensagem << "\r\n";
    } catch (...) {
    }
}

int TEcf::ConfigCertDig() {
    const std::string imp = ImpNow();
    if (imp == "NFC") {
        if (!NFC) return -1;
        if (FNFCServer == "LOCAL") {
            const int r = NFC->ConfigCertDig();
            if (r == -1) {
                LogNfce("log-CERTIF", NFC->UltimoErro());
                return -1;
            }
            FEmi.CrtDig.Venc = NFC->Certificado().validade;
            if (r == -2) return -2;
        }
        return 0;
    }
    if (imp == "SAT" && SATCfg.ENVIO == "LOCAL") {
        const int r = Inicializar_SAT();
        if (r > 0) {
            Operador().AcoCfeMostra("SEM COMUNICAÇÃO HÁ " + std::to_string(r) + " DIAS", "");
            return 0;
        }
        return r;
    }
    return 0;
}

int TEcf::ConfigDanfe() {
    // The ESC/POS printer of the NFC-e ("IMPNFC", TIPO=DIRETA) was set up by IdEcf; each
    // printout activates it, prints one item per line without the item adjustment line
    // and releases it. The SAT extract is the SAT unit's own.
    return 0;
}

int TEcf::ValidaXML() {
    std::string erro;
    if (NFC && NFC->ValidaXML(FDoc.xml, erro)) return 0;
    LogNfce("log-VALIDA", erro);
    const std::string primeira = erro.substr(0, erro.find('\n'));
    Operador().TfMessQPara("NFC-e NÃO VALIDADA", primeira);
    return -3;
}

int TEcf::AssinaXML() {
    std::string erro;
    if (NFC && NFC->AssinaXML(FDoc.xml, erro)) {
        FDoc.chave.clear();
        CompletaDocumento(FDoc);
        return 0;
    }
    LogNfce("log-ASSINA", erro);
    Operador().TfMessQPara("NFC-e NÃO ASSINADA", erro);
    return -4;
}

bool TEcf::ComporNFC(int trn, nfe::TNFCe& n, std::string& erro) {
    n = nfe::TNFCe{};
    // 5. identification
    n.ide.serie = FEcf;
    n.ide.nNF = FCup;
    n.ide.cNF = nfe::SorteiaCNF(FCup);
    n.ide.dhEmi = Now();
    n.ide.tpAmb = FEmi.CrtDig.Amb == 1 ? 1 : 2;
    n.ide.natOp = "VENDA";
    n.ide.verProc = "ZORBAL PDV " + FVrsApl;
    // 6. emitter, consumer, authorised reader
    n.emit = FEmi;
    n.destDoc = SoNumero(apara(FCons.cpf));
    n.destNome = apara(FCons.nom);
    if (!FAutXML.empty()) n.autXML.push_back(FAutXML);

    // 7. items — of the sale's own stamp (FDHA), so a note sent later from another cash
    // session still reads its own lines.
    TResultSetPtr rs;
    try {
        rs = DM().dbPDV->Consulta("select * from cdcup00d where CupDHA=?   and CupTrn=?   and CupDev='N' order by CupSeq",
                                  {FDHA, trn});
    } catch (const std::exception& e) {
        erro = std::string("itens da venda: ") + e.what();
        return false;
    }
    Currency fed, est, mun, totalItens;
    for (rs->First(); !rs->Eof(); rs->Next()) {
        nfe::TItemNFCe it;
        it.cProd = apara(rs->FieldByName("CupInt").AsString());
        it.xProd = apara(rs->FieldByName("CupDsc").AsString());
        it.NCM = apara(rs->FieldByName("CupNCM").AsString());
        it.CEST = apara(rs->FieldByName("CupCest").AsString());
        it.CFOP = apara(rs->FieldByName("CupCFOP").AsString());
        it.uCom = apara(rs->FieldByName("CupUnd").AsString());
        it.qCom = rs->FieldByName("CupQtd").AsFloat();
        it.vUnCom = moeda(rs, "CupVnd");
        it.vProd = moeda(rs, "CupTot").Round2();
        const std::string cod = apara(rs->FieldByName("CupCod").AsString());
        if (cod.size() == 8 || cod.size() == 13) it.cEAN = cod;
        it.orig = apara(rs->FieldByName("CupOri").AsString());
        if (it.orig.empty()) it.orig = "0";
        const std::string cst = apara(rs->FieldByName("CupIcmCST").AsString());
        it.CST = FEmi.CRT == "1" ? cst : cstDaNota(cst);
        it.vBC = moeda(rs, "CupIcmBas");
        it.pICMS = rs->FieldByName("CupIcmAlq").AsFloat();
        it.vICMS = moeda(rs, "CupIcmVal");
        const double red = rs->FieldByName("CupIcmRed").AsFloat();
        it.pRedBC = (red != 0 && red != 100) ? red : 0;
        it.pisCST = apara(rs->FieldByName("CupPisCST").AsString());
        it.pisBC = moeda(rs, "CupPisBas");
        it.pPIS = rs->FieldByName("CupPisAlq").AsFloat();
        it.vPIS = moeda(rs, "CupPisVal");
        it.cofCST = apara(rs->FieldByName("CupCofCST").AsString());
        it.cofBC = moeda(rs, "CupCofBas");
        it.pCOFINS = rs->FieldByName("CupCofAlq").AsFloat();
        it.vCOFINS = moeda(rs, "CupCofVal");
        if (FEmi.CRT == "1") {
            if (it.pisCST.empty()) it.pisCST = "49";
            if (it.cofCST.empty()) it.cofCST = "49";
        }
        it.vDesc = (moeda(rs, "CupDes") + moeda(rs, "CupDesRat")).Round2();
        // CupImpFed/Est/Mun are the approximate tax rates (percent) of the line.
        const Currency f = (it.vProd * (rs->FieldByName("CupImpFed").AsFloat() / 100.0)).Round2();
        const Currency s = (it.vProd * (rs->FieldByName("CupImpEst").AsFloat() / 100.0)).Round2();
        const Currency m = (it.vProd * (rs->FieldByName("CupImpMun").AsFloat() / 100.0)).Round2();
        it.vTotTrib = f + s + m;
        fed += f;
        est += s;
        mun += m;
        totalItens += it.vProd;
        n.itens.push_back(it);
    }
    if (n.itens.empty()) {
        erro = "Venda sem itens";
        return false;
    }

    // 8. payments, change and the sale's discount
    Currency descontoVenda, jaRateado;
    for (const auto& it : n.itens) jaRateado += it.vDesc;
    try {
        rs = DM().dbPDV->Consulta("select * from cdpag000 where PagDHA=?   and PagTrn=?   and PagDev=? order by PagSeq",
                                  {FDHA, trn, "N"});
    } catch (const std::exception& e) {
        erro = std::string("pagamentos da venda: ") + e.what();
        return false;
    }
    for (rs->First(); !rs->Eof(); rs->Next()) {
        const std::string esp = apara(rs->FieldByName("PagEsp").AsString());
        const Currency val = moeda(rs, "PagVal").Round2();
        if (esp == "TRC") {
            n.vTroco += val;
            continue;
        }
        if (esp == "DSC") {
            descontoVenda += val;
            continue;
        }
        nfe::TPagNFCe p;
        p.tPag = tPag(esp);
        if (p.tPag == "99") p.xPag = xPag(esp);
        p.vPag = val;
        if (esp == "CRE" || esp == "DEB" || esp == "CRT" || esp == "TEF") {
            // The layout asks for the card group with every card payment; the details go
            // only when the shop's state demands them (FNFCCrtObr).
            p.cartao = p.tPag == "03" || p.tPag == "04" || FNFCCrtObr == "S";
            p.tpIntegra = esp == "TEF" ? 1 : 2;
            if (FNFCCrtObr == "S") {
                p.cartao = true;
                p.cAut = apara(rs->FieldByName("PagDoc").AsString());
                try {
                    auto c = DM().dbPDV->Consulta("select CrtAdmCGC,CrtBan from cdcrt000 where CrtCod=?",
                                                  {int(rs->FieldByName("PagBco").AsInteger())});
                    if (!c->IsEmpty()) {
                        p.cnpjCredenciadora = SoNumero(c->FieldByName("CrtAdmCGC").AsString());
                        const int ban = int(c->FieldByName("CrtBan").AsInteger());
                        if (ban > 0 && ban < 100) p.tBand = FormatFloat("00", ban);
                    }
                } catch (const std::exception&) {
                }
            }
        }
        n.pags.push_back(p);
    }
    // The sale's discount (a "DSC" row) not yet spread over the lines goes to them in
    // proportion to their totals, the rounding left on the last line; a surcharge
    // (negative row) the same way as vOutro.
    const Currency resto = descontoVenda - jaRateado;
    if (!resto.IsZero() && totalItens.Sign() > 0 && descontoVenda.Sign() != 0) {
        const bool desconto = resto.Sign() > 0;
        const Currency alvo = resto.Abs();
        Currency dado;
        for (size_t i = 0; i < n.itens.size(); ++i) {
            auto& it = n.itens[i];
            Currency parte = i + 1 == n.itens.size() ? alvo - dado : (alvo * it.vProd / totalItens).Round2();
            dado += parte;
            (desconto ? it.vDesc : it.vOutro) += parte;
        }
    }

    // Additional information: the approximate taxes, in the terminal's words.
    std::string cpl;
    auto soma = [&](const char* rotulo, Currency v) {
        if (v.Sign() <= 0) return;
        cpl += std::string(rotulo) + FormatFloat("###,##0.00", v.ToDouble()) + "(" +
               FormatFloat("#0.00", (v / totalItens * 100.0).ToDouble()) + "%),";
    };
    soma("Imp Fed: ", fed);
    soma("Imp Est: ", est);
    soma("Imp Mun: ", mun);
    // A line break is edited text to the layout: the source follows after a blank.
    if (!cpl.empty()) cpl += " Fonte:IBPT";
    n.infCpl = cpl;
    return true;
}

int TEcf::MontarNFC(int trn, int _MOD_) {
    IOperador& op = Operador();
    const bool local = FNFCServer == "LOCAL";
    FTrn = trn;

    // 1. Certificate and printer.
    op.AcoCfeMostra("CONFIGURANDO PARAMETROS", "");
    const int cert = ConfigCertDig();
    if (cert == -1 || cert == -2) {
        op.AcoCfeMostraCrt("Problemas com o Certificado Digital");
        op.TfMessQPara("Problemas com o Certificado Digital", NFC ? NFC->UltimoErro() : std::string());
        op.Espera(3000);
        return -7;
    }
    if (local)
        op.AcoCfeMostraCrtValidade("Validade do Certificado : " + FormatDateTime("dd/mm/yyyy", FEmi.CrtDig.Venc),
                                   FEmi.CrtDig.Venc);
    (void)ConfigDanfe();

    // 2. A note composed before is loaded back; an authorised one is only printed again.
    FDoc.Limpa();
    if (uma(FSit, {"O", "F", "H", "I"})) {
        if (RecuperaXML() != kXmlCarregado) return -2;
        if (FSit == "O") return 0;
    }

    // 3. The number: the one the sale holds, or the next one, stored with it.
    if (FCup == 0) {
        FTrf = (FTrf.empty() || FTrf == "N") ? "N" : "O";
        try {
            FCup = DM().NumeroNFCDaVenda(FDHA, trn, FTrf);
        } catch (const std::exception& e) {
            LogNfce("log-NUMERO", e.what());
            op.TfMessQPara("NFC-e NÃO NUMERADA", e.what());
            return -1;
        }
    }

    // 4. Compose, or take the stored note up where it stopped.
    int resposta = 0;
    if (FSit.empty()) {
        if (_MOD_ == 99) resposta = 99;
        op.AcoCfeMostra("Gerando NFC-e...", "");
        nfe::TNFCe nota;
        std::string erro;
        try {
            if (!ComporNFC(trn, nota, erro)) throw nfe::ECampo("", erro);
            FDoc.xml = NFC->GeraXML(nota);
        } catch (const nfe::ECampo& e) {
            LogNfce("log-VALIDA", e.what());
            op.TfMessQPara("NFC-e NÃO GERADA", e.what());
            return -3;
        } catch (const std::exception& e) {
            LogNfce("log-VALIDA", e.what());
            op.TfMessQPara("NFC-e NÃO GERADA", e.what());
            return -1;
        }
        FDoc.numero = FCup;
        CompletaDocumento(FDoc);
        if (!local) {
            // Composed and stored: another program signs and sends it.
            if (GravaXML() != kXmlGravado) return -1;
            return 99;
        }
    } else if (FDoc.xml.empty()) {
        if (RecuperaXML() != kXmlCarregado) return -2;
    }
    if (!local) return 99;

    // 9.1 Validate.
    if (!uma(FSit, {"V", "A", "I", "H", "F"})) {
        op.AcoCfeMostra("Validando Documento", "");
        if (ValidaXML() != 0) return -3;
        FSit = "V";
        if (GravaXML() != kXmlGravado) return -1;
    }
    // 9.2 Sign.
    if (!uma(FSit, {"A", "F", "I", "H"})) {
        op.AcoCfeMostra("Assinando Documento", "");
        if (AssinaXML() != 0) return -4;
        FSit = "A";
        if (GravaXML() != kXmlGravado) return -1;
    }
    // 9.3 / 9.4 Send the cancellation, or the note.
    if (FSit == "I") return EnviaCancelamentoNFC(trn);
    if (!uma(FSit, {"C", "J"})) {
        const int r = EnviaNFC(trn);
        if (r != 0) return r;
    }
    return resposta;
}

int TEcf::ImprimeNFC() {
    if (!PosPrinter) {
        Operador().TfMessQPara("DANFE NFC-e", "impressora da NFC-e não configurada (IMPNFC)");
        return -1;
    }
    const bool autorizada = FDoc.xml.find("<protNFe") != std::string::npos;
    const bool contingencia = nfe::EmContingencia(FDoc.xml);
    if (!autorizada && !contingencia) {
        // A note neither authorised nor issued in contingency is not a document yet.
        Operador().TfMessQPara("NFC-e NÃO AUTORIZADA", "DANFE não impresso");
        return -1;
    }
    try {
        auto& p = *PosPrinter;
        p.SetColunas(NFCCfg.IMP.POSColunas > 0 ? NFCCfg.IMP.POSColunas : 48);
        p.Ativar();
        const std::string corte = NFCCfg.IMP.Corte;
        std::vector<std::string> vias = contingencia ? std::vector<std::string>{"Via do Consumidor", "Via do Estabelecimento"}
                                                      : std::vector<std::string>{""};
        for (const auto& via : vias) {
            nfe::TOpcoesDanfe o;
            o.colunas = p.Colunas();
            o.via = via;
            for (const auto& l : nfe::LinhasDanfe(FDoc.xml, o)) p.ImprimirLinha(l);
            if (corte != "N") p.CortarPapel(corte == "T");
            else p.PularLinhas(p.LinhasEntreCupons());
        }
        p.Desativar();
        return 0;
    } catch (const std::exception& e) {
        Operador().TfMessQPara("DANFE NFC-e NÃO IMPRESSO", e.what());
        return -1;
    }
}
