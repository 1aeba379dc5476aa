#pragma once
// The file-exchange client of the "TEF Dial" and "TEF Discado" manager families.
//
// One exchange: the request is written as "IntPos.tmp" in the manager's request folder
// and renamed to "IntPos.001", so the manager never reads half a file; the manager
// acknowledges with "IntPos.Sts" in its answer folder (waited esperaStatusMs, 7 s:
// nothing means the manager is not running) and then answers with "IntPos.001" there.
// Both carry the request's operation id (001-000); a file with another id is left
// over from an earlier exchange and is thrown away, never taken as this answer.
// CNF and NCN are answered by the status file alone.
//
// The journal: an approved answer that expects a confirmation is written to
// <pastaEstado>/pend-<id>.001 (the answer's own fields and the caller's reference and
// step) before the caller hears of it, and leaves the journal only once confirmed or
// undone, so a power cut at any point can be resumed.
#include <functional>
#include <optional>
#include <string>

#include "platform/tef/ITef.h"
#include "platform/tef/IntPos.h"

namespace zorbal::tef {

class TTefArquivos : public ITef {
  public:
    TTefArquivos() = default;

    bool Disponivel() const override;
    void Configura(const TTefParametros& p) override { p_ = p; }
    const TTefParametros& Parametros() const override { return p_; }
    std::string MotivoIndisponivel() const override;
    void DefineAguarda(std::function<void()> aguarda) override { aguarda_ = std::move(aguarda); }

    [[nodiscard]] TTefSituacao Ativa() override;
    [[nodiscard]] TTefTransacao Cartao(const std::string& referencia, const std::string& documento,
                                       Currency valor) override;
    [[nodiscard]] TTefTransacao Administrativa(const std::string& referencia) override;
    [[nodiscard]] TTefTransacao Cancela(const TTefTransacao& original) override;
    [[nodiscard]] bool MarcaFechada(const std::string& id) override;
    [[nodiscard]] bool Confirma(const TTefTransacao& t) override;
    [[nodiscard]] bool Desfaz(const TTefTransacao& t) override;
    std::vector<TTefTransacao> Pendentes() override;

    // Milliseconds spent waiting for the manager in the last exchange (for measurements:
    // what remains of a transaction's time is the terminal's own).
    double UltimaEsperaMs() const { return esperaMs_; }
    // The same summed over every exchange of this client.
    double EsperaTotalMs() const { return esperaTotalMs_; }

    // The transaction an answer describes (exposed for the parser's tests).
    static TTefTransacao DaResposta(const TIntPos& r, TTefFormatoValor f);

  private:
    struct TTroca {
        TTefSituacao situacao = TTefSituacao::ErroLocal;
        std::optional<TIntPos> resposta;
    };
    TTroca Troca(TIntPos pedido, bool comResposta);
    TTroca TrocaArquivos(TIntPos pedido, bool comResposta);
    std::string NovoId();
    bool GravaDiario(const TTefTransacao& t, const TIntPos& resposta, TTefEtapa etapa);
    void TiraDiario(const std::string& id);
    TTefTransacao Finaliza(const std::string& comando, const TTefTransacao& t);
    TTefTransacao Pedido(const std::string& comando, const std::string& referencia,
                         const std::string& documento, std::optional<Currency> valor);

    TTefParametros p_;
    std::function<void()> aguarda_;
    double esperaMs_ = 0;
    double esperaTotalMs_ = 0;
};

}  // namespace zorbal::tef
