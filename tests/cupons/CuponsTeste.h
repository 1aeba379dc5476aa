#pragma once
// A migrated installation, a fixed workstation clock (15/03/2024 10:40:00 local
// time), the sale-record controller under test and a plain connection to look
// at the rows behind its back.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "common/DateTime.h"
#include "common/Paths.h"
#include "common/ports/ISistema.h"
#include "entities/tavri.controller.entity.Cupons.h"
#include "entities/tavri.controller.entity.factory.h"
#include "store/SQLiteConexao.h"
#include "tests/support/Instalacao.h"

class RelogioFixo : public ISistema {
  public:
    std::chrono::system_clock::time_point t;
    std::chrono::system_clock::time_point Agora() const override { return t; }
};

class CuponsTeste : public ::testing::Test {
  protected:
    // The cash session of every test.
    const std::string kDHA = "20240315080000";

    CuponsTeste() {
        relogio->t = ParaTimePoint(EncodeDateTime(2024, 3, 15, 10, 40, 0));
        DefineSistema(relogio);
        db = std::make_shared<TSQLiteConexao>(Caminhos::TavriDat());
        cup = TControllerEntityFactory::New()->Cupons();
    }
    ~CuponsTeste() override {
        cup.reset();
        db.reset();
        DefineSistema(nullptr);
    }

    void sql(const std::string& s, const Valores& v = {}) { db->Executa(s, v); }
    // First column of the first row.
    Valor valor(const std::string& s, const Valores& v = {}) {
        auto rs = db->Consulta(s, v);
        return rs->IsEmpty() ? Valor() : rs->Field(0);
    }
    // Every row, columns joined by "|", each row ending in "\n".
    std::string linhas(const std::string& s, const Valores& v = {}) {
        auto rs = db->Consulta(s, v);
        std::string out;
        for (const auto& linha : rs->Rows()) {
            for (size_t i = 0; i < linha.size(); ++i) out += (i ? "|" : "") + linha[i].AsString();
            out += "\n";
        }
        return out;
    }
    int sisTrn() { return int(valor("select SisTrn from cdsis000").AsInteger()); }

    // Opens a transaction the way the fiscal core opens a sale.
    int abre(const std::string& tipo, int caixa) {
        cup->Parametros()
            .Filial(1)
            .PDV(3)
            .DHA(kDHA)
            .Operador("007")
            .Vendedor("009")
            .Tipo(tipo)
            .DAV(0)
            .CUP(0)
            .Cancel("-")
            .Caixa(caixa)
            .Cliente()
            .Codigo(42)
            .Nome("D'Ávila O'Hara")
            .CNPF("")
            .Ender("")
            .EndCliente()
            .EndParametros();
        return cup->AbrirCupom();
    }
    // Stores a line and answers the line number it got.
    int salvaItem(int trn, double qtde, Currency total) {
        cup->Parametros()
            .Filial(1)
            .PDV(3)
            .DHA(kDHA)
            .TRN(trn)
            .Tipo("V")
            .Item()
            .CodInt(1)
            .Cba(789)
            .Qtde(qtde)
            .Und("UN")
            .Descr("ITEM")
            .ItemTipo("N")
            .IteTotal(total)
            .EndItem()
            .EndParametros();
        EXPECT_TRUE(cup->SalvarItem());
        return int(valor("select CupSeq from cdcup00d where CupTrn=? order by rowid desc limit 1", {trn})
                       .AsInteger());
    }

    InstalacaoTeste inst;
    std::shared_ptr<RelogioFixo> relogio = std::make_shared<RelogioFixo>();
    TSQLiteConexaoPtr db;
    iControllerEntityCuponsPtr cup;
};
