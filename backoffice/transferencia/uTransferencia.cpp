#include "backoffice/transferencia/uTransferencia.h"

#include <cstdio>

namespace Transf {

namespace {

std::string Chave(const TUnidade& u) {
    return std::to_string(u.pdv) + "/" + u.dha + "/" + std::to_string(u.trn);
}

}  // namespace

bool TTransferencia::envia(std::vector<TUnidade>& lote, TResumo& r) {
    std::vector<const TRegistro*> regs;
    std::vector<const TUnidade*> de;
    for (const TUnidade& u : lote)
        for (const TRegistro& reg : u.registros) {
            regs.push_back(&reg);
            de.push_back(&u);
        }
    std::vector<std::optional<TRecibo>> recibos;
    if (!FBo.Envia(regs, recibos, r.erro)) return false;
    ++r.lotes;
    std::vector<std::pair<const TRegistro*, TSituacao>> respostas;
    for (size_t i = 0; i < regs.size(); ++i) {
        if (!recibos[i]) continue;
        respostas.emplace_back(regs[i], recibos[i]->situacao);
        if (!regs[i]->pendente) continue;
        switch (recibos[i]->situacao) {
            case TSituacao::Gravado:
                ++r.gravados;
                break;
            case TSituacao::JaTinha:
                ++r.jaTinha;
                break;
            case TSituacao::Recusado:
                ++r.recusados;
                r.recusas.push_back(std::string(NomeConjunto(regs[i]->conjunto)) + " " + Chave(*de[i]) +
                                    ": " + recibos[i]->motivo);
                break;
        }
    }
    FLocal.Marca(respostas);
    r.travaMaxMs = FLocal.TravaMs(1);
    r.travaP99Ms = FLocal.TravaMs(0.99);
    r.esperaMaxMs = FLocal.EsperaMaxMs();
    lote.clear();
    return true;
}

TResumo TTransferencia::Executa() {
    TResumo r;
    try {
        r.deLado = FLocal.DeLado();
        const std::vector<TChaveUnidade> pendentes = FLocal.Pendentes();
        if (pendentes.empty()) return r;
        if (!FBo.Entra(r.erro)) {
            r.saida = TSaida::SemRetaguarda;
            r.restantes = int(pendentes.size());
            return r;
        }
        std::vector<TUnidade> lote;
        size_t noLote = 0;
        for (size_t i = 0; i < pendentes.size(); ++i) {
            bool aberta = false;
            TUnidade u = FLocal.Le(pendentes[i], aberta);
            if (aberta) ++r.abertas;
            if (u.registros.empty()) continue;
            if (!lote.empty() && noLote + u.registros.size() > FCfg.maxRegistros) {
                const size_t noLoteAntes = lote.size();
                if (!envia(lote, r)) {
                    r.saida = TSaida::SemRetaguarda;
                    r.restantes = int(noLoteAntes + pendentes.size() - i);
                    FBo.Sai();
                    return r;
                }
                noLote = 0;
            }
            noLote += u.registros.size();
            lote.push_back(std::move(u));
        }
        if (!lote.empty()) {
            const size_t noLoteAntes = lote.size();
            if (!envia(lote, r)) {
                r.saida = TSaida::SemRetaguarda;
                r.restantes = int(noLoteAntes);
                FBo.Sai();
                return r;
            }
        }
        FBo.Sai();
        r.deLado = FLocal.DeLado();
    } catch (const std::exception& e) {
        r.saida = TSaida::FalhaLocal;
        r.erro = e.what();
        return r;
    }
    if (r.recusados > 0) r.saida = TSaida::ComRecusas;
    return r;
}

std::string LinhaLog(const TResumo& r, std::chrono::milliseconds duracao) {
    std::string l = "gravados=" + std::to_string(r.gravados) + " ja=" + std::to_string(r.jaTinha) +
                    " recusados=" + std::to_string(r.recusados) + " lotes=" + std::to_string(r.lotes) +
                    " abertas=" + std::to_string(r.abertas) + " restantes=" + std::to_string(r.restantes) +
                    " de_lado=" + std::to_string(r.deLado) + " saida=" + std::to_string(int(r.saida)) +
                    " ms=" + std::to_string(duracao.count());
    if (r.lotes > 0) {
        char t[96];
        std::snprintf(t, sizeof t, " trava_max_ms=%.2f trava_p99_ms=%.2f espera_max_ms=%.2f", r.travaMaxMs,
                      r.travaP99Ms, r.esperaMaxMs);
        l += t;
    }
    if (!r.erro.empty()) l += " erro=" + r.erro;
    return l;
}

}  // namespace Transf
