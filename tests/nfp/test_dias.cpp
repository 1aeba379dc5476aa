// The days of cdrez000 through Z reductions with NFP on: each day's file made, sent and
// registered; what failed goes with the next run.
#include <filesystem>

#include "common/ports/ISistema.h"
#include "frontend/menus/core/uMenuCmd.h"
#include "store/uDM.h"
#include "tests/nfp/NfpTeste.h"

namespace fs = std::filesystem;

namespace nfp_teste {
namespace {

std::string Dia(int d) { return "202003" + std::string(d < 10 ? "0" : "") + std::to_string(d); }
// The file of a day of March 2020 (serial ...23344, model ZRB).
std::string Nome(int d) { return std::string("ZRB23344.") + "123456789"[d - 1] + "3K"; }
std::string Remoto(int d) { return "/public_html/NFP/" + std::string(kCNPJ) + "/" + Nome(d); }

class DiasTeste : public NfpTeste {
  protected:
    zorbal::remotedb::TConsultaRemota Registros() {
        return bd->Consulta("select ArqNom,ArqRef,ArqEcf,ArqCRZ,ArqDsc from cdarq000 order by ArqNom");
    }
};

// A week; the FTP server down on the 4th and 5th: those days stay unsent, the 6th's run
// sends them with its own.
TEST_F(DiasTeste, UmaSemanaComOFtpForaDoArEmDoisDias) {
    Servidores();
    Terminal();
    const int porta = ftp->Porta();
    for (int d = 2; d <= 8; ++d) {
        if (d == 4) ftp->Para();
        if (d == 6) ftp->Inicia(porta);
        FechaDia(2020, 3, d);
        ASSERT_EQ(Rez("RezFec", Dia(d)), "S");
        EXPECT_EQ(Rez("RezGer", Dia(d)), "S") << d;
        EXPECT_EQ(Rez("RezArq", Dia(d)), Caminhos::NFP() + "2020/3/" + Nome(d)) << d;
        EXPECT_EQ(Rez("RezCRZ", Dia(d)), "00000" + std::to_string(d - 1)) << d;
        const bool fora = d == 4 || d == 5;
        EXPECT_EQ(Rez("RezFtp", Dia(d)), fora ? "N" : "S") << d;
        if (d == 5) EXPECT_EQ(Rez("RezFtp", Dia(4)), "N");
        if (d == 6)
            for (int x : {4, 5}) EXPECT_EQ(Rez("RezFtp", Dia(x)), "S") << x;
    }
    auto r = Registros();
    ASSERT_EQ(r.Linhas.size(), 7u);
    for (int d = 2; d <= 8; ++d) {
        const auto& l = r.Linhas[d - 2];
        EXPECT_EQ(l[0].value_or(""), Nome(d));
        EXPECT_EQ(l[1].value_or(""), "032020");
        EXPECT_EQ(l[2].value_or(""), "3");
        EXPECT_EQ(l[3].value_or(""), "00000" + std::to_string(d - 1));
        EXPECT_EQ(l[4].value_or(""), "NFP dia 0" + std::to_string(d) + "-03-2020 - ECF 03");
        EXPECT_EQ(NoFtp(Remoto(d)), Le(Caminhos::NFP() + "2020/3/" + Nome(d))) << d;
    }
    // The progress notice went up and came down on every run.
    EXPECT_NE(
        std::find(op->avisos.begin(), op->avisos.end(),
                  "Gerando Arquivos Fiscais|Não desligue o PDV ou o ECF até que o procedimento termine..."),
        op->avisos.end());
}

// The database down: the file is made, nothing is sent (it could not be registered) and
// the day stays pending; "GERAR/ENVIAR NFP" sends it once the database is back.
TEST_F(DiasTeste, BancoForaDoArNaoContaComoRegistrado) {
    Servidores();
    Terminal();
    bd->Para();
    FechaDia(2020, 3, 5);
    EXPECT_EQ(Rez("RezGer", Dia(5)), "S");
    EXPECT_EQ(Rez("RezFtp", Dia(5)), "N");
    EXPECT_FALSE(fs::exists(ftp->Home() + Remoto(5)));
    // Why, in the log; no password in it.
    const std::string log = Le(Caminhos::Log() + "logErro.log");
    EXPECT_NE(log.find("NFP: janela de envio"), std::string::npos) << log;
    EXPECT_EQ(log.find(ServidorMariaDB::kSenha), std::string::npos);
    EXPECT_EQ(log.find(ServidorFtp::kSenha), std::string::npos);

    bd->Inicia();
    struct Tela : IMenuTela {
        int Modo() override { return 0; }
        void DefineModo(int) override {}
        std::vector<std::string> msgs;
        void Mensagem(const std::string& t) override { msgs.push_back(t); }
    } tela;
    TMenuCmd menu(*ecf, tela, DM(), Sistema(), ecf->Pastas());
    const auto tecnico = menu.FazSubMenu(2, 0);
    ASSERT_NE(std::find(tecnico.begin(), tecnico.end(), "GERAR/ENVIAR NFP"), tecnico.end());
    EXPECT_TRUE(menu.Executa("GERAR/ENVIAR NFP"));
    EXPECT_NE(std::find(tela.msgs.begin(), tela.msgs.end(), "Gerando arquivos NFP, aguarde..."),
              tela.msgs.end());
    EXPECT_TRUE(op->mensagens.empty());
    EXPECT_EQ(Rez("RezFtp", Dia(5)), "S");
    EXPECT_EQ(Registros().Linhas.size(), 1u);
}

// A closed day whose file cannot be made (the printer has no reduction of it) stays
// pending and the menu says so; the other days go.
TEST_F(DiasTeste, DiaSemArquivoFicaPendente) {
    Servidores();
    Terminal();
    Db().Executa("insert into cdrez000 ( RezFil,RezDat,RezFec) values ( 1,'20200301','S')");
    FechaDia(2020, 3, 5);
    EXPECT_EQ(Rez("RezGer", "20200301"), "N");
    EXPECT_EQ(Rez("RezFtp", Dia(5)), "S");

    struct Tela : IMenuTela {
        int Modo() override { return 0; }
        void DefineModo(int) override {}
    } tela;
    TMenuCmd menu(*ecf, tela, DM(), Sistema(), ecf->Pastas());
    EXPECT_TRUE(menu.Executa("GERAR/ENVIAR NFP"));
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].first, "Erro !!!");

    // "GERAR NFP POR DATA" asks the date and makes that day's file only.
    op->datas.push_back({true, EncodeDate(2020, 3, 5)});
    fs::remove(Caminhos::NFP() + "2020/3/" + Nome(5));
    op->mensagens.clear();
    EXPECT_TRUE(menu.Executa("GERAR NFP POR DATA"));
    EXPECT_TRUE(op->mensagens.empty());
    EXPECT_TRUE(fs::exists(Caminhos::NFP() + "2020/3/" + Nome(5)));
    op->datas.push_back({true, EncodeDate(2020, 3, 1)});
    EXPECT_TRUE(menu.Executa("GERAR NFP POR DATA"));
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].first, "Erro !!!");
    // Refused dialog: nothing.
    op->mensagens.clear();
    op->datas.push_back({false, 0});
    EXPECT_TRUE(menu.Executa("GERAR NFP POR DATA"));
    EXPECT_TRUE(op->mensagens.empty());
}

// A day whose data does not fit the layout (a quantity of 10000,500 has eight digits, the
// field seven): no file at all rather than one with a cut number; the log names the record
// and the field, the operator is told, and the day stays pending.
TEST_F(DiasTeste, NumeroForaDoCampoRecusaOArquivo) {
    Servidores();
    Terminal();
    FechaDia(2020, 3, 5);
    ASSERT_EQ(Rez("RezFtp", Dia(5)), "S");
    const std::string arq = Caminhos::NFP() + "2020/3/" + Nome(5);

    // The day's detail as the memory archived it, with one line of 10000,500 kg.
    const std::string doc = Caminhos::Dat() + "ecf/" + Memoria().Reducoes.back().Arquivo;
    auto docs = ecf::CarregaDocumentos(doc);
    ecf::DocumentoMF cf;
    cf.Tipo = "CF";
    cf.COO = cf.CCF = 99;
    ecf::ItemMF it;
    it.Numero = 1;
    it.Codigo = "1";
    it.Descricao = "GRANEL";
    it.Unidade = "KG";
    it.Totalizador = "F1";
    it.Quantidade = 10000.5;
    it.Unitario = Currency::FromCents(100);
    it.Bruto = Currency::FromCents(1000050);
    cf.Itens.push_back(it);
    docs.push_back(cf);
    ecf::GravaDocumentos(doc, docs);
    fs::remove(arq);
    Db().Executa("update cdrez000 set RezGer='N',RezFtp='N' where RezDat=?", {Dia(5)});
    op->mensagens.clear();

    EXPECT_EQ(ecf->FazNFP(), 1);
    EXPECT_FALSE(fs::exists(arq));
    EXPECT_EQ(Rez("RezGer", Dia(5)), "N");
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].first, "ARQUIVO FISCAL NÃO GERADO");
    EXPECT_EQ(op->mensagens[0].second, "Registro E15, campo quantidade fora do leiaute");
    const std::string log = Le(Caminhos::Log() + "logErro.log");
    EXPECT_NE(log.find("recusado: registro E15, campo quantidade"), std::string::npos) << log;
    EXPECT_NE(log.find("10000500"), std::string::npos) << log;
}

}  // namespace
}  // namespace nfp_teste
