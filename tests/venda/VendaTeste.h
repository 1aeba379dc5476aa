#pragma once
// A TEcf over a fresh installation with the data module, an open cash session and the
// receipt printers writing to files under the installation; helpers to ring up a line
// and to read the sale records back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fiscal/uEcf.h"
#include "platform/ecf/EcfModelos.h"
#include "platform/ecf/EcfVirtual.h"
#include "platform/escpos/EscPosDecoder.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "tests/fiscal_cfg/EcfTeste.h"
#include "tests/support/DependenciasTeste.h"

namespace venda_teste {

inline const std::string kDHA = "20260305080000";
inline const std::string kCabec = "MERCADO ZORBAL\nCNPJ 12.345.678/0001-95\n-- assinatura --\n";

// The non-fiscal receipt on the POSPRINTER path, to a file.
inline const std::string kNFiscPos =
    "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\nTAMMAXLIN=48\nLINFIMCUP=0\n"
    "[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\nCOLUNAS=48\nESPACO ENTRE CUPONS=0\n";
// The virtual fiscal printer.
inline const std::string kEcf = "[ECF]\nMARCA=BEMATECH\nPORTA=COM2\n";
// Dual issuing: the virtual fiscal printer and the non-fiscal receipt.
inline const std::string kDual =
    "[ECF]\nMARCA=BEMATECH\nPORTA=COM2\nDUAL=SIM\n[NCF]\nMARCA=POSPRINTER\nTAMMAXLIN=48\nLINFIMCUP=0\n"
    "[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\nCOLUNAS=48\nESPACO ENTRE CUPONS=0\n";

class VendaTeste : public fiscal_teste::EcfTeste {
  protected:
    void SetUp() override {
        EcfTeste::SetUp();
        // The virtual fiscal printer with its terminal number set (a printer without one
        // keeps the terminal offline).
        TFabricaDispositivos fab;
        fab.Ecf = [](const std::string& marca) -> IEcfDriverPtr {
            if (!EhMarcaECF(marca)) return nullptr;
            std::filesystem::create_directories(Caminhos::Dat() + "ecf");
            EcfVirtualConfig c;
            c.CaminhoMemoria = Caminhos::Dat() + "ecf/memoria.json";
            c.NumECF = 1;
            return CriaEcf(marca, std::move(c));
        };
        DefineFabricaDispositivos(fab);
        CriaDM();
    }
    void TearDown() override {
        ecf.reset();
        LiberaDM();
        EcfTeste::TearDown();
    }
    void Prepara(const std::string& config, const std::string& extra = "",
                 std::optional<TDependenciasEcf> deps = std::nullopt) {
        Cabec(kCabec);
        Config(config + extra);
        ASSERT_EQ(Cria(std::move(deps)), 0);
        // The shop's ICMS rate, as the item database would have had it programmed.
        if (auto* d = ecf->EcfDriver()) {
            if (!d->AchaICMSAliquota(18.0, 'T')) d->ProgramaAliquota(18.0, 'T');
            d->CarregaAliquotas();
        }
        DM().GravaSessao(kDHA, "001", 0);
        ecf->SetDHA(kDHA);
        ecf->SetTip("V");
        ecf->SetIdCod("001");
        ecf->SetIdOpe("MARIA");
    }
    static TEcf::TLinhaVenda Item(const std::string& cod, const std::string& dsc, double qtd, Currency vnd,
                                  const std::string& tip = "N", double fed = 0, double est = 0,
                                  double mun = 0) {
        TEcf::TLinhaVenda l;
        l.cod = cod;
        l.cint = 1;
        l.dsc = dsc;
        l.qtd = qtd;
        l.vnd = vnd;
        l.tot = (vnd * qtd).Trunc2();
        l.tip = tip;
        l.und = tip == "P" ? "KG" : "UN";
        l.ImpFed = fed;
        l.ImpEst = est;
        l.ImpMun = mun;
        l.icm.sit = "18";
        return l;
    }
    // Opens the sale when none is open, rings the line up and stores it: 0 when done.
    int Vende(const TEcf::TLinhaVenda& l) {
        if (ecf->Estado() == "Livre" && ecf->ImpCab(1, "N") != TResAbertura::Aberta) return -1;
        ecf->DefineLinha(l);
        if (ecf->vender() == TResVenda::Recusada) return -2;
        return CodigoResultado(ecf->SalvarItemNoCupom());
    }
    int Paga(const std::string& esp, Currency v) {
        return CodigoResultado(ecf->RegistraPagamento({esp, v}, 2));
    }
    // Closes and concludes a paid sale, writing the change row first.
    int Encerra() {
        if (ecf->JaPago(2) != TResJaPago::Pago) return -1;
        if (!ecf->UltTrc().IsZero() && ecf->GravaPagamento({"TRC", ecf->UltTrc()}) != TResGravaPag::Gravado)
            return -2;
        if (ecf->FechaCupom(2) != TResFechamento::Fechado) return -3;
        return CodigoResultado(ecf->ConcluirVenda());
    }
    TResultSetPtr Sql(const std::string& q, const Valores& v = {}) { return DM().dbPDV->Consulta(q, v); }
    std::string Recibo() {
        return zorbal::escpos::DecodificarEscPos(fiscal_teste::LeArquivo(Caminhos::Tmp() + "recibo.prn"),
                                                 zorbal::escpos::TPaginaCodigo::Cp850)
            .TextoPlano();
    }
    std::string Bobina() { return fiscal_teste::LeArquivo(Caminhos::Dat() + "ecf/impressao.txt"); }
};

}  // namespace venda_teste
