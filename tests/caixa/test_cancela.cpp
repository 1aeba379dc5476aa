// Cancelling the last sale (records and device) and freeing the fiscal printer at start-up.
#include "tests/caixa/CaixaTeste.h"

namespace caixa_teste {
namespace {

class Cancela : public Caixa {
  protected:
    // A concluded sale of the open shift: header, two payments, two items.
    void Venda(int trn, int cup, const std::string& sta, const std::string& trf,
               const std::string& iteDev = "N", const std::string& iteTrf = "N") {
        Db().Executa(
            "insert into cdcup00c (PagTrn,PagCup,PagDHA,PagPdv,PagTip,PagTot,PagSta,PagTrf,PagDev) "
            "values (?,?,?,2,'V',30,?,?,'N')",
            {trn, cup, kStamp, sta, trf});
        for (const char* dht : {"20260305140000", "20260305140001"})
            Db().Executa(
                "insert into cdpag000 (PagTrn,PagDHA,PagDHT,PagEsp,PagVal,PagTrf,PagDev) "
                "values (?,?,?,'DIN',15,?,'N')",
                {trn, kStamp, dht, trf});
        for (int seq : {1, 2})
            Db().Executa("insert into cdcup00d (CupTrn,CupDHA,CupSeq,CupTrf,CupDev) values (?,?,?,?,?)",
                         {trn, kStamp, seq, seq == 2 ? iteTrf : trf, seq == 2 ? iteDev : "N"});
    }
};

struct CasoRegistro {
    const char* nome;
    const char* sta;
    const char* trf;
    const char* iteDev;  // the second item returned before
    const char* esperadoSta;
    const char* esperadoTrf;
    const char* esperadoIteTrf;  // of the second item
};
void PrintTo(const CasoRegistro& c, std::ostream* os) { *os << c.nome; }
class Registros : public Cancela, public ::testing::WithParamInterface<CasoRegistro> {};

TEST_P(Registros, MarcaCabecalhoPagamentosEItens) {
    const auto& c = GetParam();
    NaoFiscal();
    ecf->SetOnLine(21);  // records only
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, Currency(), true), 0);
    Venda(7, 12, c.sta, c.trf, c.iteDev, c.trf);
    ecf->SetTrn(7);
    ASSERT_EQ(ecf->CncCup(1, 4), 0);
    EXPECT_EQ(Texto("select PagDev||'|'||PagTrf||'|'||PagMot||'|'||PagSta from cdcup00c where PagTrn=7"),
              std::string("S|") + c.esperadoTrf + "|4|" + c.esperadoSta);
    EXPECT_EQ(
        Conta("select count(*) from cdpag000 where PagTrn=7 and PagDev='S' and PagTrf=?", {c.esperadoTrf}),
        2);
    EXPECT_EQ(Texto("select CupDev||CupTrf||CupMot from cdcup00d where CupTrn=7 and CupSeq=1"),
              std::string("S") + c.esperadoTrf + "4");
    EXPECT_EQ(Texto("select CupDev||CupTrf from cdcup00d where CupTrn=7 and CupSeq=2"),
              std::string("S") + c.esperadoIteTrf);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Registros,
    ::testing::Values(CasoRegistro{"NaoTransmitidaFicaN", "", "N", "N", "C", "N", "N"},
                      CasoRegistro{"SemTransmissaoFicaN", "", "-", "N", "C", "N", "N"},
                      CasoRegistro{"TransmitidaFicaO", "", "S", "N", "C", "O", "O"},
                      CasoRegistro{"ItemJaDevolvidoETransmitidoFicaS", "", "S", "S", "C", "O", "S"},
                      CasoRegistro{"ItemJaDevolvidoNaoTransmitidoFicaN", "", "N", "S", "C", "N", "N"},
                      CasoRegistro{"NfceAutorizadaVaiParaI", "O", "N", "N", "I", "N", "N"},
                      CasoRegistro{"NfceEmContingenciaVaiParaH", "F", "N", "N", "H", "N", "N"},
                      CasoRegistro{"OutraSituacaoFica", "C", "N", "N", "C", "N", "N"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Cancela, NaoFiscalImprimeOCupomCancelado) {
    NaoFiscal();
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, Currency(), true), 0);
    Venda(3, 55, "", "N");
    ecf->SetTrn(3);
    ASSERT_EQ(ecf->CncCup(1, 0), 0);
    EXPECT_NE(Recibo().find("*** CUPOM CANCELADO"), std::string::npos) << Recibo();
}

// A receipt sale (no coupon number, its DAV on the receipt) cancelled after it was printed:
// the customer gets a slip saying so.
TEST_F(Cancela, VendaDoReciboNaoFiscalImprimeComprovanteDeCancelamento) {
    NaoFiscal();
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, Currency(), true), 0);
    Venda(8, 0, "", "N");
    Db().Executa("update cdcup00c set PagDav=123 where PagTrn=8");
    ecf->SetTrn(8);
    ASSERT_EQ(ecf->CncCup(1, 0), 0);
    const std::string r = Recibo();
    EXPECT_NE(r.find("*** VENDA CANCELADA ***"), std::string::npos) << r;
    EXPECT_NE(r.find("DAV : 000123   TRANSACAO : 8"), std::string::npos) << r;
    EXPECT_NE(r.find("VALOR : R$ 30,00"), std::string::npos) << r;
    EXPECT_EQ(ecf->UltTrc(), Currency());
}

TEST_F(Cancela, TransacaoZeroTomaAUltimaDoSistema) {
    NaoFiscal();
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, Currency(), true), 0);
    Venda(4, 56, "", "N");
    Db().Executa("update cdsis000 set SisTrn=4");
    ecf->SetTrn(0);
    ASSERT_EQ(ecf->CncCup(1, 0), 0);
    EXPECT_EQ(Texto("select PagDev from cdcup00c where PagTrn=4"), "S");
}

struct CasoSemImpressao {
    const char* nome;
    int cup;
    int online;
    int mod;
    bool comprovante = false;  // a receipt sale (no coupon number) gets the cancellation slip
};
void PrintTo(const CasoSemImpressao& c, std::ostream* os) { *os << c.nome; }
class SemImpressao : public Cancela, public ::testing::WithParamInterface<CasoSemImpressao> {};

TEST_P(SemImpressao, SoOsRegistros) {
    NaoFiscal();
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, Currency(), true), 0);
    Venda(3, GetParam().cup, "", "N");
    ecf->SetTrn(3);
    ecf->SetOnLine(GetParam().online);
    ASSERT_EQ(ecf->CncCup(GetParam().mod, 0), 0);
    EXPECT_EQ(Texto("select PagDev from cdcup00c where PagTrn=3"), "S");
    if (GetParam().comprovante) {
        EXPECT_NE(Recibo().find("*** VENDA CANCELADA ***"), std::string::npos) << Recibo();
        EXPECT_EQ(Recibo().find("*** CUPOM CANCELADO"), std::string::npos) << Recibo();
    } else {
        EXPECT_EQ(Recibo(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, SemImpressao,
                         ::testing::Values(CasoSemImpressao{"SemNumeroDeDocumento", 0, 0, 1, true},
                                           CasoSemImpressao{"ForaDeLinha", 55, 21, 1},
                                           CasoSemImpressao{"Recebimento", 55, 0, 5}),
                         [](const auto& i) { return std::string(i.param.nome); });

// The records of a SAT sale are flagged only once the SAT accepted the cancellation: a
// SAT that cannot be reached leaves the sale as it was and tells the operator.
TEST_F(Cancela, SatIndisponivelNaoCancelaOsRegistrosEAvisa) {
    Cabec(kCabec);
    Config("[ECF]\nMARCA=SAT\n[SAT]\nMARCA=TANCA\n");
    Cria();  // the "not available" SAT refuses to start; the core is still there
    ASSERT_EQ(ecf->DspFiscal(), "SAT");
    op->mensagens.clear();
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, Currency(), true), 0);
    Venda(3, 9001, "O", "N");
    ecf->SetTrn(3);
    EXPECT_EQ(ecf->CncCup(1, 2), 1);
    EXPECT_EQ(Texto("select PagDev||PagSta from cdcup00c where PagTrn=3"), "NO");
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens.back().first, "ERRO RECUPERANDO CUPOM");
}

TEST_F(Cancela, ImpressoraFiscalCancelaOUltimoCupom) {
    Fiscal();
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, Currency(), true), 0);
    IEcfDriver& d = *ecf->EcfDriver();
    d.AbreCupom();
    d.VendeItem("789", "ARROZ 5KG", "FF", 1, Currency::FromUnits(30));
    d.SubtotalizaCupom();
    d.EfetuaPagamento("01", Currency::FromUnits(30));
    d.FechaCupom();
    Venda(1, std::stoi(d.NumCupom()), "", "N");
    ecf->SetTrn(1);
    ASSERT_EQ(ecf->CncCup(1, 0), 0);
    EXPECT_NE(ImpressoFiscal().find("CUPOM FISCAL CANCELADO"), std::string::npos);
    EXPECT_EQ(d.Estado(), EstadoECF::Livre);
    EXPECT_EQ(Texto("select PagDev from cdcup00c where PagTrn=1"), "S");
}

// ---- freeing the fiscal printer -------------------------------------------------------------

struct CasoLibera {
    const char* nome;
    std::function<void(IEcfDriver&)> deixa;  // the state a crash left
    int resposta;
    EstadoECF depois;
    const char* mensagem;  // first line told, empty for none
};
void PrintTo(const CasoLibera& c, std::ostream* os) { *os << c.nome; }
class Libera : public Cancela, public ::testing::WithParamInterface<CasoLibera> {};

void cupomAberto(IEcfDriver& d) {
    d.AbreCupom();
    d.VendeItem("789", "ARROZ 5KG", "FF", 1, Currency::FromUnits(30));
}

TEST_P(Libera, DeCadaEstado) {
    const auto& c = GetParam();
    UsaVirtual();
    {
        auto d = Impressora();
        c.deixa(*d);
    }
    // The sale that was open in cash box 1 when the terminal went down.
    Db().Executa("update cdsis000 set SisDHA=?,SisUsu='001',SisTrn=1", {kStamp});
    Db().Executa("insert into cdcup000 (CupCai,CupTrn) values (1,1)");
    Db().Executa("insert into cdatv000 (AtvOpe,AtvDHA) values ('001',?)", {kStamp});
    Venda(1, 0, "", "N");
    Fiscal();  // IdEcf frees the printer
    op->mensagens.clear();
    EXPECT_EQ(ecf->LiberaECF(), c.resposta);  // a second time finds it already free
    EXPECT_EQ(ecf->EcfDriver()->Estado(), c.depois);
    if (c.depois != EstadoECF::Bloqueada)
        EXPECT_TRUE(op->mensagens.empty());
    else {
        ASSERT_FALSE(op->mensagens.empty());
        EXPECT_EQ(op->mensagens[0].first, c.mensagem);
    }
}

INSTANTIATE_TEST_SUITE_P(Estados, Libera,
                         ::testing::Values(CasoLibera{"Livre", [](IEcfDriver&) {}, 0, EstadoECF::Livre, ""},
                                           CasoLibera{"CupomEmVenda", cupomAberto, 0, EstadoECF::Livre, ""},
                                           CasoLibera{"CupomEmPagamento",
                                                      [](IEcfDriver& d) {
                                                          cupomAberto(d);
                                                          d.SubtotalizaCupom();
                                                      },
                                                      0, EstadoECF::Livre, ""},
                                           CasoLibera{"RelatorioGerencial",
                                                      [](IEcfDriver& d) {
                                                          d.AbreRelatorioGerencial();
                                                          d.LinhaRelatorioGerencial({"SANGRIA"});
                                                      },
                                                      0, EstadoECF::Livre, ""},
                                           CasoLibera{"ComprovanteNaoFiscal",
                                                      [](IEcfDriver& d) { d.AbreNaoFiscal(); }, 0,
                                                      EstadoECF::Livre, ""},
                                           CasoLibera{"Bloqueada", [](IEcfDriver& d) { d.ReducaoZ(); }, -1,
                                                      EstadoECF::Bloqueada, "ECF BLOQUEADA ATÉ ÀS"}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Cancela, CupomDeixadoPorQuedaCancelaAVendaAberta) {
    UsaVirtual();
    {
        auto d = Impressora();
        cupomAberto(*d);
    }
    Db().Executa("update cdsis000 set SisDHA=?,SisUsu='001',SisTrn=1", {kStamp});
    Db().Executa("insert into cdcup000 (CupCai,CupTrn) values (1,1)");
    Venda(1, 0, "", "N");
    Db().Executa("update cdcup00d set CupTot=12.5 where CupTrn=1");
    Fiscal();
    EXPECT_NE(ImpressoFiscal().find("CUPOM FISCAL CANCELADO"), std::string::npos);
    // The cashier is told which sale went, for how much and what was already paid; the log
    // keeps it.
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens[0].first, "VENDA 1 DE R$ 25,00 CANCELADA");
    EXPECT_EQ(op->mensagens[0].second, "Já pago R$ 30,00: registre de novo");
    EXPECT_NE(fiscal_teste::LeArquivo(Caminhos::Log() + "logErro.log")
                  .find("cupom deixado aberto cancelado na partida: venda 1 de R$ 25,00, pago R$ 30,00"),
              std::string::npos);
    EXPECT_EQ(Conta("select count(*) from cdcup000"), 0);
    EXPECT_EQ(Texto("select PagDev||PagTrf from cdcup00c where PagTrn=1"), "SN");
    EXPECT_EQ(Conta("select count(*) from cdcup00d where CupTrn=1 and CupDev='S'"), 2);
    EXPECT_EQ(ecf->Trn(), 0);
}

TEST_F(Cancela, DiaAnteriorSemReducaoFechaTurnoEReduz) {
    UsaVirtual();
    Relogio(EncodeDateTime(2026, 3, 4, 20, 0, 0));
    {
        auto d = Impressora();
        cupomAberto(*d);
        d->SubtotalizaCupom();
        d->EfetuaPagamento("01", Currency::FromUnits(30));
        d->FechaCupom();
    }
    Db().Executa("update cdsis000 set SisDHA='20260304080000',SisUsu='001',SisTrn=1");
    Db().Executa("insert into cdatv000 (AtvOpe,AtvDHA) values ('001','20260304080000')");
    Db().Executa("insert into cdrez000 (RezFil,RezDat) values (1,'20260304')");
    Relogio(HoraDosTestes());
    Fiscal();
    EXPECT_NE(ImpressoFiscal().find("REDUÇÃO Z"), std::string::npos);
    EXPECT_EQ(Texto("select RezFec from cdrez000 where RezDat='20260304'"), "S");
    EXPECT_EQ(Conta("select count(*) from cdatv000"), 0);
    EXPECT_EQ(Texto("select SisDHA||'|'||SisUsu from cdsis000"), "|");
}

TEST_F(Cancela, ImpressoraDesligadaEmEstadoDesconhecido) {
    Fiscal();
    ecf->EcfDriver()->Desativar();
    op->mensagens.clear();
    EXPECT_EQ(ecf->LiberaECF(), -2);
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].first, "ECF EM ESTADO DESCONHECIDO,");
    EXPECT_EQ(op->mensagens[0].second, "VERIFIQUE ECF E/OU CABOS !!!");
}

}  // namespace
}  // namespace caixa_teste
