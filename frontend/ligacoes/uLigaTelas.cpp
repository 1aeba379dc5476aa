#include "frontend/ligacoes/uLigaTelas.h"

#include <QLabel>
#include <QLineEdit>

#include "accounts/pagrec/uPagRec.h"
#include "fiscal/uEcf.h"
#include "frontend/arqenv/uArqEnv.h"
#include "frontend/comanda/uImpCom.h"
#include "frontend/main/uMain.h"
#include "frontend/menus/uMenus.h"
#include "frontend/pagamento/uAbrePagamento.h"

namespace {

// The main screen as the command menus see it.
class TMenuTelaMain : public IMenuTela {
  public:
    explicit TMenuTelaMain(TFMain& m) : m_(m), modo_(m.venda().Modo()) {}

    int Modo() override { return m_.venda().Modo(); }
    void DefineModo(int modo) override { modo_ = modo; }
    void MostraOperador() override {
        m_.LabUsu(m_.venda().ecf().IdOpe());
        m_.venda().MostraVendedor();
    }
    void Timer(bool ligado) override { m_.TimerAtivo(ligado); }
    void Mensagem(const std::string& texto) override { m_.FazMens(texto); }
    void EscondePapel() override { m_.imgErr_Pap->hide(); }
    void EscondeFaltaCarga() override { m_.imgFlt_Crg->hide(); }
    void MostraErroRede() override { m_.imgErr_Net->show(); }
    void LimpaTrocoAnterior() override { m_.LabTrcAnt(""); }
    void LimpaVenda() override { m_.venda().LimpaItemTela(); }
    void FechaAplicacao() override { m_.Fecha(); }
    bool CargaInicial(int crg) override { return FazCrgIni(m_.venda().ecf(), crg, &m_); }
    bool MostraFechamento(const std::string& texto) override { return MostraFechamentoQt(texto, &m_); }
    void FimDoComando() override {
        m_.FazMens("");
        m_.venda().oque = 0;
        m_.venda().FazMOD(modo_);
        if (m_.edtCod->isVisible()) m_.edtCod->setFocus();
    }

  private:
    TFMain& m_;
    int modo_;
};

}  // namespace

void LigaTelas(TFMain& m) {
    // The NFP uploads show their window over the main screen.
    DefineFabricaArqEnv([&m](const TConfigNfp& cfg, IOperador& op) -> IArqEnvPtr {
        return std::make_unique<TFArqEnv>(cfg, op, &m);
    });
    m.aoPagamento = [&m] {
        // The payment screen opens 10 pixels below the salesperson picture, or
        // below the terminal label when no salesperson is shown.
        QLabel* acima = m.imgVen && m.imgVen->isVisible() ? m.imgVen : m.labPDV;
        int topo = acima ? acima->mapTo(&m, QPoint(0, acima->height())).y() + 10 : 10;
        auto r = AbrePagamento(m.venda().ecf(), &m, topo, [&m] { m.venda().LimpaItemTela(); });
        TPagamentoTela t(r.ok);
        t.UsouCrt = r.UsouCrt;
        t.UsouCpf = r.UsouCpf;
        return t;
    };
    m.aoRecebimentos = [&m] { AbreRecebimento(m.venda().ecf(), &m); };
    m.aoComandas = [&m] { AbreComandas(m.venda(), &m); };
    m.aoMenu = [&m](int oque) {
        TMenuTelaMain tela(m);
        if (oque == 1)
            AbreMenuOperacoes(m.venda().ecf(), tela, &m);
        else
            AbreMenuTecnico(m.venda().ecf(), tela, &m);
    };
}
