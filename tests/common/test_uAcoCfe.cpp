#include <gtest/gtest.h>

#include "common/ports/IOperador.h"
#include "common/uAcoCfe.h"
#include "common/uObj.h"

namespace {

TEST(AcoCfe, CorDaValidade) {
    using AcoCfe::Cor;
    struct Caso {
        long long dias;
        Cor cor;
    };
    for (auto c : {Caso{90, Cor::Navy}, Caso{61, Cor::Navy}, Caso{60, Cor::Mantida}, Caso{59, Cor::Amarelo},
                   Caso{45, Cor::Amarelo}, Caso{30, Cor::Amarelo}, Caso{29, Cor::Vermelho},
                   Caso{10, Cor::Vermelho}, Caso{0, Cor::Vermelho}, Caso{-5, Cor::Vermelho}})
        EXPECT_EQ(AcoCfe::CorValidade(c.dias), c.cor) << c.dias;
    TDateTime hoje = EncodeDateTime(2024, 5, 10, 23, 59, 0);
    EXPECT_EQ(AcoCfe::DiasRestantes(EncodeDate(2024, 8, 8), hoje), 90);
    EXPECT_EQ(AcoCfe::DiasRestantes(EncodeDateTime(2024, 5, 9, 1, 0, 0), hoje), -1);
}

TEST(AcoCfe, Aparencia) {
    EXPECT_EQ(AcoCfe::AparenciaDe("SAT").cabecalho, "Acompanhamento do SAT-CFe");
    EXPECT_EQ(AcoCfe::AparenciaDe("SAT").figura, "logoSAT");
    EXPECT_EQ(AcoCfe::AparenciaDe("NFC").cabecalho, "Acompanhamento da NFC-e");
    EXPECT_EQ(AcoCfe::AparenciaDe("NFC").figura, "logoNFC");
    EXPECT_TRUE(AcoCfe::AparenciaDe("ECF").figura.empty());
}

class OperadorGravador : public IOperador {
  public:
    void ProcessMessages() override {}
    bool KeyIsDown(int) override { return false; }
    void AcoCfeAbre(const std::string& o) override { log += "abre " + o + ";"; }
    void AcoCfeMostra(const std::string& t, const std::string& l) override { log += l + ":" + t + ";"; }
    void AcoCfeMostraCrt(const std::string& t) override { log += "crt " + t + ";"; }
    void AcoCfeMostraCrtValidade(const std::string& t, double v) override {
        log += "crt " + t + " " + FormatDateTime("dd/mm/yyyy", v) + ";";
    }
    void AcoCfeFecha() override { log += "fecha;"; }
    std::string log;
};

TEST(AcoCfe, TelaPelaPortaDoOperador) {
    auto op = std::make_shared<OperadorGravador>();
    DefineOperador(op);
    {
        TAcoCfeTela tela("SAT");
        tela.mostra("Enviando", "C");
        tela.MostraCrt("A1");
        tela.MostraCrt("Validade", EncodeDate(2025, 1, 2));
    }
    EXPECT_EQ(op->log, "abre SAT;C:Enviando;crt A1;crt Validade 02/01/2025;fecha;");
    DefineOperador(nullptr);
}

TEST(TGener, Campos) {
    TGener g(7, "T", 12, "x");
    EXPECT_EQ(g.ipar(), 7);
    EXPECT_EQ(g.spar(), "T");
    EXPECT_EQ(g.ipar2(), 12);
    EXPECT_EQ(g.spar2(), "x");
}

}  // namespace
