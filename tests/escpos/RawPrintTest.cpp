// The raw path against a private CUPS server whose raw queue prints to an in-test
// TCP listener, exactly as a queue pointed at a network receipt printer would.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/escpos/EscPosDecoder.h"
#include "platform/escpos/PosPrinter.h"
#include "platform/rawprint/RawSequences.h"
#include "platform/rawprint/rPrint.h"
#include "tests/escpos/CupsFixture.h"
#include "tests/escpos/TcpListener.h"

namespace zorbal::rawprint {
namespace {

using testes::TCupsPrivado;
using testes::TTcpListener;

// The fixture skips with the helper's stated reason when no CUPS is installed. Otherwise it starts
// a private server whose raw queue IMPPDV is the default and sends to the listener. ouvinte_ is
// declared before cups_, so it exists when SetUp reads its port and is destroyed after the server.
class RawPrintCups : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TCupsPrivado::Instalado()) GTEST_SKIP() << TCupsPrivado::PorQueNao();
        cups_ = std::make_unique<TCupsPrivado>();
        cups_->AdicionarFilaRaw("IMPPDV", "socket://127.0.0.1:" + std::to_string(ouvinte_.Porta()));
        cups_->DefinirPadrao("IMPPDV");
    }

    // TitulosDosJobs connects to the private server unencrypted and asks for all jobs of the
    // queue, finished ones included. It returns their titles in the order CUPS lists them, then
    // frees the list and closes the connection.
    std::vector<std::string> TitulosDosJobs(const std::string& fila) {
        http_t* http = httpConnect2(cups_->Servidor().c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER,
                                    1, 10000, nullptr);
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(http, &jobs, fila.c_str(), 0, CUPS_WHICHJOBS_ALL);
        std::vector<std::string> t;
        for (int i = 0; i < n; ++i) t.emplace_back(jobs[i].title);
        cupsFreeJobs(n, jobs);
        httpClose(http);
        return t;
    }

    TTcpListener ouvinte_;
    std::unique_ptr<TCupsPrivado> cups_;
};

// Each line is a complete job of OpenDevice, NewPage, WriteString and CloseDevice. Three jobs mean
// three connections at the listener, and the bytes must arrive exactly as written, so the raw
// queue adds and converts nothing.
TEST_F(RawPrintCups, UmJobPorLinhaChegaIntactoNaImpressora) {
    TRawPrint raw(cups_->Servidor());
    // No device name was set, so the server's default queue is taken.
    EXPECT_EQ(raw.DeviceName(), "IMPPDV");  // the server's default printer
    EXPECT_EQ(raw.JobName(), "rPrint");
    raw.SetJobName("MyImp");
    int erros = 0;
    raw.OnError = [&](TRawPrint&, std::string&) { ++erros; };

    // Receipt lines as the raw path writes them: Windows-1252 bytes, CR LF.
    const std::vector<std::string> linhas = {"LOJA ZORBAL\r\n", "P\xC3O FRANC\xCAS  1,000 X 0,50\r\n",
                                             std::string(seq::kCorteEpson)};
    for (const auto& l : linhas) {
        ASSERT_TRUE(raw.OpenDevice()) << raw.UltimoErro() << "\n" << cups_->Log();
        EXPECT_TRUE(raw.NewPage());
        EXPECT_TRUE(raw.WriteString(l));
        EXPECT_TRUE(raw.CloseDevice()) << raw.UltimoErro();
    }
    ASSERT_TRUE(ouvinte_.EsperarConexoes(3)) << cups_->Log();
    EXPECT_EQ(ouvinte_.Recebido(), linhas[0] + linhas[1] + linhas[2]);
    EXPECT_EQ(erros, 0);
    // SetJobName was called once, yet every one of the three jobs must carry that title.
    EXPECT_EQ(TitulosDosJobs("IMPPDV"), (std::vector<std::string>{"MyImp", "MyImp", "MyImp"}));
}

// An unknown queue makes OpenDevice fail and OnError run exactly once. The handler receives the
// printer itself and the message by reference. Whatever it leaves in the message becomes
// UltimoErro.
TEST_F(RawPrintCups, FilaInexistenteAvisaPeloOnError) {
    TRawPrint raw(cups_->Servidor());
    raw.SetDeviceName("NAOEXISTE");
    raw.SetJobName("MyImp");
    std::vector<std::string> mensagens;
    raw.OnError = [&](TRawPrint& s, std::string& m) {
        EXPECT_EQ(&s, &raw);
        mensagens.push_back(m);
        m = "Impressora fora de linha";  // the handler may rewrite the text
    };
    EXPECT_FALSE(raw.OpenDevice());
    EXPECT_FALSE(raw.Aberto());
    EXPECT_FALSE(raw.WriteString("x"));  // nothing open: no error, no bytes
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_NE(mensagens[0].find("NAOEXISTE"), std::string::npos) << mensagens[0];
    EXPECT_EQ(raw.UltimoErro(), "Impressora fora de linha");
}

// Rejeitar puts the default queue in a state where it refuses jobs. ImprimirJob must then answer
// false, with a message naming the queue and containing the word "accepting".
TEST_F(RawPrintCups, FilaQueRecusaTrabalhosAvisaPeloOnError) {
    cups_->Rejeitar("IMPPDV");
    TRawPrint raw(cups_->Servidor());
    std::string mensagem;
    raw.OnError = [&](TRawPrint&, std::string& m) { mensagem = m; };
    EXPECT_FALSE(raw.ImprimirJob("linha\r\n"));
    EXPECT_NE(mensagem.find("IMPPDV"), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find("accepting"), std::string::npos) << mensagem;
}

// With a RAW: port, TPosPrinter prints through the CUPS server given in its port options. The
// result is exactly one job titled "PosPrinter", whose decoded bytes reach the listener.
TEST_F(RawPrintCups, PosPrinterNumaFilaCups) {
    escpos::TPosPrinter p;
    escpos::TOpcoesPorta o;
    o.servidorCups = cups_->Servidor();
    p.SetOpcoesPorta(o);
    p.SetPorta("RAW:IMPPDV");
    p.Ativar();
    p.ImprimirLinha("<ce><n>Recibo</n>");
    p.CortarPapel();
    p.Desativar();
    ASSERT_TRUE(ouvinte_.EsperarConexoes(1)) << cups_->Log();
    EXPECT_EQ(escpos::DecodificarEscPos(ouvinte_.Recebido()).Texto(),
              "[INICIALIZAR]\n[PAGINA 850]\n<ce><n>Recibo</n>\n[CORTE TOTAL]\n");
    EXPECT_EQ(TitulosDosJobs("IMPPDV"), std::vector<std::string>{"PosPrinter"});
}

// Against a socket path that does not exist, no default printer can be learned, so DeviceName
// starts empty. The failed job must report through OnError with the "não responde" text.
TEST(RawPrint, ServidorForaDoArAvisaPeloOnError) {
    TRawPrint raw("/nonexistent/zorbal-cups.sock");
    EXPECT_EQ(raw.DeviceName(), "");
    raw.SetDeviceName("IMPPDV");
    std::string mensagem;
    raw.OnError = [&](TRawPrint&, std::string& m) { mensagem = m; };
    EXPECT_FALSE(raw.ImprimirJob("x"));
    EXPECT_NE(mensagem.find("não responde"), std::string::npos) << mensagem;
}

// TCasoMarca holds a brand, its expected cut sequence and its expected drawer sequences in order.
struct TCasoMarca {
    const char* marca;
    std::string corte;
    std::vector<std::string> gaveta;
};

TEST(RawSequences, PorMarca) {
    // b2 is expected in every brand's drawer list, and is the only entry for an unknown brand,
    // which also gets an empty cut. The five-byte strings take explicit lengths because they
    // contain \x00.
    const std::string b2("\x1B\x80\xC8", 3);
    const std::vector<TCasoMarca> casos = {
        {"DARUMA", "\x1Bm", {"\x1Bp", b2}},
        {"BEMATECH", "\x1Bw", {"\x1Bv\xC8", b2}},
        {"ELGIN", "\x1Bw", {"\x1Bv\xC8", b2}},
        {"EPSON", "\x1DV\x01", {b2, std::string("\x1Bp\x00\x25\xFA", 5)}},
        {"AXIOHM", "\x1DV\x01", {b2, std::string("\x1Bp\x00\x25\xFA", 5)}},
        {"SWEDA", "\x1DV\x01", {b2, std::string("\x1Bp\x00\x25\xFA", 5)}},
        {"DIEBOLD", "\n\x11", {b2, "\x1B&0\f0"}},
        {"MECAF", "\n\x11", {b2, "\x1B&0\f0"}},
        {"OUTRA", "", {b2}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(seq::SequenciaCorte(c.marca), c.corte) << c.marca;
        std::vector<std::string> g;
        // Each drawer sequence is turned into a std::string so the two vectors can be compared
        // directly.
        for (auto s : seq::SequenciasGaveta(c.marca)) g.emplace_back(s);
        EXPECT_EQ(g, c.gaveta) << c.marca;
    }
}

}  // namespace
}  // namespace zorbal::rawprint
