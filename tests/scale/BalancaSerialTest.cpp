// The scale drivers over a real pseudo-terminal against the emulator.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scale/BalancaSerial.h"
#include "platform/scale/ComponenteBalanca.h"
#include "platform/scale/PortaSerial.h"
#include "tests/scale/EmuladorFixture.h"

namespace {

using S = EStatusPeso;

struct CasoModelo {
    const char* modelo;    // "BALANCA"/"MODELO"
    const char* emulador;  // protocol the emulator speaks for it
};
std::ostream& operator<<(std::ostream& os, const CasoModelo& c) { return os << c.modelo; }

class ContratoBalanca : public ::testing::TestWithParam<CasoModelo> {};

// One body for every model: each kind of answer the scale can give, in a row,
// through the real driver on a pty.
TEST_P(ContratoBalanca, CadaRespostaDaBalancaTemSeuStatus) {
    auto emu =
        IniciaEmulador(GetParam().emulador, "1.250,unstable,negative,overload,garbage,silent,0,0.5,150");
    auto bal = CriaBalanca(GetParam().modelo);
    ASSERT_EQ(GetParam().modelo, bal->Modelo());
    bal->Ativar(ConfigPara(*emu, GetParam().modelo));

    struct {
        S status;
        double peso;
    } const esperado[] = {
        {S::Ok, 1.25},
        {S::Instavel, PesoSemValor::Instavel},
        {S::Negativo, PesoSemValor::Negativo},
        {S::Sobrecarga, PesoSemValor::Sobrecarga},
        {S::Invalida, PesoSemValor::Invalida},
        {S::SemResposta, PesoSemValor::SemResposta},
        {S::Ok, 0.0},
        {S::Ok, 0.5},
        {S::Sobrecarga, PesoSemValor::Sobrecarga},  // 150 kg does not fit the frame
    };
    int n = 0;
    for (const auto& e : esperado) {
        SCOPED_TRACE(n++);
        // The device's own time-out: the silent step costs all of it, and an
        // answer slowed by a loaded machine still counts for its request.
        const TLeitura l = bal->LePeso(1000);
        EXPECT_EQ(e.status, l.status) << NomeStatus(l.status) << " [" << BytesLegiveis(l.resposta) << "]";
        EXPECT_DOUBLE_EQ(e.peso, l.peso);
        EXPECT_EQ(e.status == S::SemResposta, l.resposta.empty());
    }
    EXPECT_EQ(9, emu->Pedidos());
    EXPECT_TRUE(bal->Ativo());
}

INSTANTIATE_TEST_SUITE_P(Modelos, ContratoBalanca,
                         ::testing::Values(CasoModelo{"TOLEDO", "toledo"}, CasoModelo{"FILIZOLA", "filizola"},
                                           CasoModelo{"TOLEDO2180", "toledo2180"},
                                           CasoModelo{"URANO", "urano"}, CasoModelo{"URANOPOP", "uranopop"},
                                           CasoModelo{"LUCASTEC", "lucastec"}, CasoModelo{"MAGNA", "magna"},
                                           CasoModelo{"DIGITRON", "digitron"},
                                           CasoModelo{"MAGELLAN", "magellan"}),
                         [](const auto& info) { return std::string(info.param.modelo); });

TEST(BalancaSerial, RemontaUmaRespostaQueChegaByteAByte) {
    auto emu = IniciaEmulador("toledo", "2.345", /*intervaloBytesMs=*/5);
    auto bal = CriaBalanca("TOLEDO");
    bal->Ativar(ConfigPara(*emu, "TOLEDO", 2400));
    const TLeitura l = bal->LePeso(1000);
    EXPECT_EQ(S::Ok, l.status);
    EXPECT_DOUBLE_EQ(2.345, l.peso);
    EXPECT_EQ(
        "\x02"
        "02345"
        "\x03",
        l.resposta);
}

TEST(BalancaSerial, ComponenteEntregaPesoERespostaPeloEvento) {
    auto emu = IniciaEmulador("toledo", "1.250");
    TBalanca bal;
    bal.Config = ConfigPara(*emu, "TOLEDO");
    double pesoEvento = -99;
    std::string respostaEvento;
    bal.OnLePeso = [&](double peso, const std::string& resposta) {
        pesoEvento = peso;
        respostaEvento = resposta;
    };
    bal.Ativar();
    EXPECT_EQ("TOLEDO", bal.Modelo());
    EXPECT_DOUBLE_EQ(1.25, bal.LePeso());
    EXPECT_DOUBLE_EQ(1.25, pesoEvento);
    EXPECT_EQ(
        "\x02"
        "01250"
        "\x03",
        respostaEvento);
    EXPECT_EQ(S::Ok, bal.UltimaLeitura().status);

    // Deactivate and activate again on the same line: a new port, same answers.
    bal.Desativar();
    EXPECT_FALSE(bal.Ativo());
    EXPECT_THROW(bal.LePeso(), ErroBalanca);
    bal.Ativar();
    EXPECT_DOUBLE_EQ(1.25, bal.LePeso());
}

TEST(BalancaSerial, ModeloDesconhecidoUsaToledo) {
    auto emu = IniciaEmulador("toledo", "0.800");
    TBalanca bal;
    bal.Config = ConfigPara(*emu, "BALANCA-X");
    bal.Ativar();
    EXPECT_EQ("TOLEDO", bal.Modelo());
    EXPECT_DOUBLE_EQ(0.8, bal.LePeso());
}

TEST(BalancaSerial, DesconectadaNoMeioDaLeituraLevantaErroEFicaInativa) {
    auto emu = IniciaEmulador("toledo", "unstable,unplug");
    TBalanca bal;
    bal.Config = ConfigPara(*emu, "TOLEDO");
    bal.Ativar();
    EXPECT_DOUBLE_EQ(PesoSemValor::Instavel, bal.LePeso());
    EXPECT_THROW(bal.LePeso(), ErroBalancaDesconectada);
    EXPECT_TRUE(emu->Desligado());
    EXPECT_FALSE(bal.Ativo());
    EXPECT_THROW(bal.LePeso(), ErroBalanca);
    // The device is gone: activating again reports it instead of pretending.
    EXPECT_THROW(bal.Ativar(), ErroBalanca);
    EXPECT_FALSE(bal.Ativo());
}

TEST(BalancaSerial, DesconectadaNoMeioDeUmaRespostaLevantaErro) {
    auto emu = IniciaEmulador("toledo", "cut");
    auto bal = CriaBalanca("TOLEDO");
    bal->Ativar(ConfigPara(*emu, "TOLEDO"));
    EXPECT_THROW(bal->LePeso(1000), ErroBalancaDesconectada);
    EXPECT_FALSE(bal->Ativo());
}

TEST(BalancaSerial, RespostaAtrasadaDeUmPedidoAnteriorNaoValeParaOProximo) {
    // A slow scale: its answer to the first request arrives after that request
    // gave up, and sits in the port when the second request goes out.
    auto emu = IniciaEmulador("toledo", "1.111,2.222");
    emu->AtrasoResposta(100);
    auto bal = CriaBalanca("TOLEDO");
    bal->Ativar(ConfigPara(*emu, "TOLEDO"));
    bal->LePeso(10);
    for (int i = 0; i < 500 && emu->Respostas() < 1; ++i) ::usleep(10 * 1000);
    ASSERT_EQ(1, emu->Respostas());
    const TLeitura segunda = bal->LePeso(5000);
    EXPECT_EQ(S::Ok, segunda.status);
    EXPECT_DOUBLE_EQ(2.222, segunda.peso);
}

TEST(BalancaSerial, LogDoDispositivoRegistraPedidoRespostaEStatus) {
    char modelo[] = "/tmp/zorbal-scale-log-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(modelo));
    const std::filesystem::path dir(modelo);
    {
        auto emu = IniciaEmulador("toledo", "unstable,0.250");
        auto cfg = ConfigPara(*emu, "TOLEDO");
        cfg.arqLog = (dir / "balanca.log").string();
        auto bal = CriaBalanca("TOLEDO");
        bal->Ativar(cfg);
        bal->LePeso(1000);
        bal->LePeso(1000);
    }
    std::ifstream f(dir / "balanca.log");
    std::stringstream s;
    s << f.rdbuf();
    const std::string log = s.str();
    EXPECT_NE(std::string::npos, log.find("TX <ENQ> RX <STX>IIIII<ETX> -> instavel -1.000")) << log;
    EXPECT_NE(std::string::npos, log.find("TX <ENQ> RX <STX>00250<ETX> -> ok 0.250")) << log;
    std::filesystem::remove_all(dir);
}

TEST(PortaSerial, FalhasAoAtivarNomeiamAPortaEDeixamInativa) {
    char modelo[] = "/tmp/zorbal-scale-port-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(modelo));
    const std::string dir = modelo;
    auto emu = IniciaEmulador("toledo", "1");
    struct {
        std::string porta;
        int baud;
        const char* trecho;
    } const casos[] = {
        {dir + "/nao-existe", 9600, "/nao-existe"},
        {"/dev/null", 9600, "não é uma porta serial: /dev/null"},
        {emu->Escravo(), 1234, "velocidade serial não suportada: 1234"},
    };
    for (const auto& c : casos) {
        auto bal = CriaBalanca("TOLEDO");
        TConfigBalanca cfg;
        cfg.porta = c.porta;
        cfg.baud = c.baud;
        try {
            bal->Ativar(cfg);
            ADD_FAILURE() << c.porta << " opened";
        } catch (const ErroBalanca& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.trecho)) << e.what();
        }
        EXPECT_FALSE(bal->Ativo());
    }
    std::filesystem::remove_all(dir);
}

TEST(PortaSerial, NomeDaPortaViraCaminhoDoDispositivo) {
    struct {
        const char* porta;
        const char* caminho;
    } const casos[] = {
        {"COM1", "/dev/ttyS0"},      {"com3", "/dev/ttyS2"},       {"COM10", "/dev/ttyS9"},
        {"ttyUSB0", "/dev/ttyUSB0"}, {"/dev/pts/7", "/dev/pts/7"}, {"COM0", "/dev/COM0"},
        {"COMX", "/dev/COMX"},
    };
    for (const auto& c : casos) EXPECT_EQ(c.caminho, CaminhoPorta(c.porta)) << c.porta;
}

}  // namespace
