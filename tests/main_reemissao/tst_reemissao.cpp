// The main sale screen with dual issuing: a sale rung up by keys on the non-fiscal
// receipt goes out again on the virtual fiscal printer after payment when a
// hand-entered card was used, and stays off it otherwise.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/Paths.h"
#include "fiscal/IDispositivos.h"
#include "fiscal/uEcf.h"
#include "frontend/main/uMain.h"
#include "platform/ecf/EcfModelos.h"
#include "platform/ecf/EcfVirtual.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/Instalacao.h"

namespace {

// The virtual fiscal printer and the non-fiscal receipt to a file.
const char* kConfigDual =
    "[ECF]\nMARCA=BEMATECH\nPORTA=COM2\nDUAL=SIM\n[NCF]\nMARCA=POSPRINTER\nTAMMAXLIN=48\nLINFIMCUP=0\n"
    "[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\nCOLUNAS=48\nESPACO ENTRE CUPONS=0\n"
    "[SISTEMA]\nFILIAL=1\nPDV=3\n";
const char* kCabec = "MERCADO ZORBAL\nCNPJ 12.345.678/0001-95\n-- assinatura --\n";

void Grava(const std::string& caminho, const std::string& texto) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << texto;
}

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

class TstReemissao : public QObject {
    Q_OBJECT
    std::unique_ptr<InstalacaoTeste> inst;
    std::unique_ptr<TFMain> w;

    // The installation, the virtual fiscal printer with its terminal number, an item
    // and MARIA's open session.
    void prepara() {
        inst = std::make_unique<InstalacaoTeste>(true);
        Grava(Caminhos::ConfigIni(), kConfigDual);
        Grava(Caminhos::CabecDat(), kCabec);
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
        TSQLiteConexao ite(Caminhos::TavriIte());
        ite.Executa(
            "insert into cdicm000 (IcmCod,IcmDsc,IcmAlq,IcmBas,IcmImp) values (1,'TRIB 18',18,100,'18')");
        ite.Executa(
            "insert into cdite000 "
            "(IteCod,IteInt,IteDsc,IteDsd,IteUnd,IteTip,IteGrp,IteVnd,IteVnp,IteImp,IteNCM,"
            "IteEmb,IteBai) values (?,?,?,'','UN','N',?,?,?,1,'10063021',1,1)",
            {789100000001LL, 1, "ARROZ TIPO 1 5KG", "B", 24.90, 24.90});
        TSQLiteConexao dat(Caminhos::TavriDat());
        dat.Executa("insert into cdusu000 (UsuCod,UsuNom,UsuNiv) values ('007','MARIA',5)");
        dat.Executa("update cdsis000 set SisUsu='007', SisDHA='20260305080000', SisMod=0");
    }

    void abre() {
        CriaDM();
        w = std::make_unique<TFMain>(std::make_unique<TEcf>(DependenciasDoProcesso()));
        w->resize(1024, 768);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(!w->labPDV->text().isEmpty() || !w->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(w->isVisible());
        QVERIFY(w->EcfCriado());
        // The shop's ICMS rate, as the item database would have had it programmed.
        auto* d = w->venda().ecf().EcfDriver();
        QVERIFY(d);
        if (!d->AchaICMSAliquota(18.0, 'T')) d->ProgramaAliquota(18.0, 'T');
        d->CarregaAliquotas();
    }

    QWidget* alvo() {
        QWidget* a = QApplication::focusWidget();
        return a && a->window() == w.get() ? a : w.get();
    }
    void aperta(int tecla, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QTest::keyClick(alvo(), Qt::Key(tecla), mod);
        QCoreApplication::processEvents();
    }
    // Ctrl held, then Alt: the second modifier's key event carries both.
    void ctrlAlt() {
        QTest::keyClick(alvo(), Qt::Key_Alt, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    void vender(const QString& codigo) {
        for (QChar c : codigo) QTest::keyClicks(alvo(), QString(c));
        aperta(Qt::Key_Return);
    }

    std::string bobina() { return Le(Caminhos::Dat() + "ecf/impressao.txt"); }
    std::string recibo() { return Le(Caminhos::Tmp() + "recibo.prn"); }

  private slots:
    void cleanup() {
        if (w) w->close();
        w.reset();
        if (DMCriado()) LiberaDM();
        DefineFabricaDispositivos({});
        inst.reset();
    }

    void vendaNaNaoFiscal_data() {
        QTest::addColumn<bool>("cartao");
        QTest::newRow("cartao digitado vai para a fiscal") << true;
        QTest::newRow("sem cartao nem cpf fica na nao fiscal") << false;
    }
    void vendaNaNaoFiscal() {
        QFETCH(bool, cartao);
        prepara();
        abre();
        aperta(Qt::Key_F4);
        QCOMPARE(w->_MOD_(), 1);
        TEcf& ecf = w->venda().ecf();
        QVERIFY(ecf.Dual());
        QCOMPARE(ecf.ConsultDual(), 0);
        ctrlAlt();
        QCOMPARE(ecf.ConsultDual(), 1);
        QCOMPARE(ecf.ImpNow(), std::string("NFISC"));

        vender("789100000001");
        QCOMPARE(w->labDsc->text(), QString("ARROZ TIPO 1 5KG"));
        QCOMPARE(ecf.TotCup(), Currency::FromCents(2490));
        const int trn = ecf.Trn();
        QVERIFY(trn > 0);
        QVERIFY(ecf.ConsCpf().empty());
        QVERIFY(bobina().find("ARROZ") == std::string::npos);

        // The payment screen: the exact amount, the sale closed and concluded.
        bool pagou = false;
        w->aoPagamento = [&]() -> TPagamentoTela {
            TPagamentoTela r;
            TEcf& e = w->venda().ecf();
            if (e.IniciaPag(2) != TResIniciaPag::Iniciado) return r;
            TEcf::TPagVenda din;
            din.esp = "DIN";
            din.val = e.TotCup();
            if (e.RegistraPagamento(din, 2) != TResRegistraPag::Aceito) return r;
            if (e.JaPago(2) != TResJaPago::Pago) return r;
            if (e.FechaCupom(2) != TResFechamento::Fechado) return r;
            if (e.ConcluirVenda() != TResConclusao::Concluida) return r;
            pagou = true;
            r.ok = true;
            r.UsouCrt = cartao;
            return r;
        };
        aperta(Qt::Key_F10);
        QVERIFY(pagou);
        QCOMPARE(ecf.UltTrn(), trn);
        QCOMPARE(w->_MOD_(), 1);
        QCOMPARE(ecf.TotCup(), Currency());
        QVERIFY(recibo().find("ARROZ TIPO 1 5KG") != std::string::npos);

        const std::string b = bobina();
        if (cartao) {
            // Already printed on the non-fiscal receipt, the sale is replayed on the
            // fiscal printer all the same.
            QVERIFY2(b.find("ARROZ TIPO 1 5KG") != std::string::npos, b.c_str());
            QVERIFY2(b.find("24,90") != std::string::npos, b.c_str());
            // once on each printer: the replay does not print the receipt again
            const std::string r = recibo();
            QCOMPARE(r.find("ARROZ TIPO 1 5KG"), r.rfind("ARROZ TIPO 1 5KG"));
            // and the payment rows carry the fiscal coupon's number
            QVERIFY(DM().FazConsult("select min(PagCup) as m from cdpag000 where PagTrn=?", {trn}));
            QVERIFY(DM().qrConsult.FieldByName("m").AsInteger() > 0);
        } else {
            QVERIFY2(b.find("ARROZ") == std::string::npos, b.c_str());
        }
        // Back on the device chosen before the payment.
        QCOMPARE(ecf.ConsultDual(), 1);
        QVERIFY(w->venda().EfesAtivo);
    }
};

QTEST_MAIN(TstReemissao)
#include "tst_reemissao.moc"
