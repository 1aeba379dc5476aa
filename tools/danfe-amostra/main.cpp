// danfe-amostra: prints the DANFE NFC-e of three sample notes (authorised in production,
// issued in offline contingency, authorised in homologation) through TPosPrinter into
// ESC/POS files, for escpos-view to render (scripts/danfe-amostras.sh). The notes are
// composed and signed by the NFC-e engine with the test certificate of tools/certs.
//
//   danfe-amostra <pasta-de-saida>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "common/Paths.h"
#include "platform/escpos/PosPrinter.h"
#include "platform/nfe/DanfeNFCe.h"
#include "platform/nfe/NfceMotor.h"
#include "platform/nfe/dados/Dados.h"
#include "tests/nfe/NotaTeste.h"
#include "tests/support/CertsTeste.h"

namespace {

nfe::TNFCe Amostra(int amb, bool contingencia) {
    auto n = nfe_teste::Nota();
    n.ide.tpAmb = amb;
    n.ide.nNF = 1234;
    n.ide.cNF = 48151623;
    const auto base = n.itens[0];
    n.itens.clear();
    const char* nomes[] = {"ARROZ TIPO 1 5KG", "FEIJAO CARIOCA 1KG", "OLEO DE SOJA 900ML",
                           "CAFE TORRADO 500G", "ACUCAR CRISTAL 2KG"};
    const double precos[] = {21.15, 7.89, 6.49, 15.90, 4.99};
    Currency total;
    for (int i = 0; i < 5; ++i) {
        auto it = base;
        it.cProd = std::to_string(1001 + i);
        it.xProd = nomes[i];
        it.qCom = 1 + (i % 2);
        it.vUnCom = Currency::FromDouble(precos[i]);
        it.vProd = (it.vUnCom * it.qCom).Round2();
        it.vBC = it.vProd;
        it.vICMS = (it.vProd * 0.18).Round2();
        it.vPIS = (it.vProd * 0.0165).Round2();
        it.vCOFINS = (it.vProd * 0.076).Round2();
        it.pisBC = it.cofBC = it.vProd;
        it.vTotTrib = (it.vProd * 0.285).Round2();
        total += it.vProd;
        n.itens.push_back(it);
    }
    n.pags.clear();
    n.pags.push_back({"03", "", Currency::FromDouble(50), true, 2, "11222333000181", "01", "123456"});
    n.pags.push_back({"01", "", total - Currency::FromDouble(50) + Currency::FromDouble(10)});
    n.vTroco = Currency::FromDouble(10);
    n.destDoc = "12345678909";
    n.destNome = "CONSUMIDOR DE EXEMPLO";
    n.infCpl = "Imp Fed: 10,50(10,50%),Imp Est: 18,00(18,00%), Fonte:IBPT";
    if (contingencia) {
        n.ide.tpEmis = nfe::TEmissao::Offline;
        n.ide.dhCont = n.ide.dhEmi;
        n.ide.xJust = "Sem Sinal de Internet";
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "uso: danfe-amostra <pasta-de-saida>\n";
        return 2;
    }
    const std::string saida = std::string(argv[1]) + "/";
    std::filesystem::create_directories(saida);
    const std::string raiz = saida + "raiz";
    std::filesystem::remove_all(raiz);
    Caminhos::DefineRaiz(raiz);
    std::filesystem::create_directories(Caminhos::Dat());
    nfe::InstalaArquivosNFe(Caminhos::Dat());
    CopiaCertsTeste(Caminhos::Dat() + "certs", {"a1-moderno.pfx"});

    struct Caso {
        const char* nome;
        int amb;
        bool contingencia;
    };
    for (const Caso& c :
         {Caso{"normal", 1, false}, Caso{"contingencia", 1, true}, Caso{"homologacao", 2, false}}) {
        TNfceMotor motor;
        TNfceParametros p;
        p.emitente = nfe_teste::Emitente();
        p.emitente.CrtDig.Amb = c.amb;
        p.emitente.CrtDig.Ser = kSerieModerno;
        p.emitente.CrtDig.Sen = kSenhaCertTeste;
        motor.Configura(p);
        if (motor.ConfigCertDig() != 0) {
            std::cerr << motor.UltimoErro() << "\n";
            return 1;
        }
        std::string xml = motor.GeraXML(Amostra(c.amb, c.contingencia)), erro;
        if (!motor.ValidaXML(xml, erro) || !motor.AssinaXML(xml, erro)) {
            std::cerr << erro << "\n";
            return 1;
        }
        if (!c.contingencia) {
            const std::string chave = xml.substr(xml.find("Id=\"NFe") + 7, 44);
            xml = nfe::MontaNfeProc(
                xml,
                "<protNFe versao=\"4.00\"><infProt><tpAmb>" + std::to_string(c.amb) +
                    "</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><chNFe>" + chave +
                    "</chNFe><dhRecbto>2026-03-05T14:30:17-03:00</dhRecbto><nProt>135260000012345</nProt>"
                    "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>");
        }
        zorbal::escpos::TPosPrinter pp;
        pp.SetModelo("EPSON");
        pp.SetPaginaCodigo("850");
        pp.SetColunas(48);
        const std::string prn = saida + "danfe-nfce-" + c.nome + ".prn";
        std::filesystem::remove(prn);
        pp.SetPorta("FILE:" + prn);
        pp.Ativar();
        for (const char* via : {"Via do Consumidor", "Via do Estabelecimento"}) {
            nfe::TOpcoesDanfe o;
            o.colunas = 48;
            o.via = c.contingencia ? via : "";
            for (const auto& l : nfe::LinhasDanfe(xml, o)) pp.ImprimirLinha(l);
            pp.CortarPapel();
            if (!c.contingencia) break;
        }
        pp.Desativar();
        std::cout << prn << "\n";
    }
    std::filesystem::remove_all(raiz);
    return 0;
}
