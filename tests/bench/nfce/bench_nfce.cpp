// Compose + validate + sign + store one 20-item NFC-e, and the floor measured in the
// same run: one RSA-2048 signature (SHA-1) and one C14N of the same signed note.
#include <benchmark/benchmark.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "common/Paths.h"
#include "entities/tavri.controller.entity.Cupons.h"
#include "entities/tavri.controller.entity.factory.h"
#include "platform/nfe/NfceMotor.h"
#include "platform/nfe/dados/Dados.h"
#include "tests/nfe/NotaTeste.h"
#include "tests/support/CertsTeste.h"
#include "tests/support/Instalacao.h"

namespace {

// Times one 20-item NFC-e through the engine three ways: composed, validated, signed and stored as
// a coupon; the same without the store; and a floor of one C14N plus one RSA SHA-1 signature over
// a note signed once. All three share one Ambiente, built on first use by A(). It configures the
// engine with the copied test certificate, holds the coupon entity, a pre-signed note, the PEM
// private key and a transaction counter.
nfe::TNFCe Nota20() {
    auto n = nfe_teste::Nota();
    const auto base = n.itens[0];
    n.itens.clear();
    for (int i = 0; i < 20; ++i) {
        auto it = base;
        it.cProd = std::to_string(1000 + i);
        it.xProd = "ITEM DE TESTE " + std::to_string(i);
        n.itens.push_back(it);
    }
    // The single payment becomes 20 × 42.30 = 846.00, and the change is cleared.
    n.pags[0].vPag = Currency::FromDouble(42.30 * 20);
    n.vTroco = Currency();
    return n;
}

struct Ambiente {
    InstalacaoTeste inst{true};
    TNfceMotor motor;
    std::shared_ptr<iControllerEntityCupons> cupons;
    std::string assinada;
    EVP_PKEY* chave = nullptr;
    int trn = 0;
    // Any failure in certificate setup or signing throws, so the first benchmark that calls A()
    // stops instead of timing with an unsigned note.
    Ambiente() {
        CopiaCertsTeste(Caminhos::Dat() + "certs", {"a1-moderno.pfx"});
        TNfceParametros p;
        p.emitente = nfe_teste::Emitente();
        p.emitente.CrtDig.Ser = kSerieModerno;
        p.emitente.CrtDig.Sen = kSenhaCertTeste;
        motor.Configura(p);
        if (motor.ConfigCertDig() != 0) throw std::runtime_error(motor.UltimoErro());
        cupons = TControllerEntityFactory::New()->Cupons();
        assinada = motor.GeraXML(Nota20());
        std::string erro;
        if (!motor.AssinaXML(assinada, erro)) throw std::runtime_error(erro);
        FILE* f = fopen((PastaCertsTeste() + "a1-moderno.key").c_str(), "r");
        chave = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
        fclose(f);
    }
};

Ambiente& A() {
    // A function-local static is built once, on the first call, so certificate loading and the
    // first signature stay outside every timing.
    static Ambiente a;
    return a;
}

void BM_NotaCompleta(benchmark::State& st) {
    auto& a = A();
    const auto nota = Nota20();
    for (auto _ : st) {
        std::string xml = a.motor.GeraXML(nota), erro;
        if (!a.motor.ValidaXML(xml, erro)) st.SkipWithError(erro.c_str());
        if (!a.motor.AssinaXML(xml, erro)) st.SkipWithError(erro.c_str());
        // Each iteration stores under a new TRN from the shared counter, so repeated runs never
        // reuse a transaction number. The key is the 44 characters after the 7 of `Id="NFe`.
        const bool ok = a.cupons->Parametros()
                            .Filial(1)
                            .PDV(1)
                            .DHA("20260305080000")
                            .TRN(++a.trn)
                            .SerieSAT("")
                            .DHI("20260305143015")
                            .XML(xml)
                            .Chave(xml.substr(xml.find("Id=\"NFe") + 7, 44))
                            .CUP(123)
                            .Sessao(0)
                            .Status("A")
                            .EndParametros()
                            .SalvarXML();
        if (!ok) st.SkipWithError("não gravou");
        benchmark::DoNotOptimize(xml);
    }
}
BENCHMARK(BM_NotaCompleta)->Unit(benchmark::kMillisecond);

// The same without the store (what the engine itself costs).
void BM_NotaSemGravar(benchmark::State& st) {
    auto& a = A();
    const auto nota = Nota20();
    for (auto _ : st) {
        std::string xml = a.motor.GeraXML(nota), erro;
        // Because of the short-circuit, signing is skipped when validation fails, and erro then
        // holds the validation message.
        if (!a.motor.ValidaXML(xml, erro) || !a.motor.AssinaXML(xml, erro)) st.SkipWithError(erro.c_str());
        benchmark::DoNotOptimize(xml);
    }
}
BENCHMARK(BM_NotaSemGravar)->Unit(benchmark::kMillisecond);

// The floor: one RSA-2048 SHA-1 signature and one C14N of the signed note.
void BM_Piso(benchmark::State& st) {
    auto& a = A();
    const std::string dados(256, 'x');
    for (auto _ : st) {
        // The signed note is parsed again in every iteration with network access off, so parsing
        // counts toward the floor.
        xmlDocPtr doc =
            xmlReadMemory(a.assinada.data(), int(a.assinada.size()), "n.xml", "UTF-8", XML_PARSE_NONET);
        xmlChar* c14n = nullptr;
        // A null node set canonicalises the whole document in C14N 1.0 without comments, and n is
        // the byte length that gets signed.
        const int n = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &c14n);
        EVP_MD_CTX* md = EVP_MD_CTX_new();
        // len enters as the buffer's capacity and comes back as the signature's real length, 256
        // bytes for an RSA-2048 key.
        size_t len = 512;
        unsigned char sig[512];
        EVP_DigestSignInit(md, nullptr, EVP_sha1(), nullptr, a.chave);
        EVP_DigestSign(md, sig, &len, c14n, size_t(n));
        EVP_MD_CTX_free(md);
        xmlFree(c14n);
        xmlFreeDoc(doc);
        benchmark::DoNotOptimize(len);
    }
}
BENCHMARK(BM_Piso)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
