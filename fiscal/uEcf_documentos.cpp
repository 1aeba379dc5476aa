// The fiscal document store: every SAT CF-e and NFC-e the terminal issues is kept in the
// transaction database (cdcup00x, one row per terminal, stamp and transaction, replaced
// at each status change; cdcup00xc for the cancellation document), so it can be printed
// again, cancelled, sent later or exported.
//
#include "fiscal/uEcf_documentos.h"

#include <filesystem>
#include <fstream>

#include "common/DateTime.h"
#include "common/Paths.h"
#include "entities/tavri.controller.entity.Cupons.h"
#include "fiscal/uEcf.h"

namespace {

// The terminal's own clock, formatted as the 14-digit stamp stored as the document's DHI.
std::string agoraDoc(const TEcf& ecf) { return FormatDateTime("yyyymmddhhnnss", ecf.Agora()); }

// The text of the first element named `tag` (no attributes), or empty.
std::string textoDe(const std::string& xml, const std::string& tag) {
    // Matches only the opening tag written without attributes and takes its first occurrence. For
    // example, "<nNF>123</nNF>" gives "123", and a missing closing tag gives empty.
    const std::string abre = "<" + tag + ">";
    auto i = xml.find(abre);
    if (i == std::string::npos) return {};
    i += abre.size();
    auto f = xml.find("</" + tag + ">", i);
    return f == std::string::npos ? std::string() : xml.substr(i, f - i);
}

std::string soDigitos(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

// The Id of infNFe / infCFe: "NFe" or "CFe" + 44 digits.
std::string chaveDe(const std::string& xml) {
    // infNFe is tried before infCFe. The Id must lie inside that element's opening tag (id > f
    // skips an Id of a later element), and only its digits are kept, so the "NFe"/"CFe" prefix
    // drops. Returns empty when neither element carries one.
    for (const char* el : {"<infNFe", "<infCFe"}) {
        auto i = xml.find(el);
        if (i == std::string::npos) continue;
        auto f = xml.find('>', i);
        auto id = xml.find("Id=\"", i);
        if (id == std::string::npos || id > f) continue;
        id += 4;
        auto fim = xml.find('"', id);
        if (fim == std::string::npos) continue;
        return soDigitos(xml.substr(id, fim - id));
    }
    return {};
}

}  // namespace

// Only empty or zero fields are filled, so values given by the caller or the database win over the
// XML. A non-numeric nNF/nCFe makes atoi return 0, which leaves numero unset.
void CompletaDocumento(TDocumentoFiscal& d) {
    if (d.chave.empty()) d.chave = chaveDe(d.xml);
    if (d.numero == 0) {
        std::string n = textoDe(d.xml, "nNF");
        if (n.empty()) n = textoDe(d.xml, "nCFe");
        if (!n.empty()) d.numero = std::atoi(n.c_str());
    }
    if (d.serieSAT.empty()) d.serieSAT = textoDe(d.xml, "nserieSAT");
}

int GravaXML(TEcf& ecf, TDocumentoFiscal& doc) {
    auto* cupons = ecf.EntityCupons();
    if (!cupons) {
        ecf.GravaLog("documento da venda " + std::to_string(ecf.Trn()) +
                     " não gravado: registro das vendas ausente");
        return kXmlNaoGravado;
    }
    CompletaDocumento(doc);
    // Only the exact text "SAT" counts as SAT. Any other mode stores an empty serial and session
    // 0.
    const bool sat = ecf.ImpNow() == "SAT";
    try {
        TCupomCabecalho cab;
        cab.Filial = ecf.Fil();
        cab.PDV = ecf.ecf();
        cab.DHA = ecf.DHA();
        cab.TRN = ecf.Trn();
        cab.SerieSAT = sat ? doc.serieSAT : std::string();
        cab.DHI = agoraDoc(ecf);
        cab.XML = doc.xml;
        cab.Chave = doc.chave;
        cab.CUP = doc.numero;
        cab.Sessao = sat ? doc.sessao : 0;
        cab.Status = ecf.SitCFE();
        // The result of SalvarXML decides the answer; its exceptions are logged under the sale's
        // transaction and also answer -1.
        const bool ok = cupons->SalvarXML(cab);
        return ok ? kXmlGravado : kXmlNaoGravado;
    } catch (const std::exception& e) {
        ecf.GravaLog("documento da venda " + std::to_string(ecf.Trn()) + " não gravado: " + e.what());
        return kXmlNaoGravado;
    }
}

// Unlike GravaXML, this writes through the sales store's transaction callback. A failure is logged
// with the store's own error text.
int GravaXMLCanc(TEcf& ecf, TDocumentoFiscal& doc) {
    CompletaDocumento(doc);
    const bool sat = ecf.ImpNow() == "SAT";
    TDocumentoGravado d;
    d.xml = doc.xml;
    d.chv = doc.chave;
    d.ses = sat ? doc.sessao : 0;
    const TResGravacaoVenda r = ecf.Vendas().Grava(
        [&](TEscritaVenda& w) { w.GravaDocumentoCancelamento(ecf.ecf(), ecf.DHA(), ecf.Trn(), d); });
    if (r.Gravada()) return kXmlGravado;
    ecf.GravaLog("cancelamento da venda " + std::to_string(ecf.Trn()) + " não gravado: " + r.erro);
    return kXmlNaoGravado;
}

int RecuperaXML(TEcf& ecf, TDocumentoFiscal& doc) {
    const std::string arquivo = ecf.Pastas().Tmp() + "CFE.xml";
    try {
        // An absent row returns 254 before doc is touched, so the caller's document stays as it
        // was.
        const auto g = ecf.Vendas().DocumentoDaVenda(ecf.ecf(), ecf.DHA(), ecf.Trn());
        if (!g) return kXmlAusente;
        // Reset first, so no field of a previously loaded document survives into this one.
        doc = TDocumentoFiscal{};
        doc.xml = g->xml;
        doc.chave = g->chv;
        doc.numero = g->cup;
        doc.serieSAT = g->ser;
        doc.sessao = g->ses;
        CompletaDocumento(doc);
        std::error_code ec;
        std::filesystem::create_directories(ecf.Pastas().Tmp(), ec);
        // trunc replaces any CFE.xml left from an earlier sale.
        std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
        f << doc.xml;
        f.close();
        // The check comes after close so that a failed flush also counts. It throws into the
        // catch, which removes the file and answers 255.
        if (!f) throw std::runtime_error("não gravou " + arquivo);
        return kXmlCarregado;
    } catch (const std::exception&) {
        std::error_code ec;
        std::filesystem::remove(arquivo, ec);
        return kXmlErro;
    }
}

// The cancellation row carries no number or SAT serial; CompletaDocumento takes them from its XML.
bool RecuperaXMLCanc(TEcf& ecf, TDocumentoFiscal& d) {
    try {
        const auto g = ecf.Vendas().DocumentoCancelamento(ecf.ecf(), ecf.DHA(), ecf.Trn());
        if (!g) return false;
        d = TDocumentoFiscal{};
        d.xml = g->xml;
        d.chave = g->chv;
        d.sessao = g->ses;
        CompletaDocumento(d);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
