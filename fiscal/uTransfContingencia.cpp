#include "fiscal/uTransfContingencia.h"

#include <stdexcept>

#include "fiscal/uRepositorioVenda.h"

namespace {

std::string ChaveDe(const std::string& xml) {
    const auto i = xml.find("Id=\"NFe");
    return i == std::string::npos ? std::string() : xml.substr(i + 7, 44);
}

// The document's new XML and letter, and for a cancellation its event, in one transaction.
void Grava(TRepositorioVenda& vendas, int pdv, const std::string& dha, int trn, const TDocNfce& d,
           const TEnvioNfce::TCancelamento* canc) {
    TDocumentoGravado g;
    g.xml = d.xml;
    g.chv = d.chave;
    const TResGravacaoVenda r = vendas.Grava([&](TEscritaVenda& w) {
        if (canc)
            w.AtualizaDocumento(pdv, dha, trn, g, d.sit, canc->nProt, canc->procEvento);
        else
            w.AtualizaDocumento(pdv, dha, trn, g, d.sit);
    });
    // A storage failure stops the run (the caller's error).
    if (!r.Gravada()) throw std::runtime_error(r.erro);
}

}  // namespace

int ContaPendentesNfce(const std::string& bancoPdv) {
    try {
        TRepositorioVenda vendas(std::make_shared<TSQLiteConexao>(bancoPdv));
        return vendas.ContaNfcePendentes("F", "H", "I");
    } catch (const std::exception&) {
        return 0;
    }
}

TResultadoTransf TransfereContingencia(const std::string& bancoPdv, int pdv, TMeiosEnvio meios, TDateTime dhc,
                                       const TPularNfce& pular) {
    TResultadoTransf r;
    r.dhc = dhc;
    try {
        TRepositorioVenda vendas(std::make_shared<TSQLiteConexao>(bancoPdv));
        std::vector<TNfcePendente> fila;
        for (auto& p : vendas.NfcePendentes("F", "H", "I")) {
            if (int(fila.size()) >= kMaxPorTransferencia) break;
            if (!pular.count({p.dha, p.trn})) fila.push_back(std::move(p));
        }
        TEnvioNfce envio(std::move(meios));
        for (const auto& p : fila) {
            const auto x = vendas.DocumentoDaVenda(pdv, p.dha, p.trn);
            ++r.tratados;
            if (!x) {
                // Nothing stored to send (-2): the next one may still go.
                r.ultimaResposta = -2;
                continue;
            }
            TDocNfce d;
            d.sit = p.sit;
            d.cup = p.cup;
            d.xml = x->xml;
            d.chave = ChaveDe(d.xml);
            int resp = 0;
            if (d.sit == "F" || d.sit == "H") {
                resp = envio.EnviaNota(d, r.dhc);
                if (resp == TEnvioNfce::kAutorizado || d.sit == "F" || d.sit == "H")
                    Grava(vendas, pdv, p.dha, p.trn, d, nullptr);
            }
            if (resp == TEnvioNfce::kAutorizado && d.sit == "I") {
                TEnvioNfce::TCancelamento c;
                resp = envio.EnviaCancelamento(d, r.dhc, c);
                if (resp == TEnvioNfce::kAutorizado) Grava(vendas, pdv, p.dha, p.trn, d, &c);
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
