#pragma once
// A TEcf over a fresh installation for the cash operations: the non-fiscal receipt on an
// ESC/POS printer writing to a file, or the virtual fiscal printer with a terminal number
// of its own (its printout in dat/ecf/impressao.txt); a clock the test moves.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ecf/EcfModelos.h"
#include "platform/ecf/EcfVirtual.h"
#include "platform/escpos/EscPosDecoder.h"
#include "store/SQLiteConexao.h"
#include "tests/fiscal_cfg/EcfTeste.h"
#include "tests/support/DependenciasTeste.h"

namespace caixa_teste {

using namespace fiscal_teste;

inline const char* kCabec = "MERCADO ZORBAL\nCNPJ 12.345.678/0001-95\n-- assinatura --\n";

inline EcfVirtualConfig ConfigVirtual() {
    EcfVirtualConfig c;
    c.CaminhoMemoria = Caminhos::Dat() + "ecf/memoria.json";
    c.NumECF = 3;
    c.NumSerie = "BE091010100011223344";
    return c;
}

class Caixa : public EcfTeste {
  protected:
    // The non-fiscal receipt; withdrawal receipts on it; partial closing allowed.
    void NaoFiscal(const std::string& extra = "") {
        Cabec(kCabec);
        Config(
            "[SISTEMA]\nPDV=2\nFECHAMENTO "
            "PARCIAL=S\n[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\nTAMMAXLIN=48\n"
            "LINFIMCUP=0\n[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\nCOLUNAS=48\nESPACO ENTRE CUPONS=0\n"
            "[RECIBOS]\nFONTE=NFISC\nSANGRIA=1\n" +
            extra);
        ASSERT_EQ(Cria(), 0);
    }
    // The virtual fiscal printer (brand BEMATECH) answering on COM2.
    void Fiscal(const std::string& extra = "") {
        UsaVirtual();
        Cabec(kCabec);
        Config("[SISTEMA]\nFECHAMENTO PARCIAL=S\n[ECF]\nMARCA=BEMATECH\nPORTA=COM2\n" + extra);
        ASSERT_EQ(Cria(), 0) << (op->mensagens.empty() ? "" : op->mensagens[0].first);
    }
    void UsaVirtual() {
        TFabricaDispositivos f;
        f.Ecf = [](const std::string& m) { return CriaEcf(m, ConfigVirtual()); };
        DefineFabricaDispositivos(f);
    }
    // The same printer as the terminal's, for setting up its state behind the terminal's back.
    IEcfDriverPtr Impressora() {
        auto d = CriaEcf("BEMATECH", ConfigVirtual());
        d->DefinePorta("COM2");
        d->Ativar();
        return d;
    }
    void Relogio(TDateTime t) { DefineSistema(std::make_shared<RelogioFixo>(t)); }

    std::string Recibo() {
        const std::string arq = Caminhos::Tmp() + "recibo.prn";
        if (!std::filesystem::exists(arq)) return {};
        return zorbal::escpos::DecodificarEscPos(LeArquivo(arq)).TextoPlano();
    }
    std::string ImpressoFiscal() { return LeArquivo(Caminhos::Dat() + "ecf/impressao.txt"); }

    // Reads of the transaction database through a connection of the test's own.
    TSQLiteConexao& Db() {
        if (!db_) db_ = std::make_unique<TSQLiteConexao>(Caminhos::TavriDat());
        return *db_;
    }
    int Conta(const std::string& sql, const Valores& v = {}) {
        return int(Db().Consulta(sql, v)->Field(0).AsInteger());
    }
    std::string Texto(const std::string& sql, const Valores& v = {}) {
        auto rs = Db().Consulta(sql, v);
        return rs->IsEmpty() ? std::string("<nenhum>") : rs->Field(0).AsString();
    }
    void TearDown() override {
        db_.reset();
        EcfTeste::TearDown();
    }

    std::unique_ptr<TSQLiteConexao> db_;
};

// The stamp of the tests' clock.
inline const char* kStamp = "20260305143015";

}  // namespace caixa_teste
