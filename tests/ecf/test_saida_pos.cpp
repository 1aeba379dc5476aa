/*
 * Checks that a coupon printed through the fiscal core with an ESC/POS output reaches the receipt
 * printer as bytes that decode back to the coupon. The printer writes to a file port. The test
 * prints a sale with an accented description, cuts the paper and opens the drawer, then decodes
 * the file with the same code page and looks for the text and the markers.
 */
#include <fstream>

#include "platform/ecf/EcfSaidaPos.h"
#include "platform/escpos/EscPosDecoder.h"
#include "platform/escpos/PosPrinter.h"
#include "tests/ecf/EcfTeste.h"

using namespace zorbal::escpos;

// A coupon printed on the receipt printer: the ESC/POS bytes read back carry
// the coupon's lines, accents, the cut and the drawer pulse.
TEST_F(EcfTeste, CupomNaImpressoraEscPos) {
    const std::string arquivo = pasta + "/impressora.bin";
    auto pos = std::make_shared<TPosPrinter>();
    pos->SetModelo("EPSON");
    pos->SetPaginaCodigo("850");
    // A "FILE:" port sends the printer's bytes to this file, which is read back below.
    pos->SetPorta("FILE:" + arquivo);
    papel.reset();
    auto cfg = Config();
    // The output from Config() is replaced, so every printed line goes through EcfSaidaPos to the
    // ESC/POS printer.
    cfg.Saida = std::make_shared<EcfSaidaPos>(pos);
    ecf = std::make_unique<EcfVirtual>(cfg);
    ecf->Ativar();
    ecf->AbreCupom("", "", "");
    ecf->VendeItem("7891000100103", "AÇÚCAR CRISTAL", "FF", 1, Currency::FromCents(450), {}, "UN", "$", "D");
    ecf->SubtotalizaCupom({});
    ecf->EfetuaPagamento("01", Currency::FromCents(500), "");
    ecf->FechaCupom("OBRIGADO");
    ecf->CortaPapel(false);
    ecf->AbreGaveta();
    // The core and then the printer are deactivated before the file is opened, so it is read only
    // after the printing run is over.
    ecf->Desativar();
    pos->Desativar();

    std::ifstream f(arquivo, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    // The decode uses code page 850, the one set on the printer, so "AÇÚCAR" can match as written.
    // "[CORTE" and "[GAVETA" are only prefixes of the decoder's markers.
    auto texto = DecodificarEscPos(bytes, TPaginaCodigo::Cp850).Texto();
    EXPECT_NE(texto.find("CUPOM FISCAL"), std::string::npos) << texto;
    EXPECT_NE(texto.find("AÇÚCAR CRISTAL"), std::string::npos) << texto;
    EXPECT_NE(texto.find("OBRIGADO"), std::string::npos);
    EXPECT_NE(texto.find("[CORTE"), std::string::npos);
    EXPECT_NE(texto.find("[GAVETA"), std::string::npos);
}
