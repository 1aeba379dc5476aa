// Downloads the items catalogue from the back-office stand-in on loopback and
// reads every row (typed, as the download does) without storing it.
// Reports wall time, rows, bytes on the wire and the peak resident memory of
// this process. Targets: 1,000,000 items in under 30 s and under 1 GiB.
//
//   bench_download [--items N]
// The answer travels gzip-compressed, as the terminal always asks for it.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ServidorBO.h"
#include "backoffice/Token.h"
#include "backoffice/tavri.controller.servicos.factory.h"
#include "backoffice/uAuth.h"
#include "common/Paths.h"

namespace {
using Relogio = std::chrono::steady_clock;

double Segundos(Relogio::time_point a) { return std::chrono::duration<double>(Relogio::now() - a).count(); }

long PicoRssKiB() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

// Reads the fields the item download maps, as it maps them.
class LeItens : public rest::IDataSetSink {
  public:
    int64_t linhas = 0, total = 0;
    Currency soma;
    void Inicio(const rest::TCamposPtr&, int64_t t) override { total = t; }
    void Linha(const rest::TLinha& l) override {
        volatile int cod = l.FieldByName("PreCod").AsInteger();
        volatile int64_t cba = l.FieldByName("PreCba").AsLargeInt();
        std::string dsc = l.FieldByName("PreDsc").AsString() + " " + l.FieldByName("PreRef").AsString();
        soma += l.FieldByName("PreVnd").AsCurrency();
        volatile double f = l.FieldByName("PreDscMax").AsFloat() + l.FieldByName("PreImpFed").AsFloat();
        (void)cod;
        (void)cba;
        (void)f;
        ++linhas;
    }
};
}  // namespace

int main(int argc, char** argv) {
    int itens = 1000000;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--items") && i + 1 < argc) itens = std::atoi(argv[++i]);

    PastaTemp tmp;
    const std::string dados = tmp.Caminho() + "/dados";
    auto t0 = Relogio::now();
    std::string cmd = "/usr/bin/python3 " + ServidorBO::DirFonte() +
                      "/tools/backoffice-server/gerador.py --saida " + dados + " --items " +
                      std::to_string(itens);
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "gerador.py falhou\n");
        return 1;
    }
    std::printf("catálogo gerado: %d itens em %.1f s\n", itens, Segundos(t0));

    t0 = Relogio::now();
    ServidorBO srv;
    srv.Inicia({"--prepare", "--cache", tmp.Caminho() + "/cache"}, dados);
    std::printf("servidor pronto (respostas preparadas) em %.1f s\n", Segundos(t0));

    std::filesystem::create_directories(tmp.Caminho() + "/pdv/log");
    Caminhos::DefineRaiz(tmp.Caminho() + "/pdv");
    const int porta = srv.Porta();
    DefineFonteCfgServidor([porta] {
        TCfgServidor c = LeCfgServidor(Caminhos::ConfigIni());
        c.Primario = "127.0.0.1";
        c.Porta = porta;
        return c;
    });

    long rssAntes = PicoRssKiB();
    std::string token = PegaToken(1, 1, "SAT");
    auto carga = TControllerServicoFactory::New()->CargaInicial();
    carga->Token(token);
    LeItens leitor;
    t0 = Relogio::now();
    bool ok = carga->Produtos(&leitor);
    double s = Segundos(t0);
    Deslogar(token);
    if (!ok) {
        std::string e, n;
        carga->Servico().Erro(e);
        carga->Servico().Native(n);
        std::fprintf(stderr, "falhou: %s - %s\n", e.c_str(), n.c_str());
        return 1;
    }
    std::printf("download: %lld linhas (anunciadas %lld) em %.2f s = %.0f linhas/s\n",
                (long long)leitor.linhas, (long long)leitor.total, s, leitor.linhas / s);
    std::printf("pico de memória residente: %.1f MiB (antes do download %.1f MiB)\n", PicoRssKiB() / 1024.0,
                rssAntes / 1024.0);
    std::printf("soma de PreVnd: %s\n", leitor.soma.ToString().c_str());
    srv.Para();
    return leitor.linhas == itens ? 0 : 2;
}
