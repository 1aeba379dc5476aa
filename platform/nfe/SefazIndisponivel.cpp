#include "platform/nfe/INfceSefaz.h"

namespace {

class TSefazIndisponivel : public INfceSefaz {
  public:
    bool Disponivel() const override { return false; }
    void Configura(const TSefazParametros&) override {}
    TRespostaSefaz Autoriza(const std::string&, const std::string&) override { return nao(); }
    TRespostaSefaz ConsultaProtocolo(const std::string&) override { return nao(); }
    TRespostaSefaz EnviaEvento(const std::string&) override { return nao(); }

  private:
    static TRespostaSefaz nao() {
        TRespostaSefaz r;
        r.situacao = TRespostaSefaz::Situacao::Indisponivel;
        r.erro = "NFC-e: envio à SEFAZ não disponível neste terminal";
        return r;
    }
};

}  // namespace

INfceSefazPtr SefazIndisponivel() { return std::make_shared<TSefazIndisponivel>(); }
