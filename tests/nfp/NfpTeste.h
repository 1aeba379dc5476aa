#pragma once
// A terminal on the virtual fiscal printer with the state invoice programme on: the data
// module, a clock the test moves, and — when a test asks — the FTP and MariaDB servers,
// each with its folder inside the test's installation.
#include <gtest/gtest.h>

#include <memory>

#include "fiscal/uEnvArq.h"
#include "platform/ecf/MemoriaFiscal.h"
#include "store/uDM.h"
#include "tests/caixa/CaixaTeste.h"
#include "tests/nfp/ServidoresNfp.h"
#include "tests/support/DependenciasTeste.h"

namespace nfp_teste {

using namespace caixa_teste;

inline constexpr const char* kCNPJ = "11222333000181";

inline EcfVirtualConfig ConfigImpressora() {
    EcfVirtualConfig c = ConfigVirtual();  // serial BE091010100011223344, terminal 3
    c.CNPJ = kCNPJ;
    c.IE = "110042490114";
    c.RazaoSocial = "MERCADO ZORBAL LTDA";
    c.Endereco = "RUA DAS FLORES, 100";
    return c;  // the day file's model code stays the printer's generic "111"
}

class NfpTeste : public Caixa {
  protected:
    void SetUp() override {
        Caixa::SetUp();
        CriaDM();
    }
    void TearDown() override {
        DefineFabricaArqEnv({});
        ecf.reset();
        LiberaDM();
        ftp.reset();
        bd.reset();
        Caixa::TearDown();
    }
    void Servidores(bool comBanco = true) {
        // The file server as a shop's: explicit FTPS with a certificate the terminal checks.
        ftp = std::make_unique<ServidorFtp>(inst->raiz() + "/ftp");
        const std::string cert = inst->raiz() + "/ftp-cert.pem", chave = inst->raiz() + "/ftp-chave.pem";
        ServidorFtp::GeraCertificado(cert, chave);
        ftp->Inicia(0, cert, chave);
        if (comBanco) {
            bd = std::make_unique<ServidorMariaDB>(inst->raiz() + "/mariadb");
            bd->Inicia();
        }
    }
    // config.ini of a fiscal-printer terminal with NFP on, pointing at the servers.
    std::string SecaoNfp(bool gerar) {
        std::string s = std::string("[NFP]\nGERAR=") + (gerar ? "S" : "N") + "\n";
        if (ftp)
            // FTPS left at its default (on); the server's certificate is the CA to check.
            s += "CA FTP=" + ftp->Certificado() +
                 "\nSERVIDOR FTP=127.0.0.1\nPORTA FTP=" + std::to_string(ftp->Porta()) +
                 "\nUSUARIO FTP=" + ServidorFtp::kUsuario + "\nSENHA FTP=" + ServidorFtp::kSenha + "\n";
        if (bd)
            s += "SERVIDOR BD=127.0.0.1\nPORTA BD=" + std::to_string(bd->Porta()) +
                 "\nBANCO=" + ServidorMariaDB::kBanco + "\nUSUARIO BD=" + ServidorMariaDB::kUsuario +
                 "\nSENHA BD=" + ServidorMariaDB::kSenha + "\n";
        return s;
    }
    // gerar false: NFP off (the files are made only on demand, nothing after the Z).
    void Terminal(const std::string& extraNfp = "", bool gerar = true) {
        TFabricaDispositivos f;
        f.Ecf = [](const std::string& m) { return CriaEcf(m, ConfigImpressora()); };
        DefineFabricaDispositivos(f);
        Cabec(kCabec);
        Config("[SISTEMA]\nFECHAMENTO PARCIAL=S\n[ECF]\nMARCA=BEMATECH\nPORTA=COM2\nMODELO=ZRB\n" +
               SecaoNfp(gerar) + extraNfp);
        ASSERT_EQ(Cria(), 0) << (op->mensagens.empty() ? "" : op->mensagens[0].first);
        ASSERT_EQ(ecf->FazerNFP(), gerar ? "S" : "N");
    }
    // The day's record as opening a cash makes it, then the Z reduction at 22:00 that day.
    void FechaDia(int ano, int mes, int dia) {
        Relogio(EncodeDateTime(ano, mes, dia, 22, 0, 0));
        const std::string d = FormatDateTime("yyyymmdd", EncodeDate(ano, mes, dia));
        Db().Executa("insert into cdrez000 ( RezFil,RezDat) values ( 1,?)", {d});
        ASSERT_EQ(ecf->ReducaoZ(), 0);
    }
    std::string Rez(const std::string& coluna, const std::string& data) {
        return Texto("select " + coluna + " from cdrez000 where RezDat=?", {data});
    }
    ecf::MemoriaFiscal Memoria() { return ecf::CarregaMemoria(Caminhos::Dat() + "ecf/memoria.json"); }
    std::string NoFtp(const std::string& remoto) { return Le(ftp->Home() + remoto); }

    std::unique_ptr<ServidorFtp> ftp;
    std::unique_ptr<ServidorMariaDB> bd;
};

}  // namespace nfp_teste
