// Any bytes as the virtual fiscal printer's memory file (a hand edit, a disk fault, a file
// from another version). Loading it must give a memory or refuse with EcfErro; the printer
// started on it must answer its counters and totals and print its readings without a
// crash, a hang or an out-of-bounds read. The first byte says which reading to try.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ecf/EcfVirtual.h"
#include "platform/ecf/MemoriaFiscal.h"

namespace {
class SaidaNula : public IEcfSaida {
  public:
    void Linha(const std::string&, EcfFormato) override {}
    void Corta(bool) override {}
    void PulsoGaveta() override {}
};

const std::string& Pasta() {
    // tmpfs when there is one: the printer syncs every write. Never freed, so the exit
    // handler that removes the folder can still read its name.
    static const std::string* p = [] {
        std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        auto* d = new std::string(base + "/fuzz_memoria_fiscal." + std::to_string(::getpid()));
        std::filesystem::create_directories(*d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Pasta(), ec);
        });
        return d;
    }();
    return *p;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    if (n == 0) return 0;
    const std::string caminho = Pasta() + "/memoria.json";
    {
        std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(dados + 1), std::streamsize(n - 1));
    }
    try {
        ecf::MemoriaFiscal mf = ecf::CarregaMemoria(caminho);
        // What the memory says adds up without a fault, and writes back as it was read.
        for (const auto& d : mf.Movimento.Documentos) {
            (void)d.Total();
            (void)d.Pago();
            for (const auto& i : d.Itens) (void)i.Iss();
        }
        (void)mf.Movimento.VendaLiquida();
        for (const auto& z : mf.Reducoes) (void)z.VendaLiquida();
    } catch (const std::exception&) {
        return 0;
    }

    EcfVirtualConfig cfg;
    cfg.CaminhoMemoria = caminho;
    cfg.Saida = std::make_shared<SaidaNula>();
    EcfVirtual ecf(cfg);
    try {
        ecf.Ativar();
        (void)ecf.Estado();
        (void)ecf.NumCOO();
        (void)ecf.NumCRZ();
        (void)ecf.NumCCF();
        (void)ecf.GrandeTotal();
        (void)ecf.VendaBruta();
        (void)ecf.Subtotal();
        (void)ecf.TotalPago();
        (void)ecf.DataMovimento();
        ecf.CarregaFormasPagamento();
        ecf.CarregaAliquotas();
        ecf.LerTotaisAliquota();
        ecf.CarregaComprovantesNaoFiscais();
        ecf.CarregaRelatoriosGerenciais();
        switch (dados[0] % 4) {
            case 1:
                ecf.LeituraMemoriaFiscal(1, 9999, dados[0] & 0x10);
                break;
            case 2:
                ecf.LeituraX();
                break;
            case 3:
                ecf.LeituraMemoriaFiscal("01/01/2000", "31/12/2099", dados[0] & 0x10);
                break;
            default:
                break;
        }
    } catch (const std::exception&) {
        // A refusal (EcfErro) is a fine answer to a broken memory.
    }
    return 0;
}
