#include "tests/support/DependenciasTeste.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "common/Pastas.h"
#include "common/Paths.h"
#include "store/uDM.h"

namespace {

std::mutex gMutex;
TFabricaDispositivos gFabrica;

TFabricaDispositivos instalada() {
    std::lock_guard<std::mutex> l(gMutex);
    return gFabrica;
}

// The operator port installed for the process at each call.
class OperadorDoProcesso : public IOperador {
  public:
    void Status(const std::string& t) override { Operador().Status(t); }
    void MostraErro() override { Operador().MostraErro(); }
    void ProcessMessages() override { Operador().ProcessMessages(); }
    bool KeyIsDown(int tecla) override { return Operador().KeyIsDown(tecla); }
    void Espera(int ms) override { Operador().Espera(ms); }
    void AcoCfeAbre(const std::string& o) override { Operador().AcoCfeAbre(o); }
    void AcoCfeMostra(const std::string& t, const std::string& l) override { Operador().AcoCfeMostra(t, l); }
    void AcoCfeMostraCrt(const std::string& t) override { Operador().AcoCfeMostraCrt(t); }
    void AcoCfeMostraCrtValidade(const std::string& t, double v) override {
        Operador().AcoCfeMostraCrtValidade(t, v);
    }
    void AcoCfeFecha() override { Operador().AcoCfeFecha(); }
    void EnviandoEmailAbre(const std::string& e) override { Operador().EnviandoEmailAbre(e); }
    void EnviandoEmailFecha() override { Operador().EnviandoEmailFecha(); }
    void TfMessQPara(const std::string& l1, const std::string& l2) override {
        Operador().TfMessQPara(l1, l2);
    }
    bool TFMessageFec(const std::string& t, const std::string& l1, const std::string& l2) override {
        return Operador().TFMessageFec(t, l1, l2);
    }
    void TfMessNPara(const std::string& l1, const std::string& l2, int ms) override {
        Operador().TfMessNPara(l1, l2, ms);
    }
    void TfMessNParaContagem(const std::string& t, const std::string& l1, const std::string& l2,
                             int s) override {
        Operador().TfMessNParaContagem(t, l1, l2, s);
    }
    double TfQuant(int d) override { return Operador().TfQuant(d); }
    Currency TFTotal() override { return Operador().TFTotal(); }
    Currency TFPegVnd(const std::string& t, const std::string& r) override {
        return Operador().TFPegVnd(t, r);
    }
    void TfMessQParaTempo(const std::string& l1, const std::string& l2, int s) override {
        Operador().TfMessQParaTempo(l1, l2, s);
    }
    TIdOper PedeUsuario() override { return Operador().PedeUsuario(); }
    TRespSangria PedeSangria(const std::string& l, const std::string& m) override {
        return Operador().PedeSangria(l, m);
    }
    bool TFMessageSan(const std::string& t, const std::string& m, const std::string& r,
                      const std::string& d) override {
        return Operador().TFMessageSan(t, m, r, d);
    }
    int PedeTransacao(const std::string& o, const std::string& d, const std::string& m) override {
        return Operador().PedeTransacao(o, d, m);
    }
    TRespCancelamento ConfirmaCancelamento(const std::string& p) override {
        return Operador().ConfirmaCancelamento(p);
    }
    TRespDatas PedeDataArquivoFiscal() override { return Operador().PedeDataArquivoFiscal(); }
    TRespDatas PedePeriodoExpXML() override { return Operador().PedePeriodoExpXML(); }
    TRespDatas PedeLeituraMemoriaFiscal() override { return Operador().PedeLeituraMemoriaFiscal(); }
    std::string PedeDocAlcool() override { return Operador().PedeDocAlcool(); }
    std::string PesquisaItem(const std::string& l) override { return Operador().PesquisaItem(l); }
    TRespItemDev EscolheItemDev(int p, const std::string& d, int t) override {
        return Operador().EscolheItemDev(p, d, t);
    }
    TIdOper EscolheVendedor() override { return Operador().EscolheVendedor(); }
    int EscolheLinha(const std::string& t, const std::vector<std::string>& l) override {
        return Operador().EscolheLinha(t, l);
    }
    TIdCons IdentificaConsumidor() override { return Operador().IdentificaConsumidor(); }
    Currency PedeDesconto(Currency total) override { return Operador().PedeDesconto(total); }
};

// The system port installed for the process at each call.
class SistemaDoProcesso : public ISistema {
  public:
    std::chrono::system_clock::time_point Agora() const override { return Sistema().Agora(); }
    long long IdleMs() const override { return Sistema().IdleMs(); }
    bool AcertaRelogio(std::chrono::system_clock::time_point t) override {
        return Sistema().AcertaRelogio(t);
    }
    bool RelogioSincronizado() const override { return Sistema().RelogioSincronizado(); }
    bool IniciaPrograma(const std::string& c, const std::vector<std::string>& a) override {
        return Sistema().IniciaPrograma(c, a);
    }
    long long IniciaProcesso(const std::string& c, const std::vector<std::string>& a) override {
        return Sistema().IniciaProcesso(c, a);
    }
    std::optional<int> FimDoProcesso(long long id) override { return Sistema().FimDoProcesso(id); }
    bool Desliga() override { return Sistema().Desliga(); }
};

// The data module's part of a record, when it exists.
std::optional<TDependenciasEcf> doDM() {
    if (!DMCriado()) return std::nullopt;
    TDependenciasEcf d;
    LigaAoDM(d, DM());
    return d;
}

}  // namespace

void DefineFabricaDispositivos(TFabricaDispositivos f) {
    std::lock_guard<std::mutex> l(gMutex);
    gFabrica = std::move(f);
}

TFabricaDispositivos FabricaDispositivos() {
    return CompletaFabrica(instalada(), FabricaPadrao(TPastas(Caminhos::Raiz())));
}

ISistemaPtr RelogioDoProcesso() { return std::make_shared<SistemaDoProcesso>(); }

TDependenciasEcf DependenciasDeTeste(const std::string& raiz, IOperadorPtr operador, ISistemaPtr relogio,
                                     TSQLiteConexaoPtr banco) {
    TDependenciasEcf d;
    d.raiz = raiz;
    d.operador = std::move(operador);
    d.sistema = std::move(relogio);
    d.banco = std::move(banco);
    d.dispositivos = CompletaFabrica(instalada(), FabricaPadrao(TPastas(raiz)));
    d.sistemaAlterado = [] {};
    d.configuracaoLida = [](const TConfiguracaoLida&) {};
    d.saldoCliente = [](int, double&) { return -1; };
    return d;
}

TDependenciasEcf DependenciasDoProcesso() {
    TDependenciasEcf d;
    d.raiz = Caminhos::Raiz();
    d.operador = std::make_shared<OperadorDoProcesso>();
    d.sistema = RelogioDoProcesso();
    if (DMCriado()) {
        d.banco = DM().dbPDV;
    } else {
        const std::string arquivo = TPastas(d.raiz).TavriDat();
        if (!std::filesystem::exists(arquivo))
            throw std::runtime_error("DependenciasDoProcesso: sem banco em " + arquivo);
        d.banco = std::make_shared<TSQLiteConexao>(arquivo);
    }
    d.dispositivos.Sat = [] { return FabricaDispositivos().Sat(); };
    d.dispositivos.PacoteSat = [](const std::string& m) { return FabricaDispositivos().PacoteSat(m); };
    d.dispositivos.Nfce = [] { return FabricaDispositivos().Nfce(); };
    d.dispositivos.Tef = [] { return FabricaDispositivos().Tef(); };
    d.dispositivos.Ecf = [](const std::string& m) { return FabricaDispositivos().Ecf(m); };
    // The data module's hooks (LigaAoDM) while it exists.
    d.sistemaAlterado = [] {
        if (auto dm = doDM()) dm->sistemaAlterado();
    };
    d.configuracaoLida = [](const TConfiguracaoLida& c) {
        if (auto dm = doDM()) dm->configuracaoLida(c);
    };
    d.saldoCliente = [](int cliente, double& saldo) {
        auto dm = doDM();
        return dm ? dm->saldoCliente(cliente, saldo) : -1;
    };
    return d;
}
