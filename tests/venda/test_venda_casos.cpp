// The unusual cases of the sale flow, as tables.
#include "tests/venda/VendaTeste.h"

namespace venda_teste {
namespace {

// ---- refused lines ------------------------------------------------------------------------------

struct CasoRecusa {
    const char* nome;
    double qtd;
    int64_t vnd, tot;  // cents
};
void PrintTo(const CasoRecusa& c, std::ostream* os) { *os << c.nome; }
class ItemRecusado : public VendaTeste, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(ItemRecusado, NaoMudaNenhumTotal) {
    Prepara(kNFiscPos);
    ASSERT_EQ(Vende(Item("1", "LEITE", 1, Currency::FromCents(500))), 0);
    auto l = Item("2", "ZERO", GetParam().qtd, Currency::FromCents(GetParam().vnd));
    l.tot = Currency::FromCents(GetParam().tot);
    ecf->DefineLinha(l);
    EXPECT_EQ(ecf->vender(), TResVenda::Recusada);
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(500));
    EXPECT_EQ(ecf->Itens(), 1);
}

INSTANTIATE_TEST_SUITE_P(Casos, ItemRecusado,
                         ::testing::Values(CasoRecusa{"QuantidadeZero", 0, 500, 500},
                                           CasoRecusa{"PrecoZero", 1, 0, 500},
                                           CasoRecusa{"TotalZero", 1, 500, 0}),
                         [](const auto& i) { return std::string(i.param.nome); });

// ---- item count ---------------------------------------------------------------------------------

struct CasoContagem {
    const char* nome;
    const char* tip;
    double qtd;
    int conta;          // after ringing it up
    int depoisCancela;  // after cancelling it
};
void PrintTo(const CasoContagem& c, std::ostream* os) { *os << c.nome; }
class ContagemItens : public VendaTeste, public ::testing::WithParamInterface<CasoContagem> {};

TEST_P(ContagemItens, ContaECancela) {
    Prepara(kNFiscPos);
    ASSERT_EQ(Vende(Item("9", "BASE", 1, Currency::FromCents(100))), 0);  // one unit already in
    ASSERT_EQ(Vende(Item("1", "ITEM", GetParam().qtd, Currency::FromCents(400), GetParam().tip)), 0);
    EXPECT_EQ(ecf->Itens(), 1 + GetParam().conta);
    ASSERT_EQ(ecf->CncIte(2), TResCncIte::Cancelado);
    EXPECT_EQ(ecf->Itens(), 1 + GetParam().depoisCancela);
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(100));
}

INSTANTIATE_TEST_SUITE_P(Casos, ContagemItens,
                         ::testing::Values(CasoContagem{"TresUnidades", "N", 3, 3, 0},
                                           CasoContagem{"MeiaUnidade", "N", 0.5, 1, 0},
                                           CasoContagem{"PesadoContaUm", "P", 2.75, 1, 0},
                                           CasoContagem{"DuasEMeiaBaixaDuas", "N", 2.5, 2, 0},
                                           CasoContagem{"TresEMeiaBaixaTres", "N", 3.5, 3, 0}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(VendaTeste, CancelarItemInexistenteOuJaCanceladoEErro) {
    Prepara(kNFiscPos);
    ASSERT_EQ(Vende(Item("1", "LEITE", 1, Currency::FromCents(500))), 0);
    EXPECT_EQ(ecf->CncIte(7), TResCncIte::NaoCancelado);
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(500));
    // A line cancelled once is not taken off the totals a second time.
    ASSERT_EQ(Vende(Item("2", "PAO", 1, Currency::FromCents(300))), 0);
    ASSERT_EQ(ecf->CncIte(2), TResCncIte::Cancelado);
    EXPECT_EQ(ecf->CncIte(2), TResCncIte::NaoCancelado);
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(500));
    EXPECT_EQ(ecf->Itens(), 1);
}

// ---- paid test ----------------------------------------------------------------------------------

struct CasoPago {
    const char* nome;
    int64_t pagoRaw;  // ten-thousandths
    int pago;
    int64_t trocoRaw;
};
void PrintTo(const CasoPago& c, std::ostream* os) { *os << c.nome; }
class Tolerancia : public VendaTeste, public ::testing::WithParamInterface<CasoPago> {};

TEST_P(Tolerancia, MenosDeUmCentavoContaComoPago) {
    Prepara(kNFiscPos);
    ecf->SetTotCup(Currency::FromCents(1000));
    ecf->SetTotPag(Currency::FromRaw(GetParam().pagoRaw));
    EXPECT_EQ(CodigoResultado(ecf->JaPago(2)), GetParam().pago);
    if (GetParam().pago) EXPECT_EQ(ecf->UltTrc(), Currency::FromRaw(GetParam().trocoRaw));
}

INSTANTIATE_TEST_SUITE_P(Casos, Tolerancia,
                         ::testing::Values(CasoPago{"FaltaMeioCentavo", 99950, 1, 50},
                                           CasoPago{"FaltaUmCentavo", 99900, 0, 0},
                                           CasoPago{"Exato", 100000, 1, 0},
                                           CasoPago{"ComTroco", 120000, 1, 20000}),
                         [](const auto& i) { return std::string(i.param.nome); });

// ---- discount and surcharge, then cash ------------------------------------------------------------

struct CasoDesconto {
    const char* nome;
    std::string config;
    int64_t des;    // cents; negative = surcharge
    int64_t pagar;  // cents that complete the payment
};
void PrintTo(const CasoDesconto& c, std::ostream* os) { *os << c.nome; }
class DescontoEDinheiro : public VendaTeste, public ::testing::WithParamInterface<CasoDesconto> {};

TEST_P(DescontoEDinheiro, CabecalhoComSubtotalDescontoETotal) {
    Prepara(GetParam().config);
    ASSERT_EQ(Vende(Item("1", "CESTA", 1, Currency::FromCents(1000))), 0);
    const int trn = ecf->Trn();
    ecf->SetDesconto(Currency::FromCents(GetParam().des));
    EXPECT_EQ(ecf->TotPag(), Currency::FromCents(GetParam().des));
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(GetParam().pagar - 1)), 0);
    EXPECT_EQ(ecf->JaPago(2), TResJaPago::Falta);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(1)), 0);
    ASSERT_EQ(ecf->JaPago(2), TResJaPago::Pago);
    EXPECT_EQ(ecf->UltTrc(), Currency());
    ASSERT_EQ(Encerra(), 0);
    auto cab = Sql("select PagSub,PagDes,PagTot from cdcup00c where PagDHA=? and PagTrn=?", {kDHA, trn});
    EXPECT_EQ(cab->FieldByName("PagSub").AsCurrency(), Currency::FromCents(1000));
    EXPECT_EQ(cab->FieldByName("PagDes").AsCurrency(), Currency::FromCents(GetParam().des));
    EXPECT_EQ(cab->FieldByName("PagTot").AsCurrency(), Currency::FromCents(GetParam().pagar));
}

INSTANTIATE_TEST_SUITE_P(Casos, DescontoEDinheiro,
                         ::testing::Values(CasoDesconto{"DescontoNaoFiscal", kNFiscPos, 200, 800},
                                           CasoDesconto{"DescontoFiscal", kEcf, 200, 800},
                                           CasoDesconto{"AcrescimoNaoFiscal", kNFiscPos, -150, 1150},
                                           CasoDesconto{"AcrescimoFiscal", kEcf, -150, 1150}),
                         [](const auto& i) { return std::string(i.param.nome); });

// ---- kinds that never count as paid ---------------------------------------------------------------

struct CasoEspecie {
    const char* esp;
    bool conta;
};
void PrintTo(const CasoEspecie& c, std::ostream* os) { *os << c.esp; }
class EspeciePaga : public VendaTeste, public ::testing::WithParamInterface<CasoEspecie> {};

TEST_P(EspeciePaga, SomaOuNaoAoPago) {
    Prepara(kNFiscPos);
    ASSERT_EQ(Vende(Item("1", "CESTA", 1, Currency::FromCents(1000))), 0);
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(ecf->pagar(GetParam().esp, Currency::FromCents(300), 2), TResPagar::Aceito);
    EXPECT_EQ(ecf->TotPag(), GetParam().conta ? Currency::FromCents(300) : Currency());
}

INSTANTIATE_TEST_SUITE_P(Casos, EspeciePaga,
                         ::testing::Values(CasoEspecie{"TRC", false}, CasoEspecie{"DSC", false},
                                           CasoEspecie{"DES", true}, CasoEspecie{"DIN", true},
                                           CasoEspecie{"CHQ", true}),
                         [](const auto& i) { return std::string(i.param.esp); });

TEST_F(VendaTeste, ValorComFracaoDeCentavoPagaTruncado) {
    Prepara(kNFiscPos);
    ASSERT_EQ(Vende(Item("1", "CESTA", 1, Currency::FromCents(1000))), 0);
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(ecf->pagar("DIN", Currency::FromRaw(99999), 2), TResPagar::Aceito);  // 9.9999
    EXPECT_EQ(ecf->TotPag(), Currency::FromCents(999));
}

// ---- approximate taxes on the fiscal printer --------------------------------------------------------

TEST_F(VendaTeste, LinhasDeTributosAproximados) {
    Prepara(kEcf);
    ASSERT_EQ(Vende(Item("1", "PRODUTO", 1, Currency::FromCents(1000), "N", 15, 0, 2)), 0);
    EXPECT_EQ(ecf->ImpFed(), Currency::FromCents(150));
    EXPECT_EQ(ecf->ImpEst(), Currency());
    EXPECT_EQ(ecf->ImpMun(), Currency::FromCents(20));
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(1000)), 0);
    ASSERT_EQ(Encerra(), 0);
    const std::string b = Bobina();
    const auto fed = b.find("Val Aprox Trib : FEDERAIS R$ 1,50 (15,00%)");
    // The source on a line of its own: nothing of the footer is cut at the 48 columns.
    const auto mun = b.find("Val Aprox Trib : MUNICIPAIS R$ 0,20 (2,00%)");
    const auto fonte = b.find("Fonte:IBPT");
    EXPECT_EQ(b.find("(2,00%) Font"), std::string::npos) << b;
    EXPECT_NE(fed, std::string::npos) << b;
    EXPECT_NE(mun, std::string::npos) << b;
    EXPECT_NE(fonte, std::string::npos) << b;
    EXPECT_LT(fed, mun);
    EXPECT_LT(mun, fonte);
    EXPECT_EQ(b.find("ESTADUAIS"), std::string::npos);
}

// ---- debt acknowledgement ----------------------------------------------------------------------------

struct CasoDivida {
    const char* nome;
    std::string config;
    int indice;
    bool fiscal;
};
void PrintTo(const CasoDivida& c, std::ostream* os) { *os << c.nome; }
class Divida : public VendaTeste, public ::testing::WithParamInterface<CasoDivida> {};

TEST_P(Divida, ReconhecimentoSoComIndiceDoRecibo) {
    std::string cfg = GetParam().config;
    cfg.insert(cfg.find("\n") + 1, "INDICE DO RECIBO=" + std::to_string(GetParam().indice) + "\n");
    Prepara(cfg);
    ecf->SetConsNom("JOAO DA SILVA");
    ASSERT_EQ(Vende(Item("1", "CESTA", 1, Currency::FromCents(1000))), 0);
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("COR", Currency::FromCents(1000)), 0);
    EXPECT_EQ(ecf->Vinc().val, 10.0);
    ASSERT_EQ(Encerra(), 0);
    const std::string saida = GetParam().fiscal ? Bobina() : Recibo();
    const auto pos = saida.find("RECONHECO A DIVIDA REPRESENTADA NESTE");
    if (GetParam().indice == 0) {
        EXPECT_EQ(pos, std::string::npos) << saida;
        return;
    }
    ASSERT_NE(pos, std::string::npos) << saida;
    EXPECT_GT(pos, saida.find("CESTA"));
    for (const char* l : {"DOCUMENTO QUE SE REFERE A MERCADORIAS", "ADQUIRIDAS CONFORME CUPOM ACIMA",
                          "-------------------------------", "JOAO DA SILVA"})
        EXPECT_NE(saida.find(l, pos), std::string::npos) << l;
}

INSTANTIATE_TEST_SUITE_P(Casos, Divida,
                         ::testing::Values(CasoDivida{"NaoFiscalSemIndice", kNFiscPos, 0, false},
                                           CasoDivida{"NaoFiscalComIndice", kNFiscPos, 1, false},
                                           CasoDivida{"FiscalSemIndice", kEcf, 0, true},
                                           CasoDivida{"FiscalComIndice", kEcf, 1, true}),
                         [](const auto& i) { return std::string(i.param.nome); });

// ---- device switching ---------------------------------------------------------------------------------

struct CasoDual {
    const char* nome;
    bool dual;
    int forcado;
    int resposta;
    const char* depois;  // ImpNow after the call
};
void PrintTo(const CasoDual& c, std::ostream* os) { *os << c.nome; }
class TrocaDual : public VendaTeste, public ::testing::WithParamInterface<CasoDual> {};

TEST_P(TrocaDual, AlternaOuForca) {
    Prepara(GetParam().dual ? kDual : kEcf);
    EXPECT_EQ(ecf->SwitchDual(GetParam().forcado), GetParam().resposta);
    EXPECT_EQ(ecf->ImpNow(), GetParam().depois);
    EXPECT_EQ(ecf->ConsultDual(), std::string(GetParam().depois) == "NFISC" ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, TrocaDual,
                         ::testing::Values(CasoDual{"SemDualNadaMuda", false, -1, 0, "BEMATECH"},
                                           CasoDual{"AlternaParaNaoFiscal", true, -1, 1, "NFISC"},
                                           CasoDual{"ForcaFiscal", true, 0, 0, "BEMATECH"},
                                           CasoDual{"ForcaNaoFiscal", true, 1, 1, "NFISC"}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(VendaTeste, ToAntesDepoisDeDuasTrocasVoltaSoAUltima) {
    Prepara(kDual);
    EXPECT_EQ(ecf->ToNFisc(), 1);
    EXPECT_EQ(ecf->ToFisc(), 1);
    EXPECT_EQ(ecf->ToAntes(), 2);  // the device current before the last switch
    EXPECT_EQ(ecf->ImpNow(), "NFISC");
    EXPECT_EQ(ecf->ToAntes(), 0);
    EXPECT_EQ(ecf->ImpNow(), "NFISC");
}

TEST_F(VendaTeste, ToNFiscSemImpressoraNaoFiscal) {
    Prepara(kEcf);
    EXPECT_EQ(ecf->ToNFisc(), 0);
    EXPECT_EQ(ecf->ToAntes(), 0);
    EXPECT_EQ(ecf->ImpNow(), "BEMATECH");
}

// ---- replay of sales that are not to be printed ---------------------------------------------------------

struct CasoReimp {
    const char* nome;
    const char* sql;  // what makes the stored sale not printable
};
void PrintTo(const CasoReimp& c, std::ostream* os) { *os << c.nome; }
class ReimprimeNada : public VendaTeste, public ::testing::WithParamInterface<CasoReimp> {};

TEST_P(ReimprimeNada, NadaImpressoEConsumidorLimpo) {
    Prepara(kNFiscPos);
    ASSERT_EQ(Vende(Item("1", "CESTA", 1, Currency::FromCents(1000))), 0);
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(1000)), 0);
    ASSERT_EQ(Encerra(), 0);
    const int trn = ecf->UltTrn();
    DM().dbPDV->Executa(GetParam().sql, {trn});
    const std::string antes = Recibo();
    ecf->SetConsCpf("12345678909");
    ecf->SetOnLine(99);
    EXPECT_EQ(ecf->ReImprime(trn, 1, "S"), TResReImprime::Feito);
    EXPECT_EQ(Recibo(), antes);
    EXPECT_EQ(ecf->ConsCpf(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ReimprimeNada,
    ::testing::Values(CasoReimp{"Cancelada", "update cdcup00c set PagDev='S' where PagTrn=?"},
                      CasoReimp{"TotalZero", "update cdcup00c set PagTot=0 where PagTrn=?"}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---- boxes ------------------------------------------------------------------------------------------------

TEST_F(VendaTeste, GetTrn4CxRespondeOCaixaPedido) {
    Prepara(kNFiscPos, "[SISTEMA]\nMULTI=SIM\n");
    ecf->SetCaixa(3);
    ASSERT_EQ(Vende(Item("1", "CESTA", 1, Currency::FromCents(1000))), 0);
    const int t3 = ecf->Trn();
    ecf->LimparCupomVenda();
    for (int cx : {1, 2, 4, 3}) {
        ecf->SetCaixa(cx);
        EXPECT_EQ(ecf->GetTrn4Cx(3), t3) << "caixa atual " << cx;
    }
    EXPECT_EQ(ecf->GetTrn4Cx(1), 0);
    EXPECT_EQ(ecf->GetTrn4Cx(5), 0);
}

TEST_F(VendaTeste, ConsumidorGravadoNaVendaAberta) {
    Prepara(kNFiscPos);
    ASSERT_EQ(Vende(Item("1", "CESTA", 1, Currency::FromCents(1000))), 0);
    ecf->SetConsCod(42);
    ecf->SetConsCpf("12345678909");
    ecf->SetConsNom("D'ÁVILA");
    ecf->SetConsEnd("");  // empty: not written
    ASSERT_EQ(ecf->TrocaVendedor("007", "ANA"), 0);
    auto c = Sql("select PagCli,PagCpf,PagNom,PagEnd,PagVen from cdcup00c where PagTrn=?", {ecf->Trn()});
    EXPECT_EQ(c->FieldByName("PagCli").AsInteger(), 42);
    EXPECT_EQ(c->FieldByName("PagCpf").AsString(), "12345678909");
    EXPECT_EQ(c->FieldByName("PagNom").AsString(), "D'ÁVILA");
    EXPECT_EQ(c->FieldByName("PagVen").AsString(), "007");
}

TEST_F(VendaTeste, EstadoDaMemoriaNaNaoFiscal) {
    Prepara(kNFiscPos);
    EXPECT_EQ(ecf->Estado(), "Livre");
    ASSERT_EQ(Vende(Item("1", "CESTA", 1, Currency::FromCents(1000))), 0);
    EXPECT_EQ(ecf->Estado(), "Venda");
    ecf->SetDesconto(Currency::FromCents(100));
    EXPECT_EQ(ecf->Estado(), "Pagamento");
    EXPECT_EQ(ecf->QualReg(), "E");
}

}  // namespace
}  // namespace venda_teste
