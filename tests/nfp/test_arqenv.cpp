// The upload and its registration (TArqEnv over the FTP and MariaDB servers).
#include <filesystem>

#include "common/IniFile.h"
#include "platform/ecf/Cat52.h"
#include "store/uDmRem.h"
#include "tests/nfp/NfpTeste.h"

namespace fs = std::filesystem;

namespace nfp_teste {
namespace {

class ArqEnvTeste : public NfpTeste {
  protected:
    void SetUp() override {
        NfpTeste::SetUp();
        Servidores();
    }
    TConfigNfp Cfg() {
        TConfigNfp c;
        c.Ftp = ftp->Config();
        c.Banco = bd->Config();
        return c;
    }
    std::string Arquivo(const std::string& nome, const std::string& cnpj, const std::string& crz) {
        const std::string p = inst->raiz() + "/NFP/2020/3/" + nome;
        Escreve(p, "E01" + std::string(112, ' ') + crz + "\r\nE02" + std::string(41, ' ') +
                       ecf::CampoX(cnpj, 14) + "\r\nE05\r\n");
        return p;
    }
    zorbal::remotedb::TConsultaRemota Registros() {
        return bd->Consulta(
            "select ArqCli,ArqRef,ArqEcf,ArqCRZ,ArqTip,ArqNom,ArqDsc from cdarq000 order by ArqNom");
    }
};

// Registration of one file: every column as the back office reads it.
TEST_F(ArqEnvTeste, EnviaERegistra) {
    const std::string arq = Arquivo("ZRB23344.53K", kCNPJ, "000012");
    TArqEnv env(Cfg(), *op);
    TNFP nfp = DissecarNFP(arq);
    EXPECT_EQ(FTPNFPArq(arq), "/public_html/NFP/11222333000181/ZRB23344.53K");
    ASSERT_TRUE(env.Enviar(nfp, 3, arq, FTPNFPArq(arq))) << env.UltimoErro();
    EXPECT_EQ(NoFtp("/public_html/NFP/11222333000181/ZRB23344.53K"), Le(arq));
    auto r = Registros();
    ASSERT_EQ(r.Linhas.size(), 1u);
    const std::vector<std::string> esperado = {
        kCNPJ, "032020", "3", "000012", "NFP", "ZRB23344.53K", "NFP dia 05-03-2020 - ECF 03"};
    for (size_t i = 0; i < esperado.size(); ++i)
        EXPECT_EQ(r.Linhas[0][i].value_or("<null>"), esperado[i]) << i;

    // Sent again (a retry): still one row, the new CRZ.
    nfp.CRZ = "000013";
    ASSERT_TRUE(env.Enviar(nfp, 3, arq, FTPNFPArq(arq)));
    r = Registros();
    ASSERT_EQ(r.Linhas.size(), 1u);
    EXPECT_EQ(r.Linhas[0][3].value_or(""), "000013");
}

// A CNPJ and a file name with quotes reach the table and the server as
// they are.
TEST_F(ArqEnvTeste, AspasChegamIntactas) {
    const std::string cnpj = "11'22\"33300018";
    const std::string nome = "ZR'B2;--.53K";
    const std::string arq = Arquivo(nome, cnpj, "000001");
    TNFP nfp = DissecarNFP(arq);
    ASSERT_EQ(nfp.CNPJ, cnpj);
    TArqEnv env(Cfg(), *op);
    ASSERT_TRUE(env.Enviar(nfp, 3, arq, FTPNFPArq(arq))) << env.UltimoErro();
    EXPECT_EQ(NoFtp("/public_html/NFP/" + cnpj + "/" + nome), Le(arq));
    auto r = bd->Consulta("select ArqCli,ArqNom from cdarq000 where ArqCli=? and ArqNom=?", {cnpj, nome});
    ASSERT_EQ(r.Linhas.size(), 1u);
    EXPECT_EQ(r.Linhas[0][0].value_or(""), cnpj);
    EXPECT_EQ(r.Linhas[0][1].value_or(""), nome);
    EXPECT_EQ(Registros().Linhas.size(), 1u);
}

// The insert refused after the delete: the earlier registration stays (one transaction),
// and the upload is not counted.
TEST_F(ArqEnvTeste, RegistroRecusadoNaoApagaOAnterior) {
    const std::string arq = Arquivo("ZRB23344.53K", kCNPJ, "000001");
    TArqEnv env(Cfg(), *op);
    ASSERT_TRUE(env.Enviar(DissecarNFP(arq), 3, arq, FTPNFPArq(arq)));
    bd->Root(
        "CREATE TRIGGER recusa BEFORE INSERT ON cdarq000 FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='recusado';");
    TNFP nfp = DissecarNFP(arq);
    nfp.CRZ = "000099";
    EXPECT_FALSE(env.Enviar(nfp, 3, arq, FTPNFPArq(arq)));
    EXPECT_NE(env.UltimoErro().find("recusado"), std::string::npos) << env.UltimoErro();
    auto r = Registros();
    ASSERT_EQ(r.Linhas.size(), 1u);
    EXPECT_EQ(r.Linhas[0][3].value_or(""), "000001");
    // The password is in no error text.
    EXPECT_EQ(env.UltimoErro().find(ServidorMariaDB::kSenha), std::string::npos);
}

TEST_F(ArqEnvTeste, FalhasDoEnvio) {
    TArqEnv env(Cfg(), *op);
    // A file that is not there; a name without a date code (it could not be registered).
    EXPECT_FALSE(env.Enviar(TNFP{kCNPJ, "1"}, 3, inst->raiz() + "/nao.53K", "/public_html/NFP/x/nao.53K"));
    const std::string semData = Arquivo("ZRB23344.TXT", kCNPJ, "000001");
    EXPECT_FALSE(env.Enviar(DissecarNFP(semData), 3, semData, FTPNFPArq(semData)));
    // A file without a CNPJ has no remote folder.
    const std::string semCnpj = Arquivo("ZRB23344.63K", "", "000001");
    EXPECT_FALSE(env.Enviar(DissecarNFP(semCnpj), 3, semCnpj, FTPNFPArq(semCnpj)));
    // The FTP server down: nothing registered.
    const std::string arq = Arquivo("ZRB23344.73K", kCNPJ, "000001");
    ftp->Para();
    EXPECT_FALSE(env.Enviar(DissecarNFP(arq), 3, arq, FTPNFPArq(arq)));
    EXPECT_TRUE(Registros().Linhas.empty());
    // The database down at creation: the window is not made.
    bd->Para();
    EXPECT_THROW((TArqEnv{Cfg(), *op}), std::runtime_error);
}

TEST_F(ArqEnvTeste, DeleteAusenteContaComoSucesso) {
    const std::string arq = Arquivo("ZRB23344.53K", kCNPJ, "000001");
    TArqEnv env(Cfg(), *op);
    ASSERT_TRUE(env.Enviar(DissecarNFP(arq), 3, arq, FTPNFPArq(arq)));
    const std::string remoto = FTPNFPArq(arq);
    EXPECT_TRUE(env.Delete(remoto));
    EXPECT_FALSE(fs::exists(ftp->Home() + remoto));
    EXPECT_TRUE(env.Delete(remoto));  // already absent
    ftp->Para();
    EXPECT_FALSE(env.Delete(remoto));  // the server down is no "absent"
}

// The remote module's own operations.
TEST_F(ArqEnvTeste, DMRem) {
    TDMRem rem(bd->Config());
    ASSERT_TRUE(rem.AbreRemoto());
    EXPECT_TRUE(
        rem.FazGeral("insert into cdarq000 set ArqCli=?,ArqNom=?", {std::string("1"), std::string("A")}));
    auto r = rem.FazConsult("select ArqNom from cdarq000 where ArqCli=?", {std::string("1")});
    ASSERT_EQ(r.Linhas.size(), 1u);
    EXPECT_EQ(*r.Linhas[0][0], "A");
    try {
        (void)rem.FazGeral("insert into tabela_que_nao_ha set x=1");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro na operação : ", 0), 0u) << e.what();
    }
    auto cfg = bd->Config();
    cfg.Senha = "errada";
    TDMRem outro(cfg);
    EXPECT_FALSE(outro.AbreRemoto());
    EXPECT_FALSE(outro.FazGeral("select 1"));
}

// The database is set up as a shop's: no account answers over TCP without its password,
// root included (root is reached on the local socket, as the system's root, only).
TEST_F(ArqEnvTeste, BancoRecusaLoginSemSenha) {
    for (const char* usuario : {"root", ServidorMariaDB::kUsuario, "", "mariadb.sys"}) {
        auto cfg = bd->Config();
        cfg.Usuario = usuario;
        cfg.Senha.clear();
        zorbal::remotedb::TRemotoDb db(cfg);
        EXPECT_THROW(db.Conecta(), std::exception) << usuario;
    }
    // The terminal's account with its password still works.
    zorbal::remotedb::TRemotoDb ok(bd->Config());
    EXPECT_NO_THROW(ok.Conecta());
}

// Plain FTP only when configured so: the default is explicit FTPS.
TEST_F(ArqEnvTeste, FtpsPorPadrao) {
    Escreve(inst->raiz() + "/padrao.ini", "[NFP]\nSERVIDOR FTP=x\n");
    EXPECT_TRUE(LeConfigNfp(TIniFile(inst->raiz() + "/padrao.ini")).Ftp.Tls);
    Escreve(inst->raiz() + "/plano.ini", "[NFP]\nFTPS=N\nCA FTP= /etc/ca.pem \n");
    const TConfigNfp plano = LeConfigNfp(TIniFile(inst->raiz() + "/plano.ini"));
    EXPECT_FALSE(plano.Ftp.Tls);
    EXPECT_EQ(plano.Ftp.CaCertificados, "/etc/ca.pem");
}

}  // namespace
}  // namespace nfp_teste
