// The SAT's end-to-end test (TesteFimAFim): the unit composes a test CF-e from test sale
// data, signs it and sends it to SEFAZ, which proves the whole road from the till to the
// tax authority. The test CF-e is no sale: it is not stored, printed or counted here.
#include "common/LibFuncs.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"

using zorbal::sat::TCFeVenda;
using zorbal::sat::TRespostaSat;

namespace {

namespace sat = zorbal::sat;

// The test sale: one unit of a product of R$ 1,00, paid in cash.
constexpr const char* kCodigoTeste = "TESTE";
constexpr const char* kDescricaoTeste = "CF-E DE TESTE FIM A FIM";
constexpr const char* kCfopVendaNoEstado = "5102";
constexpr int64_t kValorTesteCentavos = 100;

// "CFe" + key, as the unit answers it, into the 44 digits.
std::string chaveDaConsulta(const std::string& chaveConsulta) {
    return chaveConsulta.rfind("CFe", 0) == 0 ? chaveConsulta.substr(3) : chaveConsulta;
}

// "yyyymmddhhnnss" as "dd/mm/yyyy hh:nn:ss"; anything else as it came.
std::string dataHora(const std::string& t) {
    if (!sat::LerDataHoraSat(t) || t.size() != 14) return t;
    return t.substr(6, 2) + "/" + t.substr(4, 2) + "/" + t.substr(0, 4) + " " + t.substr(8, 2) + ":" +
           t.substr(10, 2) + ":" + t.substr(12, 2);
}

}  // namespace

TCFeVenda TEcf::ComporCFeTeste() const {
    TCFeVenda v = CabecalhoCFe();

    sat::TCFeItem it;
    it.nItem = 1;
    it.cProd = kCodigoTeste;
    it.xProd = kDescricaoTeste;
    it.CFOP = kCfopVendaNoEstado;
    it.uCom = "UN";
    it.qCom = 1;
    it.vUnCom = Currency::FromCents(kValorTesteCentavos);
    it.arredonda = true;
    if (FEmi.CRT == "1") {
        it.icms.grupo = sat::TGrupoIcms::ICMSSN102;
        it.icms.cst = "102";
        it.pis.grupo = it.cofins.grupo = sat::TGrupoPis::SN;
        it.pis.cst = it.cofins.cst = "49";
    } else {
        // Normal regime: untaxed ICMS (CST 40) and PIS/COFINS (CST 07), so the test
        // carries no tax.
        it.icms.grupo = sat::TGrupoIcms::ICMS40;
        it.icms.cst = "40";
        it.pis.grupo = it.cofins.grupo = sat::TGrupoPis::NT;
        it.pis.cst = it.cofins.cst = "07";
    }
    v.itens.push_back(std::move(it));

    sat::TCFePagamento pag;
    pag.cMP = sat::cmp::Dinheiro;
    pag.vMP = Currency::FromCents(kValorTesteCentavos);
    v.pagamentos.push_back(pag);
    return v;
}

int TEcf::TesteFimAFimSAT() {
    try {
        if (!SAT || !SAT->Disponivel() || SAT->Inicializar() != 0) return kSatSemResposta;
        const TRespostaSat r = SAT->TesteFimAFim(SATGetcodigoDeAtivacao(), sat::XmlVenda(ComporCFeTeste()));
        if (!r.Valida()) return kSatSemResposta;
        if (!r.Sucesso()) {
            MostraErroSAT(r.Codigo(), r.Mensagem());
            return r.Codigo();
        }
        std::string texto = "Teste Fim a Fim\n";
        texto += "Resposta = " + r.Campo("EEEEE") + " - " + r.Mensagem() + "\n";
        texto += "Sefaz    = " + r.Campo("cod") + " - " + r.Campo("mensagemSEFAZ") + "\n";
        texto += "CF-e     = " + r.Campo("numDocFiscal") + "\n";
        texto += "Chave    = " + chaveDaConsulta(r.Campo("chaveConsulta")) + "\n";
        texto += "Emissão  = " + dataHora(r.Campo("timeStamp")) + "\n";
        Tela().MostraTexto(texto);
        return r.Codigo();
    } catch (const std::exception& e) {
        MostraErroSAT(0, e.what());
        return kSatSemResposta;
    }
}
