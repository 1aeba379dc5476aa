#include <filesystem>
#include <fstream>

#include "tests/ecf/EcfTeste.h"

// The program stops in the middle of a coupon; at the next start the fiscal core finds the
// printer in the sale state and cancels the coupon (its start-up clean-up).
TEST_F(EcfTeste, ReinicioNoMeioDoCupomFicaEmVendaECancelaLimpa) {
    {
        auto& e = Programado();
        e.AbreCupom("", "", "");
        e.VendeItem("1", "A", "18", 1, Currency(10), {}, "UN", "$", "D");
        e.VendeItem("2", "B", "18", 1, Currency(5), {}, "UN", "$", "D");
        ecf.reset();  // the process is gone; only the memory file remains
    }
    auto& e = Novo();
    EXPECT_EQ(e.Estado(), EstadoECF::Venda);
    EXPECT_EQ(e.Subtotal(), Currency(15));
    EXPECT_EQ(e.NumCupom(), "000001");
    e.CancelaCupom();
    EXPECT_EQ(e.Estado(), EstadoECF::Livre);
    EXPECT_EQ(e.Memoria().Movimento.CancelamentosICMS, Currency(15));
    EXPECT_EQ(e.Memoria().Movimento.VendaLiquida(), Currency());
    VendaSimples(e, Currency(3));
    EXPECT_EQ(e.NumCupom(), "000002");
}

TEST_F(EcfTeste, ReinicioEmPagamentoETabelasPersistem) {
    {
        auto& e = Programado();
        e.DefineAguardaImpressao(true);
        e.AbreCupom("", "", "");
        e.VendeItem("1", "A", "07", 1, Currency(10), {}, "UN", "$", "D");
        e.SubtotalizaCupom({});
        e.EfetuaPagamento("02", Currency(4), "");
        ecf.reset();
    }
    auto& e = Novo();
    EXPECT_EQ(e.Estado(), EstadoECF::Pagamento);
    EXPECT_EQ(e.TotalPago(), Currency(4));
    ASSERT_TRUE(e.AchaFPGDescricao("CARTAO"));
    ASSERT_TRUE(e.AchaICMSAliquota(7, 'T'));
    e.EfetuaPagamento("01", Currency(6), "");
    e.FechaCupom("");
    EXPECT_EQ(e.Estado(), EstadoECF::Livre);
    // No temporary files left beside the memory.
    for (const auto& f : std::filesystem::directory_iterator(pasta + "/dat/ecf"))
        EXPECT_EQ(f.path().filename().string().find(".tmp"), std::string::npos) << f.path();
}

TEST_F(EcfTeste, MemoriaIlegivelNaoAtiva) {
    std::filesystem::create_directories(pasta + "/dat/ecf");
    { std::ofstream(pasta + "/dat/ecf/memoria.json") << "{ corrompida"; }
    EcfVirtual e(Config());
    EXPECT_THROW(e.Ativar(), EcfErro);
    EXPECT_FALSE(e.Ativo());
    EXPECT_EQ(e.Estado(), EstadoECF::NaoInicializada);
}

// Found by fuzz_memoria_fiscal: a grand total of 88 digits is read as a floating number, and
// its conversion into the integer count of the total was undefined behaviour. Such a memory
// is unreadable, as a broken one is; a quantity with decimals still reads.
TEST_F(EcfTeste, NumeroForaDoIntervaloTornaAMemoriaIlegivel) {
    {
        auto& e = Programado();
        e.AbreCupom("", "", "");
        e.VendeItem("1", "A", "18", 1.5, Currency(10), {}, "UN", "$", "D");
        ecf.reset();
    }
    const std::string caminho = pasta + "/dat/ecf/memoria.json";
    std::string texto;
    {
        std::ifstream f(caminho);
        texto.assign(std::istreambuf_iterator<char>(f), {});
    }
    EXPECT_EQ(Novo().Subtotal(), Currency(15));
    ecf.reset();
    const auto gt = texto.find("\"GT\": ");
    ASSERT_NE(gt, std::string::npos) << texto;
    texto.insert(gt + 6, "15" + std::string(86, '0'));
    std::ofstream(caminho, std::ios::trunc) << texto;
    EcfVirtual e(Config());
    EXPECT_THROW(e.Ativar(), EcfErro);
    EXPECT_FALSE(e.Ativo());
}
