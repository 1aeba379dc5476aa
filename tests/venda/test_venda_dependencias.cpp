// A TEcf given its own operator port, clock and connection works with those, not with the
// running program's: the messages go to its operator, the sale's opening time comes from its
// clock and the sale's payment rows are written through its connection.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "common/DateTime.h"
#include "common/FormatFloat.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/TempDir.h"
#include "tests/venda/VendaTeste.h"

namespace venda_teste {
namespace {

class DependenciasTeste : public VendaTeste {
  protected:
    // The process's own port (op) and clock stay installed: nothing may reach them.
    TDependenciasEcf Proprias() {
        conexao = std::make_shared<TSQLiteConexao>(Caminhos::TavriDat());
        TDependenciasEcf d = DependenciasDoProcesso();
        d.operador = proprio;
        d.sistema = std::make_shared<fiscal_teste::RelogioFixo>(kHora);
        d.banco = conexao;
        return d;
    }
    const TDateTime kHora = EncodeDateTime(2027, 1, 2, 3, 4, 5);
    std::shared_ptr<fiscal_teste::OperadorTeste> proprio = std::make_shared<fiscal_teste::OperadorTeste>();
    TSQLiteConexaoPtr conexao;  // opened once the installation exists
};

TEST_F(DependenciasTeste, SaleTakesItsClockAndWritesThroughItsConnection) {
    Prepara(kNFiscPos, "", Proprias());
    EXPECT_EQ(ecf->Banco(), conexao);
    // A temporary trigger exists on one connection only: it marks the rows written through it.
    // The header and the item lines are written by the sale records, the payments by the core.
    conexao->Executa("create temp table marca (tabela text)");
    for (const char* t : {"cdpag000", "cdcup00c", "cdcup00d"})
        conexao->Executa(std::string("create temp trigger marca_") + t + " after insert on " + t +
                         " begin insert into marca values ('" + t + "'); end");

    ASSERT_EQ(Vende(Item("1", "LEITE", 2, Currency::FromCents(450))), 0);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(1000)), 0);
    ASSERT_EQ(Encerra(), 0);

    auto cab = Sql("select PagDHT from cdcup00c where PagDHA=?", {kDHA});
    ASSERT_FALSE(cab->IsEmpty());
    EXPECT_EQ(cab->FieldByName("PagDHT").AsString(), "20270102030405");
    EXPECT_NE(Recibo().find("02/01/2027 03:04:05"), std::string::npos) << Recibo();
    EXPECT_EQ(Recibo().find("05/03/2026"), std::string::npos) << Recibo();

    for (const char* t : {"cdpag000", "cdcup00c", "cdcup00d"}) {
        const auto gravados = Sql(std::string("select count(*) as n from ") + t);
        const auto marcados = conexao->Consulta("select count(*) as n from marca where tabela=?", {t});
        EXPECT_GT(gravados->FieldByName("n").AsInteger(), 0) << t;
        EXPECT_EQ(marcados->FieldByName("n").AsInteger(), gravados->FieldByName("n").AsInteger()) << t;
    }
}

// A core on its own connection needs no data module: the system record (payment captions,
// the session's stamp and number), the sale records and the error log are all its own.
TEST_F(DependenciasTeste, SaleWithoutTheDataModule) {
    Prepara(kNFiscPos, "", Proprias());
    LiberaDM();
    ASSERT_EQ(Vende(Item("1", "LEITE", 2, Currency::FromCents(450))), 0);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(1000)), 0);
    ASSERT_EQ(Encerra(), 0);
    EXPECT_NE(Recibo().find("Dinheiro"), std::string::npos) << Recibo();
    auto cab = conexao->Consulta("select PagTrn,PagTot from cdcup00c where PagDHA=?", {kDHA});
    ASSERT_FALSE(cab->IsEmpty());
    EXPECT_EQ(cab->FieldByName("PagTrn").AsInteger(), 1);
    EXPECT_EQ(cab->FieldByName("PagTot").AsCurrency(), Currency::FromCents(900));

    // A write the store refuses is logged in the core's own installation, stamped by its clock.
    conexao->Executa(
        "create temp trigger recusa before update on cdcup00c begin select raise(abort, 'recusado'); end");
    ecf->SetTrn(1);
    ecf->SetConsCpf("12345678909");
    ASSERT_FALSE(proprio->mensagens.empty());
    EXPECT_EQ(proprio->mensagens.back().first, "CONSUMIDOR NÃO GRAVADO");
    const std::string log = fiscal_teste::LeArquivo(Caminhos::Log() + "logErro.log");
    EXPECT_NE(log.find("02-01 03:04:05 venda 1: CONSUMIDOR não gravado: Erro : recusado"), std::string::npos)
        << log;
    CriaDM();  // for the fixture's tear-down
}

TEST_F(DependenciasTeste, MessagesGoToItsOperator) {
    Prepara(kNFiscPos, "", Proprias());
    // The store refuses the sale's header: the opening is refused and told.
    Sql("create trigger recusa before insert on cdcup00c begin select raise(abort, 'recusado'); end");
    EXPECT_EQ(ecf->ImpCab(1, "N"), TResAbertura::NaoGravada);
    ASSERT_FALSE(proprio->mensagens.empty());
    EXPECT_EQ(proprio->mensagens.back().first, "VENDA NÃO ABERTA");
    EXPECT_TRUE(op->mensagens.empty());
}

// The fiscal printer comes from the factory of the record; the process's (installed by the
// fixture) is not asked.
TEST_F(DependenciasTeste, DevicesComeFromItsFactory) {
    int doProcesso = 0, doRegistro = 0;
    TFabricaDispositivos processo = FabricaDispositivos();
    auto criaEcf = processo.Ecf;
    processo.Ecf = [&](const std::string& marca) {
        ++doProcesso;
        return criaEcf(marca);
    };
    DefineFabricaDispositivos(processo);
    TDependenciasEcf d = Proprias();
    d.dispositivos.Ecf = [&](const std::string& marca) {
        ++doRegistro;
        return criaEcf(marca);
    };
    Prepara(kEcf, "", std::move(d));
    EXPECT_EQ(doRegistro, 1);
    EXPECT_EQ(doProcesso, 0);
    ASSERT_EQ(Vende(Item("1", "LEITE", 1, Currency::FromCents(450))), 0);
    EXPECT_NE(Bobina().find("LEITE"), std::string::npos);
}

// The settings and folders come from the record's root: another installation's config.ini
// selects the fiscal printer while the process's installation says non-fiscal receipt.
TEST_F(DependenciasTeste, SettingsComeFromItsRoot) {
    Cabec(kCabec);
    Config(kNFiscPos);
    TempDir outra("raiz");
    std::filesystem::copy(Caminhos::Raiz(), outra.path(), std::filesystem::copy_options::recursive);
    fiscal_teste::GravaArquivo(outra / "dat/config.ini", kEcf);
    TDependenciasEcf d = Proprias();
    d.raiz = outra.path();
    ASSERT_EQ(Cria(std::move(d)), 0);
    EXPECT_EQ(ecf->Pastas().ConfigIni(), outra / "dat/config.ini");
    EXPECT_EQ(ecf->TipoFiscal(), TDispositivo::Ecf);

    ASSERT_EQ(Cria(), 0);  // the process's own installation
    EXPECT_EQ(ecf->TipoFiscal(), TDispositivo::Nenhum);
    EXPECT_EQ(ecf->TipoAtual(), TDispositivo::NaoFiscal);
}

// A record without one of its fields makes no core: the constructor names the field, and
// the record's own check names the same one. A complete test record makes one.
TEST_F(DependenciasTeste, IncompleteRecordIsRefusedNamingTheField) {
    Cabec(kCabec);
    Config(kNFiscPos);
    const TDependenciasEcf completo =
        DependenciasDeTeste(Caminhos::Raiz(), proprio, std::make_shared<fiscal_teste::RelogioFixo>(kHora),
                            std::make_shared<TSQLiteConexao>(Caminhos::TavriDat()));
    ASSERT_EQ(completo.Falta(), TFaltaDependencia::Nenhuma);
    EXPECT_NO_THROW(TEcf{completo});

    struct Caso {
        const char* nome;
        std::function<void(TDependenciasEcf&)> tira;
        TFaltaDependencia falta;
    };
    const std::vector<Caso> casos{
        {"operador", [](TDependenciasEcf& d) { d.operador.reset(); }, TFaltaDependencia::Operador},
        {"relogio", [](TDependenciasEcf& d) { d.sistema.reset(); }, TFaltaDependencia::Sistema},
        {"banco", [](TDependenciasEcf& d) { d.banco.reset(); }, TFaltaDependencia::Banco},
        {"sat", [](TDependenciasEcf& d) { d.dispositivos.Sat = nullptr; }, TFaltaDependencia::Dispositivos},
        {"ecf", [](TDependenciasEcf& d) { d.dispositivos.Ecf = nullptr; }, TFaltaDependencia::Dispositivos},
        {"raiz", [](TDependenciasEcf& d) { d.raiz.clear(); }, TFaltaDependencia::Raiz},
        {"sistemaAlterado", [](TDependenciasEcf& d) { d.sistemaAlterado = nullptr; },
         TFaltaDependencia::SistemaAlterado},
        {"configuracaoLida", [](TDependenciasEcf& d) { d.configuracaoLida = nullptr; },
         TFaltaDependencia::ConfiguracaoLida},
        {"saldoCliente", [](TDependenciasEcf& d) { d.saldoCliente = nullptr; },
         TFaltaDependencia::SaldoCliente},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TDependenciasEcf d = completo;
        c.tira(d);
        EXPECT_EQ(d.Falta(), c.falta);
        try {
            TEcf nucleo(std::move(d));
            ADD_FAILURE() << "core made without " << c.nome;
        } catch (const TDependenciasIncompletas& e) {
            EXPECT_EQ(e.falta(), c.falta);
            EXPECT_EQ(std::string(e.what()), "Núcleo fiscal sem " + NomeDaFalta(c.falta));
        }
    }
}

}  // namespace
}  // namespace venda_teste
