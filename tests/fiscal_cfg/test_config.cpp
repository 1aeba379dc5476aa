// IdEcf: config.ini keys, their defaults, the moved key groups and the device routing.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <type_traits>

#include "platform/ecf/EcfModelos.h"
#include "platform/escpos/PosPrinter.h"
#include "platform/rawprint/rPrint.h"
#include "store/SQLiteConexao.h"
#include "tests/fiscal_cfg/EcfTeste.h"
#include "tests/support/DependenciasTeste.h"

namespace fiscal_teste {
namespace {

using zorbal::escpos::TModeloPos;
using zorbal::escpos::TPaginaCodigo;

// Installs one factory, the others kept at their defaults.
template <class F>
void Instala(std::function<F> TFabricaDispositivos::*membro, std::type_identity_t<std::function<F>> f) {
    // Instala starts from a default TFabricaDispositivos, sets only the chosen member and installs
    // the result. So each call replaces the whole factory, and a second Instala drops the first
    // one's member. type_identity_t lets F be deduced from the member pointer alone, so a lambda
    // can be passed as f.
    TFabricaDispositivos fab;
    fab.*membro = std::move(f);
    DefineFabricaDispositivos(fab);
}

// A SAT unit that answers, recording what it was configured with.
class SatTeste : public ISat {
  public:
    // This unit is always available, and its Inicializar always succeeds.
    bool Disponivel() const override { return true; }
    void Configura(const TSatParametros& p) override { p_ = p; }
    const TSatParametros& Parametros() const override { return p_; }
    int Inicializar() override { return 0; }
    std::string NumeroSerie() const override { return "900004321"; }
    std::string UltimoErro() const override { return {}; }
    // A unit in operation: talked to SEFAZ today, certificate valid, not blocked.
    TResposta ConsultarStatusOperacional(const std::string&) override {
        // The status reply is a fixed string parsed as a real answer, so the start sees a unit in
        // operation.
        return TResposta::Ler(zorbal::sat::TFuncaoSat::ConsultarStatusOperacional,
                              "1|10000|Resposta com Sucesso.|0000||900004321|DHCP|10.0.0.2|00:00:00:00:00:01|"
                              "255.0.0.0|10.0.0.1|10.0.0.1|10.0.0.1|CONECTADO|ALTO|4 GB|1 MB|20260305143015|"
                              "01.00.00|00.08||000000|000000||20260305140000|20250101|20300101|0");
    }
    // p_ is public so tests can read what IdEcf configured.
    TSatParametros p_;
};

// NfceTeste answers ConfigCertDig with the constructor's value, so each table row chooses the
// certificate result.
class NfceTeste : public INfce {
  public:
    explicit NfceTeste(int cert) : cert_(cert) {}
    bool Disponivel() const override { return true; }
    void Configura(const TNfceParametros& p) override { p_ = p; }
    const TNfceParametros& Parametros() const override { return p_; }
    int ConfigCertDig() override { return cert_; }
    int cert_;
    TNfceParametros p_;
};

// TEcf is constructed without IdEcf, so these are the values before any configuration is read. All
// four entries of aTrn, indices 1 to 4, start at zero.
TEST_F(EcfTeste, CriacaoSemDispositivoAlgum) {
    ecf = std::make_unique<TEcf>(DependenciasDoProcesso());
    EXPECT_EQ(ecf->ImpNow(), "");
    EXPECT_EQ(ecf->DspFiscal(), "");
    EXPECT_EQ(ecf->DspAtual(), "");
    EXPECT_EQ(ecf->Tip(), " ");
    EXPECT_EQ(ecf->ecfModelo(), "0");
    EXPECT_EQ(ecf->TipoGaveta(), "SEM");
    EXPECT_EQ(ecf->Caixa(), 1);
    EXPECT_EQ(ecf->NFCServer(), "LOCAL");
    EXPECT_DOUBLE_EQ(ecf->DHC(), EncodeDateTime(2001, 1, 1, 0, 0, 0));
    EXPECT_TRUE(ecf->TemDin());
    EXPECT_FALSE(ecf->TemChq());
    EXPECT_EQ(ecf->RecPAG(), "N");
    EXPECT_EQ(ecf->RawPrint()->JobName(), "rPrint");
    for (int cx = 1; cx <= 4; ++cx) EXPECT_EQ(ecf->aTrn()[cx], 0);
}

// An empty config.ini must still start, and every getter must give the default shown here.
TEST_F(EcfTeste, ArquivoSemChavesDaOsPadroes) {
    Config("");
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(ecf->Fil(), 1);
    EXPECT_EQ(ecf->ecf(), 1);
    EXPECT_EQ(ecf->ImpNow(), "");  // an empty MARCA is no device at all
    EXPECT_EQ(ecf->DspFiscal(), "");
    EXPECT_EQ(ecf->NFsc(), "");
    EXPECT_EQ(ecf->ser(), kSerieNaoFiscal);
    EXPECT_EQ(ecf->TipoGaveta(), "SEM");
    EXPECT_EQ(ecf->GavVerif(), "N");
    EXPECT_EQ(ecf->tmpEsp(), 100);
    EXPECT_EQ(ecf->TamMaxLin(), 48);
    EXPECT_EQ(ecf->LinFimCup(), 12);
    EXPECT_FALSE(ecf->TemTef());
    EXPECT_EQ(ecf->Tef(), nullptr);
    EXPECT_EQ(ecf->MensCupom(), "OBRIGADO, VOLTE SEMPRE");
    EXPECT_EQ(ecf->CliPsq(), "N");
    EXPECT_EQ(ecf->PsqCliNum(), "CPF");
    EXPECT_EQ(ecf->Imp2Via(), "N");
    EXPECT_EQ(ecf->posZ(), "N");
    EXPECT_EQ(ecf->FazerNFP(), "N");
    EXPECT_EQ(ecf->RecFnt(), "");
    EXPECT_EQ(ecf->OnLine(), 0);
    EXPECT_EQ(ecf->SrvPDV().TIP, "L");
    EXPECT_EQ(ecf->SrvPDV().PRI, "127.0.0.1");
    EXPECT_EQ(ecf->SrvPDV().TICK, 20);
    EXPECT_FALSE(ecf->Dual());
}

// Keys read from their old place are rewritten under their new section and names. The old keys are
// deleted and the rest of SISTEMA is kept. VERIF GAVETA=SIM reads back as "S".
TEST_F(EcfTeste, ChavesDaGavetaMudamDeSecao) {
    Config(
        "[SISTEMA]\nFILIAL=3\nTIPO GAVETA=EPSON\nVERIF GAVETA=SIM\nGAVETA INVERTIDA=NAO\n"
        "[ECF]\nNFP=Sim\nMARCA=NFISC\n");
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(ecf->TipoGaveta(), "EPSON");
    EXPECT_EQ(ecf->GavVerif(), "S");
    EXPECT_EQ(ecf->GavInvert(), "N");
    auto ini = Ini();
    for (const char* k : {"TIPO GAVETA", "VERIF GAVETA", "GAVETA INVERTIDA"})
        EXPECT_FALSE(ini.ValueExists("SISTEMA", k));
    EXPECT_EQ(ini.ReadString("GAVETA", "TIPO", ""), "EPSON");
    EXPECT_EQ(ini.ReadString("GAVETA", "VERIFICA GAVETA", ""), "SIM");
    EXPECT_EQ(ini.ReadString("GAVETA", "INVERTIDA", ""), "NAO");
    EXPECT_EQ(ini.ReadInteger("SISTEMA", "FILIAL", 0), 3);  // the rest of the section is kept
    // "NFP" of "ECF" becomes "GERAR" of "NFP".
    EXPECT_FALSE(ini.ValueExists("ECF", "NFP"));
    EXPECT_EQ(ini.ReadString("NFP", "GERAR", ""), "Sim");

    // The next start reads them from their new place.
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(ecf->TipoGaveta(), "EPSON");
    EXPECT_EQ(ecf->GavVerif(), "S");
}

// The brand is matched regardless of case. DUAL=SIM has no effect with a non-fiscal brand. PDV=7
// becomes the terminal number. ESTADO INICIAL=21 of NCF sets both OnLine and FOB.
TEST_F(EcfTeste, NfiscTornaCorrenteOReciboNaoFiscal) {
    Config("[SISTEMA]\nPDV=7\n[ECF]\nMARCA=nfisc\nDUAL=SIM\n[NCF]\nESTADO INICIAL=21\n");
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(ecf->ImpNow(), "NFISC");
    EXPECT_EQ(ecf->DspFiscal(), "");
    EXPECT_EQ(ecf->DspAtual(), "NFISC");
    EXPECT_EQ(ecf->Imp().Atual, 2);
    EXPECT_FALSE(ecf->Dual());
    EXPECT_EQ(ecf->ecf(), 7);
    // A non-fiscal start with a terminal number reports a serial of fifteen zeros.
    EXPECT_EQ(ecf->ser(), "000000000000000");
    EXPECT_EQ(ecf->OnLine(), 21);
    EXPECT_EQ(ecf->FOB(), 21);
    // The raw path by default: the system printer IMPPDV, job "MyImp".
    EXPECT_EQ(ecf->SubNFis(), "BEMATECH");
    EXPECT_EQ(ecf->RawPrint()->DeviceName(), "IMPPDV");
    EXPECT_EQ(ecf->RawPrint()->JobName(), "MyImp");
    EXPECT_EQ(ecf->PosPrinterNFis(), nullptr);
}

// A relative FILE: path is resolved below the installation root. LinhasEntreCupons is 5 when
// ESPACO ENTRE CUPONS is absent, and TAMMAXLIN from NCF reaches TamMaxLin.
TEST_F(EcfTeste, PosprinterLeASecaoPosprinter) {
    Config(
        "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\nTAMMAXLIN=40\n"
        "[POSPRINTER]\nMARCA=BEMATECH\nPAGINA DE CODIGO=860\nPORTA=FILE:tmp/recibo.prn\nCOLUNAS=40\n");
    ASSERT_EQ(Cria(), 0);
    auto* p = ecf->PosPrinterNFis();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Modelo(), TModeloPos::EscBematech);
    EXPECT_EQ(p->PaginaCodigo(), TPaginaCodigo::Cp860);
    EXPECT_EQ(p->Porta(), "FILE:" + Caminhos::Raiz() + "/tmp/recibo.prn");  // below the installation
    EXPECT_EQ(p->Colunas(), 40);
    EXPECT_EQ(p->LinhasEntreCupons(), 5);
    EXPECT_EQ(ecf->TamMaxLin(), 40);
}

// The simulator brand replaces the file's activation code, environment and sending mode with fixed
// values, and numeroCaixa is 1 even though PDV=4. The serial the unit reports is written back as
// NUMSERIE, and the start shows no message.
TEST_F(EcfTeste, SimuladorDeSatUsaValoresFixos) {
    auto sat = std::make_shared<SatTeste>();
    Instala(&TFabricaDispositivos::Sat, [&] { return sat; });
    Config(
        "[SISTEMA]\nPDV=4\n[ECF]\nMARCA=SAT\n[SAT]\nMARCA=SIMULADOR\nAMBIENTE=PRODUCAO\n"
        "CODIGO DE ATIVACAO=123456\nENVIO=REMOTO\n");
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(ecf->ImpNow(), "SAT");
    EXPECT_EQ(ecf->DspFiscal(), "SAT");
    EXPECT_EQ(ecf->DspAtual(), "SAT");
    EXPECT_EQ(ecf->SatCfg().ATIVACAO, "47158203");
    EXPECT_EQ(ecf->SatCfg().ENVIO, "LOCAL");
    EXPECT_EQ(ecf->SatCfg().ASSINATURA.size(), 344u);
    EXPECT_EQ(sat->p_.ambiente, 1);  // homologation whatever the file says
    EXPECT_EQ(sat->p_.numeroCaixa, 1);
    EXPECT_EQ(sat->p_.pathDll, PathDllSimulador(TPastas(Caminhos::Raiz())));
    EXPECT_EQ(sat->p_.emitCNPJ, "11111111111111");
    EXPECT_EQ(ecf->Emi().CNJPPF, "11111111111111");
    EXPECT_TRUE(sat->p_.marcaDeTeste);
    EXPECT_EQ(Ini().ReadString("ECF", "NUMSERIE", ""), "900004321");
    EXPECT_EQ(ecf->ecf(), 4);
    EXPECT_TRUE(op->mensagens.empty());
}

// CasoSat holds the text placed after [SAT], then the activation code, environment and library
// model IdEcf must produce.
struct CasoSat {
    const char* secao;
    const char* ativacao;
    int ambiente;
    int modeloLib;
};
// PrintTo makes gtest name each case by its section text instead of dumping the struct's bytes.
void PrintTo(const CasoSat& c, std::ostream* os) { *os << '"' << c.secao << '"'; }
class SatConfig : public EcfTeste, public ::testing::WithParamInterface<CasoSat> {};

TEST_P(SatConfig, AtivacaoAmbienteEModelo) {
    auto sat = std::make_shared<SatTeste>();
    Instala(&TFabricaDispositivos::Sat, [&] { return sat; });
    Config(std::string("[ECF]\nMARCA=SAT\n[SAT]\n") + GetParam().secao);
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(ecf->SatCfg().ATIVACAO, GetParam().ativacao);
    EXPECT_EQ(sat->p_.ambiente, GetParam().ambiente);
    EXPECT_EQ(sat->p_.modeloLib, GetParam().modeloLib);
}

// An empty or missing activation code falls back to a brand value. An explicit code with PRODUCAO
// and JAVA gives environment 0 and model 1. The kit brands replace even an explicit code.
INSTANTIATE_TEST_SUITE_P(
    Casos, SatConfig,
    ::testing::Values(CasoSat{"MARCA=TANCA\nCODIGO DE ATIVACAO=\n", "638294150", 1, 2},
                      CasoSat{"MARCA=TANCA\n", "638294150", 1, 2},
                      CasoSat{"MARCA=TANCA\nCODIGO DE ATIVACAO=55554444\nAMBIENTE=PRODUCAO\nMODELO=JAVA\n",
                              "55554444", 0, 1},
                      CasoSat{"MARCA=KIT-SWEDA\nCODIGO DE ATIVACAO=1\n", "804613572", 1, 2},
                      CasoSat{"MARCA=KIT-NITERE\n", "90617452", 1, 2},
                      CasoSat{"MARCA=KIT-CONTROL_ID\n", "qorpa80613", 1, 2}));

// With no Sat factory installed, the start still answers 0, but the operator gets one message
// titled "SAT".
TEST_F(EcfTeste, SatIndisponivelAvisaENaoParaAPartida) {
    Config("[ECF]\nMARCA=SAT\n[SAT]\nMARCA=TANCA\n");
    ASSERT_EQ(Cria(), 0);
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].first, "SAT");
}

// An exception from AtualizaDllSAT must leave IdEcf with its message unchanged. The FAIL line is
// reached only if nothing was thrown.
TEST_F(EcfTeste, ErroDoPacoteDoSatEhRelancado) {
    class PacoteRuim : public IPacoteSat {
      public:
        std::string DLLVersao() const override { return {}; }
        void DefineDLLVersaoInstalada(const std::string&) override {}
        int AtualizaDllSAT() override { throw std::runtime_error("Marca de SAT Não Conhecida !!!"); }
    };
    Instala(&TFabricaDispositivos::PacoteSat,
            [](const std::string&) { return std::make_shared<PacoteRuim>(); });
    Config("[ECF]\nMARCA=SAT\n[SAT]\nMARCA=XYZ\n");
    ecf = std::make_unique<TEcf>(DependenciasDoProcesso());
    try {
        ecf->IdEcf();
        FAIL() << "sem exceção";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Marca de SAT Não Conhecida !!!");
    }
}

// AtualizaDllSAT answers 0 only after DefineDLLVersaoInstalada received the package's version. The
// DLL key must end up holding that version instead of 1.0.
TEST_F(EcfTeste, PacoteDoSatAtualizadoGravaAVersao) {
    class PacoteNovo : public IPacoteSat {
      public:
        std::string DLLVersao() const override { return "2.0.1.16"; }
        void DefineDLLVersaoInstalada(const std::string& v) override { instalada = v; }
        int AtualizaDllSAT() override { return instalada == "2.0.1.16" ? 0 : 1; }
        std::string instalada;
    };
    Instala(&TFabricaDispositivos::PacoteSat,
            [](const std::string&) { return std::make_shared<PacoteNovo>(); });
    Config("[ECF]\nMARCA=SAT\n[SAT]\nMARCA=SWEDA\nDLL=1.0\n");
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(Ini().ReadString("SAT", "DLL", ""), "2.0.1.16");
}

// CasoNfce holds the certificate result, the IdEcf answer expected, and the expected second line
// of the message.
struct CasoNfce {
    int cert;
    int esperado;
    const char* linha2;  // empty: no message
};
void PrintTo(const CasoNfce& c, std::ostream* os) { *os << "certificado " << c.cert; }
class NfceConfig : public EcfTeste, public ::testing::WithParamInterface<CasoNfce> {};

// When a message is expected, only the message is checked. Otherwise the start must be silent, and
// the IMPNFC section must give a Daruma ESC/POS printer, type "D", 8 final lines and 5 lines
// between coupons.
TEST_P(NfceConfig, CertificadoDigital) {
    auto nfc = std::make_shared<NfceTeste>(GetParam().cert);
    Instala(&TFabricaDispositivos::Nfce, [&] { return nfc; });
    Config("[ECF]\nMARCA=NFC\n[NFC]\nESTADO INICIAL=21\n[IMPNFC]\nMARCA=DARUMA\nPORTA=FILE:tmp/nfce.prn\n");
    EXPECT_EQ(Cria(), GetParam().esperado);
    if (*GetParam().linha2) {
        ASSERT_EQ(op->mensagens.size(), 1u);
        EXPECT_EQ(op->mensagens[0],
                  std::make_pair(std::string("Certificado Digital"), std::string(GetParam().linha2)));
        // The early return keeps a failed start from being checked for the success values below.
        return;
    }
    EXPECT_TRUE(op->mensagens.empty());
    EXPECT_EQ(ecf->DspFiscal(), "NFC");
    EXPECT_EQ(ecf->OnLine(), 21);
    EXPECT_EQ(ecf->LinFimCup(), 8);
    EXPECT_EQ(ecf->NfcCfg().IMP.tipo, "D");
    ASSERT_NE(ecf->PosPrinterNFis(), nullptr);
    EXPECT_EQ(ecf->PosPrinterNFis()->Modelo(), TModeloPos::EscDaruma);
    EXPECT_EQ(nfc->p_.imp.POSLinhas, 5);
}

// Receipts on the non-fiscal ESC/POS printer beside the NFC-e: each printer keeps its own
// section's settings, and neither's output goes to the other's port.
TEST_F(EcfTeste, NfceComRecibosNaoFiscaisCadaImpressoraComSuaPorta) {
    auto nfc = std::make_shared<NfceTeste>(0);
    Instala(&TFabricaDispositivos::Nfce, [&] { return nfc; });
    Config(
        "[ECF]\nMARCA=NFC\n[NFC]\nESTADO INICIAL=21\n[IMPNFC]\nMARCA=DARUMA\nPORTA=FILE:tmp/nfce.prn\n"
        "[RECIBOS]\nFONTE=NFISC\nSANGRIA=1\n[NCF]\nMARCA=POSPRINTER\n"
        "[POSPRINTER]\nMARCA=BEMATECH\nPORTA=FILE:tmp/recibo.prn\n");
    ASSERT_EQ(Cria(), 0);
    ASSERT_NE(ecf->PosPrinterNFis(), nullptr);
    ASSERT_NE(ecf->PosRecibo(), nullptr);
    EXPECT_EQ(ecf->PosPrinterNFis()->Porta(), "FILE:" + Caminhos::Raiz() + "/tmp/nfce.prn");
    EXPECT_EQ(ecf->PosPrinterNFis()->Modelo(), TModeloPos::EscDaruma);
    EXPECT_EQ(ecf->PosRecibo()->Porta(), "FILE:" + Caminhos::Raiz() + "/tmp/recibo.prn");
    EXPECT_EQ(ecf->PosRecibo()->Modelo(), TModeloPos::EscBematech);
    // ImpRecibo with "S" prints on the receipt printer. The text must land in recibo.prn, and
    // nfce.prn must not even be created.
    ASSERT_EQ(ecf->ImpRecibo({"RETIRADA DE TESTE"}, "S"), 0);
    EXPECT_NE(LeArquivo(Caminhos::Tmp() + "recibo.prn").find("RETIRADA DE TESTE"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Caminhos::Tmp() + "nfce.prn"));
}

// Both -1 and -2 refuse the start with -1, told apart only by the message text.
INSTANTIATE_TEST_SUITE_P(Casos, NfceConfig,
                         ::testing::Values(CasoNfce{0, 0, ""}, CasoNfce{-1, -1, "com problemas !!!"},
                                           CasoNfce{-2, -1, "Vencido!!!"}));

// An unavailable NFC-e refuses the start with -1, unlike an unavailable SAT, and shows one message
// titled "NFC-e".
TEST_F(EcfTeste, NfceIndisponivelRecusaAPartida) {
    Instala(&TFabricaDispositivos::Nfce, [] { return NfceIndisponivel(); });
    Config("[ECF]\nMARCA=NFC\n");
    EXPECT_EQ(Cria(), -1);
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].first, "NFC-e");
}

// An unknown brand refuses the start, leaves DspFiscal at "ECF" and puts the brand text on the
// message's second line.
TEST_F(EcfTeste, MarcaDesconhecidaRecusaAPartida) {
    Config("[ECF]\nMARCA=XPTO\n");
    EXPECT_EQ(Cria(), -1);
    EXPECT_EQ(ecf->DspFiscal(), "ECF");
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].second, "XPTO");
}

TEST_F(EcfTeste, ImpressoraFiscalVirtualNovaRecebeONumeroDoPdv) {
    // The default factory is used here. The saved NUMSERIE is the driver's own serial, not the
    // non-fiscal one, and TIPO=SITEF selects the CliSiTef route. SUPORTA DESCONTO is absent and
    // reads as false.
    Config("[SISTEMA]\nPDV=9\n[ECF]\nMARCA=EPSON\nPORTA=COM3\n[TEF]\nTIPO=SITEF\nSUPORTA SAQUE=SIM\n");
    ASSERT_EQ(Cria(), 0) << (op->mensagens.empty() ? "" : op->mensagens[0].first);
    ASSERT_NE(ecf->EcfDriver(), nullptr);
    EXPECT_EQ(ecf->EcfDriver()->Porta(), "COM3");
    EXPECT_EQ(ecf->DspFiscal(), "ECF");
    EXPECT_EQ(ecf->DspAtual(), "ECF");
    // Installed with this terminal's number: every sale goes to the printer as it is rung.
    EXPECT_EQ(ecf->EcfDriver()->NumECF(), 9);
    EXPECT_EQ(ecf->OnLine(), 0);
    EXPECT_EQ(ecf->ecf(), 9);
    EXPECT_EQ(Ini().ReadInteger("SISTEMA", "PDV", 0), 9);
    EXPECT_EQ(Ini().ReadString("ECF", "NUMSERIE", ""), ecf->EcfDriver()->NumSerie());
    EXPECT_NE(Ini().ReadString("ECF", "NUMSERIE", ""), kSerieNaoFiscal);
    EXPECT_FALSE(ecf->MultiCx());
    EXPECT_TRUE(ecf->TemTef());
    EXPECT_EQ(ecf->TEFTip(), TTefRota::CliSiTef);
    ASSERT_NE(ecf->Tef(), nullptr);
    EXPECT_TRUE(ecf->Tef()->Parametros().suportaSaque);
    EXPECT_FALSE(ecf->Tef()->Parametros().suportaDesconto);
}

// A fiscal printer never numbered would record no coupon: the start refuses and says why.
TEST_F(EcfTeste, ImpressoraFiscalSemNumeroRecusaAPartida) {
    // This factory builds the virtual printer with terminal number -9999 and its own memory file.
    // The start must refuse with -1, and the last message must carry the title and text below.
    Instala(&TFabricaDispositivos::Ecf, [](const std::string& m) {
        EcfVirtualConfig c;
        c.CaminhoMemoria = Caminhos::Dat() + "ecf-sem-numero.json";
        c.NumECF = -9999;
        return CriaEcf(m, c);
    });
    Config("[ECF]\nMARCA=EPSON\n");
    EXPECT_EQ(Cria(), -1);
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens.back().first, "ECF SEM NÚMERO DE CAIXA");
    EXPECT_EQ(op->mensagens.back().second, "Faça a intervenção técnica do ECF");
}

// The virtual fiscal printer with a terminal number of its own, answering on one port.
IEcfDriverPtr EcfNaPorta(const std::string& marca, const std::string& porta) {
    // NumECF 3 and this serial take precedence over the file. The tests using it expect the
    // terminal number 3 and PDV rewritten to 3.
    EcfVirtualConfig c;
    c.CaminhoMemoria = Caminhos::Dat() + "ecf-teste.json";
    c.PortaDispositivo = porta;
    c.NumECF = 3;
    c.NumSerie = "BE091010100011223344";
    return CriaEcf(marca, c);
}

TEST_F(EcfTeste, ImpressoraFiscalRecebeFormasAliquotasERelatorios) {
    // The factory ignores the brand, so BEMATECH and DARUMA both get the virtual printer on the
    // given port.
    Instala(&TFabricaDispositivos::Ecf, [](const std::string& m) { return EcfNaPorta(m, "COM2"); });
    TSQLiteConexao db(Caminhos::TavriDat());
    // The database update sets the payment names the printer must receive, with the ticket name
    // left empty.
    db.Executa(
        "update cdsis000 set SisPagDin='DINHEIRO', SisPagChq='CHEQUE', SisPagCor='CONVENIO', SisPagTkt=''");
    Config("[ECF]\nMARCA=BEMATECH\nPORTA=COM2\n[RECIBOS]\nFONTE=ECF\nSANGRIA=1\n[SISTEMA]\nMULTI=SIM\n");
    ecf = std::make_unique<TEcf>(DependenciasDoProcesso());
    auto prod = std::make_shared<TProdutoSimples>();
    // The tax list mixes numeric rates with entries like "II", "FF" and "abc". Only 18 and 7 are
    // checked as loaded with type 'T'.
    prod->aliquotas = {"18", "II", "FF", "7", "abc"};
    ecf->DefineProd(prod);
    ASSERT_EQ(ecf->IdEcf(), 0) << (op->mensagens.empty() ? "" : op->mensagens[0].first);
    IEcfDriver& d = *ecf->EcfDriver();
    EXPECT_TRUE(d.AchaFPGDescricao("CHEQUE"));
    EXPECT_TRUE(d.AchaFPGDescricao("CONVENIO"));
    EXPECT_FALSE(d.AchaFPGDescricao("CARTAO TEF"));  // no card-payment route configured
    EXPECT_TRUE(d.AchaCNFDescricao("RECEBIMENTOS"));
    auto rg = d.AchaRGDescricao("SANGRIA");
    ASSERT_TRUE(rg);
    // The receipt index for SANGRIA must equal the index the printer holds for that report.
    EXPECT_EQ(ecf->Recibo().indPAG, std::stoi(rg->Indice));
    EXPECT_FALSE(d.AchaRGDescricao("RECEBIMENTO"));  // its copy count is 0
    EXPECT_TRUE(d.AchaICMSAliquota(18, 'T'));
    EXPECT_TRUE(d.AchaICMSAliquota(7, 'T'));
    EXPECT_EQ(ecf->ecf(), 3);
    EXPECT_EQ(ecf->ser(), "BE091010100011223344");
    EXPECT_EQ(ecf->OnLine(), 0);
    EXPECT_FALSE(ecf->MultiCx());  // several cash boxes only without a fiscal printer
    EXPECT_EQ(Ini().ReadString("ECF", "NUMSERIE", ""), "BE091010100011223344");
    EXPECT_EQ(Ini().ReadInteger("SISTEMA", "PDV", 0), 3);
}

// The virtual printer answers only on COM5. A configured COM2 gives -1 without any message, and
// COM0 makes the start search until it finds COM5.
TEST_F(EcfTeste, ImpressoraFiscalQueNaoRespondeNaPorta) {
    Instala(&TFabricaDispositivos::Ecf, [](const std::string& m) { return EcfNaPorta(m, "COM5"); });
    Config("[ECF]\nMARCA=DARUMA\nPORTA=COM2\n");
    EXPECT_EQ(Cria(), -1);
    EXPECT_TRUE(op->mensagens.empty());
    // COM0 looks for it on the ports.
    Config("[ECF]\nMARCA=DARUMA\nPORTA=COM0\n");
    EXPECT_EQ(Cria(), 0);
    EXPECT_EQ(ecf->EcfDriver()->Porta(), "COM5");
}

// A missing cabec.dat makes IdEcf answer -9, even with a valid brand.
TEST_F(EcfTeste, SemCabecalhoResponde9) {
    std::filesystem::remove(Caminhos::CabecDat());
    Config("[ECF]\nMARCA=NFISC\n");
    EXPECT_EQ(Cria(), -9);
}

// ---- name tables -------------------------------------------------------------------------

TEST(TabelasEcf, MarcasDeEcf) {
    // Several names share one model, such as ELGIN and ZANTHUS for Mecaf. The non-fiscal brands
    // and the empty name give Nenhum.
    const std::pair<const char*, TModeloEcf> casos[] = {
        {"BEMA", TModeloEcf::Bematech}, {"BEMATECH", TModeloEcf::Bematech}, {"DARUMA", TModeloEcf::Daruma},
        {"SWEDA", TModeloEcf::Sweda},   {"SWEDASTX", TModeloEcf::SwedaSTX}, {"ELGIN", TModeloEcf::Mecaf},
        {"ZANTHUS", TModeloEcf::Mecaf}, {"ZPM", TModeloEcf::FiscNET},       {"FISCNET", TModeloEcf::FiscNET},
        {"EPSON", TModeloEcf::Epson},   {"NCR", TModeloEcf::NCR},           {"NFISC", TModeloEcf::Nenhum},
        {"SAT", TModeloEcf::Nenhum},    {"NFC", TModeloEcf::Nenhum},        {"", TModeloEcf::Nenhum}};
    for (const auto& [nome, modelo] : casos) EXPECT_EQ(ModeloEcfPorMarca(nome), modelo) << nome;
}

TEST(TabelasEcf, ModelosEscPos) {
    // A brand not in the table, here QUALQUER, falls back to EscPosEpson.
    const std::pair<const char*, TModeloPos> casos[] = {
        {"TEXTO", TModeloPos::Texto},         {"EPSON", TModeloPos::EscPosEpson},
        {"ELGIN", TModeloPos::EscPosEpson},   {"BEMATECH", TModeloPos::EscBematech},
        {"DARUMA", TModeloPos::EscDaruma},    {"VOX", TModeloPos::EscVox},
        {"DIEBOLD", TModeloPos::EscDiebold},  {"EPSONP2", TModeloPos::EscEpsonP2},
        {"CUSTOM", TModeloPos::CustomPos},    {"STAR", TModeloPos::EscPosStar},
        {"ZJIANG", TModeloPos::EscZJiang},    {"GPRINTER", TModeloPos::EscGPrinter},
        {"QUALQUER", TModeloPos::EscPosEpson}};
    for (const auto& [nome, modelo] : casos) EXPECT_EQ(ModeloPosPorMarca(nome), modelo) << nome;
}

// "0" is a valid name meaning no page, while an unknown number like 865 gives an empty optional.
TEST(TabelasEcf, PaginasDeCodigo) {
    EXPECT_EQ(PaginaPosPorNome("0"), TPaginaCodigo::Nenhuma);
    EXPECT_EQ(PaginaPosPorNome("437"), TPaginaCodigo::Cp437);
    EXPECT_EQ(PaginaPosPorNome("850"), TPaginaCodigo::Cp850);
    EXPECT_EQ(PaginaPosPorNome("852"), TPaginaCodigo::Cp852);
    EXPECT_EQ(PaginaPosPorNome("860"), TPaginaCodigo::Cp860);
    EXPECT_EQ(PaginaPosPorNome("UTF8"), TPaginaCodigo::Utf8);
    EXPECT_EQ(PaginaPosPorNome("1252"), TPaginaCodigo::Cp1252);
    EXPECT_EQ(PaginaPosPorNome("865"), std::nullopt);
}

// Test brands carry fixed data: the emulator's signature may use only uppercase hex digits. A real
// brand like TANCA is not a test brand and gives an empty optional.
TEST(TabelasEcf, MarcasDeTesteDoSat) {
    auto sim = MarcaSatTeste("EMULADOR", TPastas(Caminhos::Raiz()));
    ASSERT_TRUE(sim);
    EXPECT_EQ(sim->ativacao, "47158203");
    EXPECT_EQ(sim->assinatura.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    auto kit = MarcaSatTeste("KIT-CONTROL_ID", TPastas(Caminhos::Raiz()));
    ASSERT_TRUE(kit);
    EXPECT_EQ(kit->assinatura.size(), 45u);
    EXPECT_EQ(kit->cnpjEmitente.size(), 14u);
    EXPECT_FALSE(MarcaSatTeste("TANCA", TPastas(Caminhos::Raiz())));
}

// ---- the installer's config.ini ---------------------------------------------------------

// Keys of a section as the file names them, active or commented out.
std::set<std::string> ChavesDocumentadas(const std::string& texto, const std::string& secao) {
    // Each line starting with '[' switches the current section to the text up to ']'. In the
    // wanted section, a leading ';' is dropped so commented-out keys count too, and the key is the
    // text before the first '='. So ";PORTA=COM1" under [ECF] yields "PORTA", while a line
    // starting with '=' yields nothing.
    std::set<std::string> chaves;
    std::istringstream in(texto);
    std::string linha, atual;
    while (std::getline(in, linha)) {
        if (!linha.empty() && linha[0] == '[') {
            atual = linha.substr(1, linha.find(']') - 1);
            continue;
        }
        if (atual != secao) continue;
        std::string l = linha[0] == ';' ? linha.substr(1) : linha;
        const auto igual = l.find('=');
        if (igual != std::string::npos && igual > 0) chaves.insert(l.substr(0, igual));
    }
    return chaves;
}

TEST(ConfigPadrao, DocumentaCadaChaveLida) {
    // Every key listed here must appear, active or commented out, in the installer's default
    // config.ini. A failure names the section and key missing there.
    const std::map<std::string, std::vector<std::string>> lidas = {
        {"SERVIDOR PDV", {"TIPO", "PRIMARIO", "SECUNDARIO", "TICK DE CARGA"}},
        {"SERVER",
         {"PRIMARIO", "DEBUG", "USUARIO", "SENHA", "PROTOCOLO", "VERIFICA CERTIFICADO", "CERTIFICADO CA"}},
        {"SISTEMA",
         {"FILIAL",
          "FAZ CONSULTA",
          "FALA CONSULTA",
          "TEM VENDEDOR",
          "FECHAMENTO PARCIAL",
          "PARTICIPA CAMPANHA",
          "MENSAGEM CUPOM",
          "PDV",
          "SEGUNDA VIA DE CUPOM FISCAL",
          "PEDIR MOTIVO DE CANCELAMENTO",
          "PEDIR MOTIVO DE DESCONTO",
          "PESQUISAR CLIENTES",
          "IMPORTAR COMANDA",
          "LEITURA X NA ABERTURA DO CAIXA",
          "PESQUISA NUMERICA DE CLIENTE",
          "APROVEITAR CPF DO CLIENTE PARA CUPOM",
          "TRACE",
          "MULTI",
          "CLIENTE",
          "MOSTRA FECHAMENTO",
          "TRUNCAR",
          "VERSAO CARGA",
          "PESO VARIAVEL",
          "CHAVE SENHA"}},
        {"GAVETA", {"TIPO", "VERIFICA GAVETA", "INVERTIDA", "TEMPO DE ESPERA"}},
        {"ECF",
         {"MODELO", "PORTA", "BAUD", "LINHAS ENTRE CUPONS", "ACIONA GUILHOTINA", "DEPOIS DO Z",
          "INDICE DO RECIBO", "MARCA", "DUAL", "TIMEOUT", "NUMSERIE"}},
        {"RECIBOS", {"FONTE", "SANGRIA", "RECEBIMENTO"}},
        {"MENU", {"BANCO DE DADOS", "RECEBER CARGA"}},
        {"BALANCA", {"TAMANHO DO CODIGO", "PESO MINIMO", "MODELO", "PORTA", "BAUD"}},
        {"SAT",
         {"MARCA", "DLL", "MODELO", "AMBIENTE", "PAGINA", "CODIGO DE ATIVACAO", "REG", "ENVIO", "VERSAO"}},
        {"IMPSAT",
         {"TIPO", "CORTE", "MARCA", "PAGINA DE CODIGO", "PORTA", "BAUD", "COLUNAS", "ESPACO ENTRE CUPONS",
          "ESPACO ENTRE LINHAS", "LARGURA", "MARGEM TOPO", "MARGEM FUNDO", "MARGEM ESQUERDA",
          "MARGEM DIREITA", "IMPRESSORA", "IMPRIMIR EM 1 LINHA", "QRCODE LATERAL"}},
        {"POSPRINTER",
         {"MARCA", "PAGINA DE CODIGO", "PORTA", "BAUD", "COLUNAS", "ESPACO ENTRE CUPONS",
          "ESPACO ENTRE LINHAS"}},
        {"NFC",
         {"ESTADO INICIAL", "ENVIO", "CARTAO OBRIGATORIO", "LINFIMCUP", "VERSAO QRCODE", "CA SEFAZ",
          "VERIFICA CERTIFICADO SEFAZ", "TEMPO LIMITE SEFAZ"}},
        {"IMPNFC",
         {"TIPO", "CORTE", "MARCA", "PAGINA DE CODIGO", "PORTA", "BAUD", "COLUNAS", "ESPACO ENTRE CUPONS",
          "ESPACO ENTRE LINHAS"}},
        {"NCF",
         {"TAMMAXLIN", "LINFIMCUP", "FIM DE LINHA OBRIGATORIO", "CARACTER ANTES", "CARACTER DEPOIS",
          "ESTADO INICIAL", "MARCA", "PORTA"}},
        {"NFP",
         {"GERAR", "SERVIDOR FTP", "PORTA FTP", "USUARIO FTP", "SENHA FTP", "FTPS", "VERIFICAR CERTIFICADO",
          "CA FTP", "SERVIDOR BD", "PORTA BD", "SOCKET BD", "BANCO", "USUARIO BD", "SENHA BD",
          "PASTA FABRICANTE"}},
        {"TEF", {"TIPO", "SUPORTA SAQUE", "SUPORTA DESCONTO"}},
    };
    const std::string& texto = Instalacao::ConfigIniPadrao();
    for (const auto& [secao, chaves] : lidas) {
        const auto doc = ChavesDocumentadas(texto, secao);
        for (const auto& c : chaves) EXPECT_TRUE(doc.count(c)) << "[" << secao << "] " << c;
    }
}

// The untouched installer files give NFISC with POSPRINTER. An empty coupon opened and closed must
// answer 0 and write a file in tmp containing "SEM VALOR FISCAL", with no message shown.
TEST_F(EcfTeste, InstalacaoNovaImprimeOReciboNumArquivo) {
    // The installer's own files, untouched.
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(ecf->ImpNow(), "NFISC");
    EXPECT_EQ(ecf->SubNFis(), "POSPRINTER");
    ecf->nfAbreCupom("", "", "");
    ecf->nfFechaCupom("");
    ASSERT_EQ(ecf->nfFimCup(), 0);
    EXPECT_NE(LeArquivo(Caminhos::Tmp() + "recibo.prn").find("SEM VALOR FISCAL"), std::string::npos);
    EXPECT_TRUE(op->mensagens.empty());
}

}  // namespace
}  // namespace fiscal_teste
