/*
 * Drives a fiscal printer emulator through whole documents and checks two outputs: the lines
 * printed on the test paper and the totals the fiscal memory keeps. The documents covered are a
 * full sale coupon, item discounts and surcharges, fractional quantities, cancelling a coupon, the
 * card voucher linked to a coupon, and the managerial and non-fiscal reports. Each test starts
 * from the fixture's programmed printer. Inside a coupon the calls must follow the order open,
 * sell, subtotal, pay, close. The fiscal memory is checked either live through Memoria() or
 * reloaded from its file with CarregaMemoria.
 */
#include "platform/ecf/MemoriaFiscal.h"
#include "tests/ecf/EcfTeste.h"

using ecf::CarregaMemoria;

// The sale of the checkout's road: two items, one cancelled item, a subtotal discount, two
// payments and change.
TEST_F(EcfTeste, CupomCompletoImprimeEGuardaNaMemoria) {
    auto& e = Programado();
    e.IdentificaOperador("MARIA");
    e.AbreCupom("12345678909", "JOSE DA SILVA", "");
    EXPECT_EQ(e.Estado(), EstadoECF::Venda);
    // Each item value is quantity times unit price: 2 x 10,50 = 21,00, then 1,5 x 8,00 = 12,00,
    // then 1 x 5,00 = 5,00.
    e.VendeItem("7891000100103", "ARROZ TIPO 1 5KG", "18", 2, Currency::FromCents(1050), {}, "UN", "$",
                "D");  // 21,00
    e.VendeItem("7891000053508", "FEIJAO 1KG", "07", 1.5, Currency::FromCents(800), {}, "KG", "$",
                "D");  // 12,00
    e.VendeItem("7891000999999", "REFRIGERANTE", "FF", 1, Currency::FromCents(500), {}, "UN", "$",
                "D");  // 5,00
    // Items are numbered from 1 in the order sold, so 3 is the soft drink; the subtotal drops to
    // 21,00 + 12,00 = 33,00.
    e.CancelaItemVendido(3);
    EXPECT_EQ(e.Subtotal(), Currency::FromCents(3300));
    e.SubtotalizaCupom(-Currency::FromCents(300));  // discount 3,00 -> 30,00
    // Subtotalizing moves the coupon from Venda to Pagamento, after which items can no longer be
    // sold or cancelled.
    EXPECT_EQ(e.Estado(), EstadoECF::Pagamento);
    EXPECT_EQ(e.Subtotal(), Currency::FromCents(3000));
    e.EfetuaPagamento("02", Currency::FromCents(1000), "");
    // Card 10,00 plus cash 25,00 pays 35,00 against a total of 30,00, which leaves 5,00 of change.
    e.EfetuaPagamento("01", Currency::FromCents(2500), "");
    EXPECT_EQ(e.TotalPago(), Currency::FromCents(3500));
    e.FechaCupom("OBRIGADO, VOLTE SEMPRE\r\nVal Aprox Trib : FEDERAIS R$ 1,50 (5,00%)");
    EXPECT_EQ(e.Estado(), EstadoECF::Livre);

    // What reached the paper.
    EXPECT_TRUE(papel->Tem("CUPOM FISCAL"));
    EXPECT_TRUE(papel->Tem("COO:000001"));
    EXPECT_TRUE(papel->Tem("CCF:000001"));
    EXPECT_TRUE(papel->Tem("CPF/CNPJ consumidor: 12345678909"));
    EXPECT_TRUE(papel->Tem("001 7891000100103 ARROZ TIPO 1 5KG"));
    EXPECT_TRUE(papel->Tem("2 UN X 10,50 T18,00%"));
    EXPECT_TRUE(papel->Tem("1,5 KG X 8,00 T07,00%"));
    EXPECT_TRUE(papel->Tem("cancelamento item 003"));
    EXPECT_TRUE(papel->Tem("SUBTOTAL R$"));
    EXPECT_TRUE(papel->Tem("-3,00"));
    EXPECT_TRUE(papel->Tem("CARTAO"));
    EXPECT_TRUE(papel->Tem("TROCO R$"));
    EXPECT_TRUE(papel->Tem("Val Aprox Trib : FEDERAIS R$ 1,50 (5,00%)"));
    EXPECT_TRUE(papel->Tem("OPERADOR: MARIA"));
    EXPECT_TRUE(papel->Tem("FAB:VR000000000000012345"));
    // Only the last line that starts with "TOTAL R$" decides the result, so the total must be
    // printed in bold.
    bool totalEmDestaque = false;
    for (const auto& l : papel->linhas)
        if (l.texto.rfind("TOTAL R$", 0) == 0) totalEmDestaque = l.formato.negrito;
    EXPECT_TRUE(totalEmDestaque);
    std::string troco;
    for (const auto& l : papel->linhas)
        if (l.texto.rfind("TROCO R$", 0) == 0) troco = l.texto;
    EXPECT_NE(troco.find("5,00"), std::string::npos);

    // What the fiscal memory holds, read back from the file.
    auto mf = CarregaMemoria(e.CaminhoMemoria());
    EXPECT_EQ(mf.COO, 1);
    EXPECT_EQ(mf.CCF, 1);
    // The grand total counts every item sold, including the cancelled one, and never subtracts the
    // cancellation.
    EXPECT_EQ(mf.GT, Currency::FromCents(3800));  // gross: 21 + 12 + 5 (cancelled too)
    const auto& mov = mf.Movimento;
    EXPECT_EQ(mov.VendaBruta, Currency::FromCents(3800));
    EXPECT_EQ(mov.CancelamentosICMS, Currency::FromCents(500));
    EXPECT_EQ(mov.DescontosICMS, Currency::FromCents(300));
    // Net sales are 38,00 gross, less 5,00 cancelled, less 3,00 discount, which gives 30,00.
    EXPECT_EQ(mov.VendaLiquida(), Currency::FromCents(3000));
    // The discount shared over the rates in proportion: 21/33 and 12/33 of 3,00.
    EXPECT_EQ(mov.Parciais.at("01T1800"), Currency::FromCents(2100 - 190));
    EXPECT_EQ(mov.Parciais.at("02T0700"), Currency::FromCents(1200 - 110));
    EXPECT_EQ(mov.Parciais.at("F1"), Currency());
    Currency soma;
    for (const auto& [k, v] : mov.Parciais) soma += v;
    EXPECT_EQ(soma, mov.VendaLiquida());
    // Forms: card 10,00; cash 25,00 less 5,00 change.
    EXPECT_EQ(mov.Formas.at("02"), Currency::FromCents(1000));
    // Cash is recorded net of change: 25,00 paid less 5,00 change gives 20,00.
    EXPECT_EQ(mov.Formas.at("01"), Currency::FromCents(2000));
    ASSERT_EQ(mov.Documentos.size(), 1u);
    const auto& cf = mov.Documentos[0];
    EXPECT_EQ(cf.CPF, "12345678909");
    EXPECT_EQ(cf.Troco, Currency::FromCents(500));
    // Itens is indexed from zero, so index 2 is item 003, the cancelled one.
    EXPECT_TRUE(cf.Itens[2].Cancelado);
    EXPECT_FALSE(mf.TemAberto);
}

// Each item's discount or surcharge is read from two arguments: the unit "$" means a value and "%"
// means a percentage, and "D" means discount while "A" means surcharge.
TEST_F(EcfTeste, DescontoEAcrescimoNoItemEmValorEPercentual) {
    auto& e = Programado();
    e.AbreCupom("", "", "");
    e.VendeItem("1", "A", "18", 1, Currency::FromCents(1000), Currency::FromCents(150), "UN", "$", "D");
    e.VendeItem("2", "B", "18", 1, Currency::FromCents(1000), Currency(10), "UN", "%", "D");
    // 3 x 3,33 = 9,99, and the 0,01 surcharge brings this item to 10,00.
    e.VendeItem("3", "C", "II", 3, Currency::FromCents(333), Currency::FromCents(1), "UN", "$", "A");
    // 8,50 + 9,00 + (9,99 + 0,01)
    EXPECT_EQ(e.Subtotal(), Currency::FromCents(850 + 900 + 1000));
    auto mov = e.Memoria().Movimento;
    // The discounts are 1,50 on item A plus 10% of 10,00 on item B, which is 2,50. Gross sales
    // count items before discounts and surcharges, plus the surcharges themselves.
    EXPECT_EQ(mov.DescontosICMS, Currency::FromCents(250));
    EXPECT_EQ(mov.AcrescimosICMS, Currency::FromCents(1));
    EXPECT_EQ(mov.VendaBruta, Currency::FromCents(1000 + 1000 + 999 + 1));
    // A 1,00 discount on a 1,00 item would leave nothing to charge, so the sale is refused.
    EXPECT_THROW(e.VendeItem("4", "D", "18", 1, Currency(1), Currency(1), "UN", "$", "D"), EcfErro);
}

TEST_F(EcfTeste, QuantidadeFracionadaTruncaOValorDoItem) {
    auto& e = Programado();
    e.AbreCupom("", "", "");
    // 0,333 kg x 9,99 = 3,32667 -> 3,32 (fiscal printers truncate)
    e.VendeItem("1", "QUEIJO", "18", 0.333, Currency::FromCents(999), {}, "KG", "$", "D");
    // 332 cents shows the value is truncated; rounding 3,32667 would have given 333.
    EXPECT_EQ(e.Subtotal(), Currency::FromCents(332));
}

TEST_F(EcfTeste, CancelaCupomAbertoEOUltimoCupomFechado) {
    auto& e = Programado();
    e.AbreCupom("", "", "");
    e.VendeItem("1", "A", "18", 1, Currency(10), {}, "UN", "$", "D");
    // Cancelling while a coupon is still open needs no payment undone; the 10,00 item still counts
    // toward the cancellation total.
    e.CancelaCupom();
    EXPECT_EQ(e.Estado(), EstadoECF::Livre);
    EXPECT_TRUE(papel->Tem("CUPOM FISCAL CANCELADO"));

    VendaSimples(e, Currency(20));
    EXPECT_EQ(e.Memoria().Movimento.Formas.at("01"), Currency(20));
    e.CancelaCupom();  // the last coupon, right after it closed
    const auto& mf = e.Memoria();
    // Two coupons were cancelled. Cancellations add up to 10,00 from the open coupon plus 20,00
    // from the closed one, which is 30,00. The closed coupon's cash payment is also taken back out
    // of form 01.
    EXPECT_EQ(mf.CFC, 2);
    EXPECT_EQ(mf.Movimento.CancelamentosICMS, Currency(30));
    EXPECT_EQ(mf.Movimento.VendaLiquida(), Currency());
    EXPECT_EQ(mf.Movimento.Formas.at("01"), Currency());
    EXPECT_EQ(mf.GT, Currency(30));  // GT never goes back
    EXPECT_TRUE(papel->Tem("COO DO CUPOM CANCELADO:"));
    // Cancelled once; and nothing else to cancel now.
    EXPECT_THROW(e.CancelaCupom(), EcfErro);
}

// The linked voucher is printed right after its coupon closes and is tied to the coupon's COO and
// to its card payment of form 02.
TEST_F(EcfTeste, CupomVinculadoAposOCupomEConsomeOPagamento) {
    auto& e = Programado();
    e.AbreCupom("", "", "");
    e.VendeItem("1", "A", "18", 1, Currency(50), {}, "UN", "$", "D");
    e.SubtotalizaCupom({});
    e.EfetuaPagamento("02", Currency(50), "");
    e.FechaCupom("");
    std::string coo = e.NumCupom();
    e.CupomVinculado(coo, "02", Currency(50), {"", "RECONHECO A DIVIDA REPRESENTADA NESTE", "JOSE"}, 1);
    EXPECT_TRUE(papel->Tem("COMPROVANTE CRÉDITO OU DÉBITO"));
    EXPECT_TRUE(papel->Tem("RECONHECO A DIVIDA REPRESENTADA NESTE"));
    EXPECT_EQ(e.Memoria().CDC, 1);
    EXPECT_EQ(e.Estado(), EstadoECF::Livre);
    // The card payment is used up; cash does not take linked vouchers.
    EXPECT_THROW(e.CupomVinculado(coo, "02", Currency(1), {"x"}, 1), EcfErro);
    EXPECT_THROW(e.CupomVinculado(coo, "01", Currency(1), {"x"}, 1), EcfErro);
    // The coupon may still be cancelled: only its voucher came after it.
    EXPECT_NO_THROW(e.CancelaCupom());
}

TEST_F(EcfTeste, RelatorioGerencialENaoFiscal) {
    auto& e = Programado();
    // The managerial report is programmed under a returned index, a numeric string that stoi turns
    // into the index RelatorioGerencial takes. The 2 asks for a second copy, printed as "2ª VIA".
    std::string idx = e.ProgramaRelatorioGerencial("SANGRIA", "");
    e.RelatorioGerencial({"*** COMPROVANTE DE SANGRIA ***", "Valor da Sangria : R$ 10,00"}, 2,
                         std::stoi(idx));
    EXPECT_TRUE(papel->Tem("RELATÓRIO GERENCIAL"));
    EXPECT_TRUE(papel->Tem("2ª VIA"));
    // The report is found by its lowercase description even though it was programmed in uppercase;
    // its counter rises once per report.
    EXPECT_EQ(e.AchaRGDescricao("sangria")->Contador, 1);

    // Asking for index "05" gives back that same index.
    std::string rec = e.ProgramaComprovanteNaoFiscal("RECEBIMENTOS", "05");
    EXPECT_EQ(rec, "05");
    e.AbreNaoFiscal("", "", "");
    EXPECT_EQ(e.Estado(), EstadoECF::NaoFiscal);
    e.RegistraItemNaoFiscal("05", Currency(40), "");
    e.SubtotalizaNaoFiscal({});
    e.EfetuaPagamentoNaoFiscal("01", Currency(50), "");
    e.FechaNaoFiscal("");
    EXPECT_EQ(e.Memoria().Movimento.NaoFiscais.at("05"), Currency(40));
    // 50,00 paid in cash against 40,00 leaves form 01 with 40,00, so the change is not counted.
    EXPECT_EQ(e.Memoria().Movimento.Formas.at("01"), Currency(40));
    // Non-fiscal receipts stay out of gross sales and the grand total.
    EXPECT_EQ(e.Memoria().Movimento.VendaBruta, Currency());  // not a sale
    EXPECT_EQ(e.Memoria().GT, Currency());
    e.CancelaNaoFiscal();
    EXPECT_EQ(e.Memoria().Movimento.NaoFiscais.at("05"), Currency());
}
