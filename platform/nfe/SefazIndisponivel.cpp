#include "platform/nfe/INfceSefaz.h"

namespace {

TRespostaSefaz Indisponivel() {
    TRespostaSefaz r;
    r.situacao = TRespostaSefaz::Situacao::Indisponivel;
    r.erro = "NFC-e: envio à SEFAZ não disponível neste terminal";
    return r;
}

class TSefazIndisponivel : public INfceSefaz {
  public:
    bool Disponivel() const override { return false; }
    void Configura(const TSefazParametros&) override {}
    TRespostaSefaz Autoriza(const std::string&, const std::string&) override { return nao(); }
    TRespostaSefaz ConsultaProtocolo(const std::string&) override { return nao(); }
    TRespostaSefaz EnviaEvento(const std::string&) override { return nao(); }

  private:
    static TRespostaSefaz nao() { return Indisponivel(); }
};

}  // namespace

TRespostaSefaz INfceSefaz::Inutiliza(const std::string&) { return Indisponivel(); }

INfceSefazPtr SefazIndisponivel() { return std::make_shared<TSefazIndisponivel>(); }
