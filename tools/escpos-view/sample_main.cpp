// Prints a made-up shop receipt through TPosPrinter into a file (port "FILE:"),
// the way the terminal prints a non-fiscal receipt on an ESC/POS printer.
// Usage: escpos-sample <output file> [model] [code page]
#include <cstdio>
#include <string>

#include "platform/escpos/PosPrinter.h"

using zorbal::escpos::TPosPrinter;

// Prints a sample receipt through TPosPrinter into the file named by the first argument. The
// optional second and third arguments set the printer model and code page, defaulting to "EPSON"
// and "850". All settings are made before Ativar; then come tagged lines, the drawer opening and
// the paper cut, and Desativar ends the run. A missing file argument gives exit status 2, and any
// std::exception thrown on the way is printed to stderr and gives 1.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s <arquivo de saida> [modelo] [pagina]\n", argv[0]);
        return 2;
    }
    try {
        TPosPrinter p;
        p.SetModelo(argc > 2 ? argv[2] : "EPSON");
        p.SetPaginaCodigo(argc > 3 ? argv[3] : "850");
        // The port is "FILE:" joined directly to the path, so an argument of out.bin becomes
        // "FILE:out.bin".
        p.SetPorta(std::string("FILE:") + argv[1]);
        p.SetColunas(48);
        p.SetLinhasEntreCupons(3);
        p.Ativar();
        p.ImprimirLinha("<ce><e><n>MERCADINHO BOA ESPERANÇA</n></e>");
        p.ImprimirLinha("<ce>Rua das Acácias, 123 - Centro - São João/MG");
        p.ImprimirLinha("<ce>CNPJ 00.000.000/0001-00  IE 000.000.000.000");
        p.Imprimir("<linha>");
        p.ImprimirLinha("DAV : 000123                 13/12/2026 10:42:07");
        p.ImprimirLinha("   CODIGO         DESCRICAO DO ITEM         ");
        p.ImprimirLinha("  QUANT    UND   VL UNIT      VL TOTAL      ");
        p.Imprimir("<linha_dupla>");
        // Each entry holds two printed lines: the code with the description, then quantity times
        // unit price equals line total. The loop below prints them in that order.
        const char* itens[][2] = {
            {"7890000000017  PÃO FRANCÊS", "     0.750 KG X       12.90 =       9.68"},
            {"7890000000024  AÇÚCAR CRISTAL 1KG", "     2.000 UN X        4.79 =       9.58"},
            {"7890000000031  CAFÉ TORRADO E MOÍDO 500G", "     1.000 UN X       18.45 =      18.45"},
            {"7890000000048  FEIJÃO CARIOCA 1KG", "     1.000 UN X        7.29 =       7.29"},
        };
        for (const auto& i : itens) {
            p.ImprimirLinha(i[0]);
            p.ImprimirLinha(i[1]);
        }
        p.Imprimir("<linha>");
        p.ImprimirLinha("<n>T O T A L               R$              45,00</n>");
        p.ImprimirLinha("DINHEIRO                                  50,00");
        p.ImprimirLinha("TROCO        R$                            5,00");
        p.Imprimir("<linha_dupla>");
        p.ImprimirLinha("<c>SEM VALOR FISCAL, AO CONSOLIDAR A COMPRA </c>");
        p.ImprimirLinha("<c>EXIJA O DOCUMENTO FISCAL                 </c>");
        p.Imprimir("<linha_dupla>");
        p.ImprimirLinha("OPER: MARIA JOSÉ             13/12/2026 10:43:55");
        // Leaves one blank line between the operator line and the centred thank-you text.
        p.PularLinhas(1);
        p.ImprimirLinha("<ce><i> OBRIGADO, VOLTE SEMPRE </i>");
        p.ImprimirLinha("<ce><qrcode>https://exemplo.invalid/dav?n=000123&v=45.00</qrcode>");
        p.ImprimirLinha("<ce><s>consulte pelo QR Code</s>");
        // The drawer opening and the cut are sent before Desativar, while the printer is still
        // active.
        p.AbrirGaveta();
        p.CortarPapel();
        p.Desativar();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
