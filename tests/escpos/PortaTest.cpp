// The ports against real peers: a file, a pty, an in-test TCP listener.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/escpos/EscPosDecoder.h"
#include "platform/escpos/PosPrinter.h"
#include "tests/escpos/TcpListener.h"

namespace zorbal::escpos {
namespace {
namespace fs = std::filesystem;

// TPastaTemp gives each test its own folder: mkdtemp swaps the trailing XXXXXX for a unique suffix
// inside the string's own buffer, which is why it is handed m.data(). The destructor removes the
// folder and everything left in it.
struct TPastaTemp {
    fs::path p;
    TPastaTemp() {
        std::string m = (fs::temp_directory_path() / "zescpos-XXXXXX").string();
        p = ::mkdtemp(m.data());
    }
    ~TPastaTemp() { fs::remove_all(p); }
};

// LerArquivo reads the whole file in binary mode, so CR, NUL and high bytes reach the comparison
// unchanged.
std::string LerArquivo(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// TCasoPorta is one row of the table: the text given to InterpretarPorta, then the kind, path or
// host, and number the result must carry. The number is 0 in every row whose kind has no port.
struct TCasoPorta {
    const char* porta;
    TTipoPorta tipo;
    const char* caminho;
    int numero;
};

class FormasDaPorta : public ::testing::TestWithParam<TCasoPorta> {};

// Each row is checked on all three fields, so a right kind with a wrong path or number still
// fails.
TEST_P(FormasDaPorta, Interpretar) {
    const auto& c = GetParam();
    const auto e = InterpretarPorta(c.porta);
    EXPECT_EQ(e.tipo, c.tipo);
    EXPECT_EQ(e.caminho, c.caminho);
    EXPECT_EQ(e.porta, c.numero);
}

// The rows encode the rules expected of InterpretarPorta. COMn maps to ttyS(n-1) whatever the
// case, so "com3" gives /dev/ttyS2. LPTn maps to lp(n-1). TCP without a number gets 9100. A bare
// host:port counts as TCP. RAW: or a bare name is a CUPS queue. Surrounding spaces are trimmed.
INSTANTIATE_TEST_SUITE_P(
    Tabela, FormasDaPorta,
    ::testing::Values(TCasoPorta{"COM1", TTipoPorta::Serial, "/dev/ttyS0", 0},
                      TCasoPorta{"com3", TTipoPorta::Serial, "/dev/ttyS2", 0},
                      TCasoPorta{"/dev/ttyUSB0", TTipoPorta::Serial, "/dev/ttyUSB0", 0},
                      TCasoPorta{"/dev/pts/7", TTipoPorta::Serial, "/dev/pts/7", 0},
                      TCasoPorta{"LPT1", TTipoPorta::Dispositivo, "/dev/lp0", 0},
                      TCasoPorta{"/dev/usb/lp0", TTipoPorta::Dispositivo, "/dev/usb/lp0", 0},
                      TCasoPorta{"TCP:10.0.0.5", TTipoPorta::Tcp, "10.0.0.5", 9100},
                      TCasoPorta{"TCP:impressora.loja:9101", TTipoPorta::Tcp, "impressora.loja", 9101},
                      TCasoPorta{"192.168.0.20:9100", TTipoPorta::Tcp, "192.168.0.20", 9100},
                      TCasoPorta{"RAW:IMPPDV", TTipoPorta::Cups, "IMPPDV", 0},
                      TCasoPorta{"IMPPDV", TTipoPorta::Cups, "IMPPDV", 0},
                      TCasoPorta{"FILE:/tmp/x.prn", TTipoPorta::Arquivo, "/tmp/x.prn", 0},
                      TCasoPorta{" ./saida.bin ", TTipoPorta::Arquivo, "./saida.bin", 0}));

// The rejected forms are empty or blank text, COM0, missing host or queue or path, a non-numeric
// port and a port above 65535. The quoted input is streamed into the failure so the report names
// the text that did not throw.
TEST(FormasDaPorta, InvalidasSaoRecusadas) {
    for (const char* p : {"", "   ", "COM0", "TCP:", "TCP:host:porta", "host:70000", "RAW:", "FILE:"})
        EXPECT_THROW(InterpretarPorta(p), EPortaPos) << '"' << p << '"';
}

// Two Ativar/Desativar cycles on one file. The expected text has the second job appended after the
// first, each with its own opening marks, so the file port must append rather than truncate.
TEST(PortaArquivo, ReciboVaiParaOArquivoEAcumula) {
    TPastaTemp t;
    const auto arq = t.p / "recibo.prn";
    TPosPrinter p;
    p.SetPorta("FILE:" + arq.string());
    p.Ativar();
    p.ImprimirLinha("<n>um</n>");
    p.Desativar();
    p.Ativar();
    p.ImprimirLinha("dois");
    p.CortarPapel();
    p.Desativar();
    // Decoding turns control bytes into bracketed names, so the expected value stays readable.
    EXPECT_EQ(DecodificarEscPos(LerArquivo(arq)).Texto(),
              "[INICIALIZAR]\n[PAGINA 850]\n<n>um</n>\n[INICIALIZAR]\n[PAGINA 850]\ndois\n[CORTE TOTAL]\n");
}

// Ativar succeeds because the port is only opened per job, and the failure surfaces at Enviar. A
// /dev path, unlike a FILE: one, must never be created by the attempt.
TEST(PortaArquivo, DispositivoInexistenteNaoECriado) {
    TPastaTemp t;
    TPosPrinter p;
    p.SetPorta("/dev/zorbal-nao-existe-lp9");
    p.Ativar();  // port closed between jobs: the error shows when sending
    p.ImprimirLinha("x");
    EXPECT_THROW(p.Enviar(), EPortaPos);
    EXPECT_FALSE(fs::exists("/dev/zorbal-nao-existe-lp9"));
}

// One printer per form, both aimed at the same listener. Desativar ends each job, and its
// connection close is what EsperarConexoes counts.
TEST(PortaTcp, EntregaOsBytesAoOuvinte) {
    testes::TTcpListener ouvinte;
    for (const std::string forma : {"TCP:127.0.0.1:", "127.0.0.1:"}) {
        TPosPrinter p;
        p.SetPorta(forma + std::to_string(ouvinte.Porta()));
        p.Ativar();
        p.ImprimirLinha("<ce>Olá</ce>");
        p.AbrirGaveta();
        p.Desativar();
    }
    // The wait for two closed connections makes sure Recebido holds both jobs before comparing.
    ASSERT_TRUE(ouvinte.EsperarConexoes(2));
    // The line's alignment is not undone at its end: the next text would do it.
    const std::string um(
        "\x1B@\x1Bt\x02\x1B"
        "a\x01Ol\xA0\n\x1Bp\x00\x19\xFA",
        17);
    // Both port forms must produce identical bytes, so the expected value is one job twice.
    EXPECT_EQ(ouvinte.Recebido(), um + um);
}

TEST(PortaTcp, ImpressoraRecusandoLevantaErro) {
    // A socket bound but not listening: connecting to it is refused at once.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at 0, so bind picks a free one and getsockname reads it back into a.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    TPosPrinter p;
    p.SetPorta("TCP:127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
    // Ativar does not connect; only Enviar does, and there the refusal must become an EPortaPos.
    p.Ativar();
    p.ImprimirLinha("x");
    try {
        p.Enviar();
        ADD_FAILURE() << "no error";
    } catch (const EPortaPos& e) {
        // The error text must name the host that refused.
        EXPECT_NE(std::string(e.what()).find("127.0.0.1"), std::string::npos) << e.what();
    }
    ::close(fd);
}

TEST(PortaSerial, PtyRecebeEmModoCruNaVelocidadeConfigurada) {
    // The pty master stays with the test for reading. grantpt and unlockpt must both succeed
    // before the slave path from ptsname can be opened by the printer.
    const int mestre = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(mestre, 0);
    ASSERT_EQ(::grantpt(mestre), 0);
    ASSERT_EQ(::unlockpt(mestre), 0);
    const std::string escravo = ::ptsname(mestre);

    TPosPrinter p;
    p.SetPorta(escravo);
    p.SetBaud(9600);
    p.SetControlePorta(true);  // keep it open so we can look at its settings
    p.Ativar();

    // This is a separate descriptor on the same slave. Terminal attributes belong to the device,
    // so the settings the printer applied are visible here.
    const int olhar = ::open(escravo.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(olhar, 0);
    termios t{};
    ASSERT_EQ(::tcgetattr(olhar, &t), 0);
    // The expected line is 9600 baud, 8 data bits, no parity and one stop bit.
    EXPECT_EQ(::cfgetospeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);  // LF must not become CR LF
    ::close(olhar);

    p.ImprimirLinha("a\nb");
    p.CortarPapel();
    p.Enviar();
    std::string lido;
    char buf[256];
    // A pty read can return fewer bytes than were written, so the loop keeps reading until the 12
    // expected bytes arrive or read reports end or error.
    while (lido.size() < 12) {
        const ssize_t n = ::read(mestre, buf, sizeof buf);
        if (n <= 0) break;
        lido.append(buf, static_cast<size_t>(n));
    }
    // Length 12 is explicit because of the trailing \x00. The embedded "\n" arrives as a bare LF,
    // matching the OPOST check above.
    EXPECT_EQ(lido, std::string("\x1B@\x1Bt\x02"
                                "a\nb\n\x1DV\x00",
                                12));
    p.Desativar();
    ::close(mestre);
}

// First a device that does not exist: Ativar throws and the printer stays inactive. Then a real
// pty with the nonstandard speed 12345 must also be refused at Ativar.
TEST(PortaSerial, VelocidadeInvalidaEPortaInexistente) {
    TPosPrinter p;
    p.SetPorta("/dev/ttyZORBAL99");
    p.SetControlePorta(true);
    EXPECT_THROW(p.Ativar(), EPortaPos);
    EXPECT_FALSE(p.Ativo());
    const int mestre = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(mestre, 0);
    ASSERT_EQ(::grantpt(mestre), 0);
    ASSERT_EQ(::unlockpt(mestre), 0);
    p.SetPorta(::ptsname(mestre));
    p.SetBaud(12345);
    EXPECT_THROW(p.Ativar(), EPortaPos);
    ::close(mestre);
}

}  // namespace
}  // namespace zorbal::escpos
