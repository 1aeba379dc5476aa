// The NFC-e of a concluded sale: the certificate and printer set-up, the note composed
// from the stored sale records, validated, signed and stored at each status change
// (uEcf_documentos.cpp), sent (uEcf_nfce_envio.cpp) and printed.
//
// Status letters of a sale's NFC-e (FSit, stored as cdcup00c.PagSta):
//   ""  not composed   "V" validated   "A" signed          "O" authorised
//   "F" offline contingency, waiting    "H" contingency, cancelled before it was sent
//   "I" authorised, cancellation waiting "C" cancelled       "J" cancellation refused (501)
#include "fiscal/uEcf_nfce.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "common/IniFile.h"
#include "common/LibFuncs.h"
#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "platform/escpos/PosPrinter.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/DanfeNFCe.h"
#include "store/SQLiteConexao.h"
#include "store/uNumeroNFC.h"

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

TDateTime nfce::SemContingencia() { return EncodeDateTime(2001, 1, 1, 0, 0, 0); }

void nfce::Log(const TEcf& ecf, const std::string& prefixo, const std::string& mensagem) {
    try {
        const std::string pasta = ecf.Pastas().Log();
        std::error_code ec;
        std::filesystem::create_directories(pasta, ec);
        std::ofstream f(pasta + prefixo + FormatDateTime("yyyymmddhhnnss", ecf.Agora()) + ".log",
                        std::ios::app);
        f << "Erro : " << mensagem << "\r\n";
    } catch (...) {
    }
}

bool nfce::Compoe(TEcf& ecf, int trn, nfe::TNFCe& n, std::string& erro) {
    n = nfe::TNFCe{};
    const TCli& emi = ecf.Emi();
    // identification
    n.ide.serie = ecf.ecf();
    n.ide.nNF = ecf.Cupom();
    n.ide.cNF = nfe::SorteiaCNF(ecf.Cupom());
    const THoraLegal agora = ecf.AgoraLegal();
    n.ide.dhEmi = agora.local;
    n.ide.fuso = agora.Fuso();
    n.ide.tpAmb = emi.CrtDig.Amb == 1 ? 1 : 2;
    n.ide.natOp = "VENDA";
    n.ide.verProc = "ZORBAL PDV " + ecf.VersaoApl();
    // emitter, consumer, authorised reader (the software house by default)
    n.emitente = emi;
    n.destDoc = SoNumero(apara(ecf.ConsCpf()));
    n.destNome = apara(ecf.ConsNom());
    try {
        TIniFile ini(ecf.Pastas().ConfigIni());
        const std::string aut = ini.ReadString("NFC", "CNPJ AUTXML", CnpjSoftwareHouse());
        if (!aut.empty()) n.autXML.push_back(aut);
    } catch (const std::exception&) {
        n.autXML.push_back(CnpjSoftwareHouse());
    }
    const std::string dha = ecf.DHA();
    // items — of the sale's own stamp, so a note sent later from another cash session
    // still reads its own lines.
    TResultSetPtr rs;
    try {
        rs = ecf.Banco()->Consulta(
            "select * from cdcup00d where CupDHA=?   and CupTrn=?   and CupDev='N' order by CupSeq",
            {dha, trn});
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
        it.CST = emi.CRT == "1" ? cst : cstDaNota(cst);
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
        if (emi.CRT == "1") {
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

    // payments, change and the sale's discount
    Currency descontoVenda, jaRateado;
    for (const auto& it : n.itens) jaRateado += it.vDesc;
    try {
        rs = ecf.Banco()->Consulta(
            "select * from cdpag000 where PagDHA=?   and PagTrn=?   and PagDev=? order by PagSeq",
            {dha, trn, "N"});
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
            // only when the shop's state demands them (ecf.CrtObr()).
            p.cartao = p.tPag == "03" || p.tPag == "04" || ecf.CrtObr() == "S";
            p.tpIntegra = esp == "TEF" ? 1 : 2;
            if (ecf.CrtObr() == "S") {
                p.cartao = true;
                p.cAut = apara(rs->FieldByName("PagDoc").AsString());
                try {
                    auto c = ecf.Banco()->Consulta("select CrtAdmCGC,CrtBan from cdcrt000 where CrtCod=?",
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
    IOperador& op = Op();
    const bool local = FNFCServer == "LOCAL";
    auto* motor = dynamic_cast<INfceDocumento*>(NFC.get());
    if (!NFC || !NFC->Disponivel() || !motor) {
        op.TfMessQPara("NFC-e", "não disponível neste terminal");
        return -1;
    }
    // The engine serves one document at a time: a transfer of pending ones ends first.
    AguardaTransferencia();
    FTrn = trn;

    // 1. Certificate and printer.
    op.AcoCfeMostra("CONFIGURANDO PARAMETROS", "");
    if (local) {
        const int cert = NFC->ConfigCertDig();
        if (cert == -1) nfce::Log(*this, "log-CERTIF", motor->UltimoErro());
        if (cert == -1 || cert == -2) {
            op.AcoCfeMostraCrt("Problemas com o Certificado Digital");
            op.TfMessQPara("Problemas com o Certificado Digital", motor->UltimoErro());
            op.Espera(3000);
            return -7;
        }
        FEmi.CrtDig.Venc = motor->Certificado().validade;
        op.AcoCfeMostraCrtValidade(
            "Validade do Certificado : " + FormatDateTime("dd/mm/yyyy", FEmi.CrtDig.Venc), FEmi.CrtDig.Venc);
    }

    // 2. A note composed before is loaded back; an authorised one is only printed again.
    TDocumentoFiscal doc;
    auto imprime = [&](int r) {
        if ((r == 0 || r == -6) && _MOD_ != 99) (void)nfce::Imprime(*this, doc);
        return r;
    };
    if (uma(FSit, {"O", "F", "H", "I"})) {
        if (RecuperaXML(*this, doc) != kXmlCarregado) return -2;
        if (FSit == "O") return imprime(0);
    }

    // 3. The number: the one the sale holds, or the next one, stored with it.
    if (FCup == 0) {
        FTrf = (FTrf.empty() || FTrf == "N") ? "N" : "O";
        try {
            const TSQLiteConexaoPtr db = Banco();
            FCup = NumeroNFCDaVenda(*db, FDHA, trn, FTrf);
            AvisaSistema();
        } catch (const std::exception& e) {
            AvisaSistema();  // a number drawn and rolled back is not kept in memory either
            nfce::Log(*this, "log-NUMERO", e.what());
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
            if (!nfce::Compoe(*this, trn, nota, erro)) throw nfe::ECampo("", erro);
            doc.xml = motor->GeraXML(nota);
        } catch (const nfe::ECampo& e) {
            nfce::Log(*this, "log-VALIDA", e.what());
            op.TfMessQPara("NFC-e NÃO GERADA", e.what());
            return -3;
        } catch (const std::exception& e) {
            nfce::Log(*this, "log-VALIDA", e.what());
            op.TfMessQPara("NFC-e NÃO GERADA", e.what());
            return -1;
        }
        doc.numero = FCup;
        CompletaDocumento(doc);
        if (!local) {
            // Composed and stored: another program signs and sends it.
            return GravaXML(*this, doc) == kXmlGravado ? 99 : -1;
        }
    } else if (doc.xml.empty()) {
        if (RecuperaXML(*this, doc) != kXmlCarregado) return -2;
    }
    if (!local) return 99;

    // 9.1 Validate.
    if (!uma(FSit, {"V", "A", "I", "H", "F"})) {
        op.AcoCfeMostra("Validando Documento", "");
        std::string erro;
        if (!motor->ValidaXML(doc.xml, erro)) {
            nfce::Log(*this, "log-VALIDA", erro);
            op.TfMessQPara("NFC-e NÃO VALIDADA", erro.substr(0, erro.find('\n')));
            return -3;
        }
        FSit = "V";
        if (GravaXML(*this, doc) != kXmlGravado) return -1;
    }
    // 9.2 Sign.
    if (!uma(FSit, {"A", "F", "I", "H"})) {
        op.AcoCfeMostra("Assinando Documento", "");
        std::string erro;
        if (!motor->AssinaXML(doc.xml, erro)) {
            nfce::Log(*this, "log-ASSINA", erro);
            op.TfMessQPara("NFC-e NÃO ASSINADA", erro);
            return -4;
        }
        doc.chave.clear();
        CompletaDocumento(doc);
        FSit = "A";
        if (GravaXML(*this, doc) != kXmlGravado) return -1;
    }
    // 9.3 / 9.4 Send the cancellation, or the note.
    if (FSit == "I") return nfce::EnviaCancelamento(*this, *motor, doc);
    if (!uma(FSit, {"C", "J"})) {
        const int r = nfce::Envia(*this, *motor, doc);
        if (r != 0) return imprime(r);
        // A note cancelled before it was sent ("H") is authorised now: its cancellation follows.
        if (FSit == "I") return nfce::EnviaCancelamento(*this, *motor, doc);
    }
    return imprime(resposta);
}

int nfce::Imprime(TEcf& ecf, const TDocumentoFiscal& doc) {
    auto* pp = ecf.PosPrinterNFis();
    if (!pp) {
        ecf.Op().TfMessQPara("DANFE NFC-e", "impressora da NFC-e não configurada (IMPNFC)");
        return -1;
    }
    const bool autorizada = doc.xml.find("<protNFe") != std::string::npos;
    const bool contingencia = nfe::EmContingencia(doc.xml);
    if (!autorizada && !contingencia) {
        // A note neither authorised nor issued in contingency is not a document yet.
        ecf.Op().TfMessQPara("NFC-e NÃO AUTORIZADA", "DANFE não impresso");
        return -1;
    }
    try {
        auto& p = *pp;
        const auto& imp = ecf.NfcCfg().IMP;
        p.SetColunas(imp.POSColunas > 0 ? imp.POSColunas : 48);
        p.Ativar();
        // Two copies while the contingency note waits for the authority; an authorised one
        // (sent at once after a 704) is printed once, with its protocol.
        std::vector<std::string> vias =
            contingencia && !autorizada
                ? std::vector<std::string>{"Via do Consumidor", "Via do Estabelecimento"}
                : std::vector<std::string>{""};
        for (const auto& via : vias) {
            nfe::TOpcoesDanfe o;
            o.colunas = p.Colunas();
            o.via = via;
            for (const auto& l : nfe::LinhasDanfe(doc.xml, o)) p.ImprimirLinha(l);
            if (imp.Corte != "N")
                p.CortarPapel(imp.Corte == "T");
            else
                p.PularLinhas(p.LinhasEntreCupons());
        }
        p.Desativar();
        return 0;
    } catch (const std::exception& e) {
        ecf.Op().TfMessQPara("DANFE NFC-e NÃO IMPRESSO", e.what());
        return -1;
    }
}
