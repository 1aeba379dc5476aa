// The comanda screen driven by keys, as a cashier would: F8 on the main screen (wired as
// the program wires it) in a real installation, the back-office stand-in on a free
// loopback port serving the test's comandas, the real fiscal core on the non-fiscal
// receipt. Dialogs of the core answered by the scripted operator.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "ServidorBO.h"
#include "backoffice/Token.h"
#include "backoffice/uAuth.h"
#include "common/Paths.h"
#include "fiscal/uEcf.h"
#include "frontend/comanda/uImpCom.h"
#include "frontend/ligacoes/uLigaTelas.h"
#include "frontend/main/uMain.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/Instalacao.h"
#include "tests/support/PastaTelas.h"

namespace {

const char* kConfigBase =
    "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\n[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\n"
    "[SISTEMA]\nFILIAL=1\nPDV=3\n";

void Grava(const std::string& caminho, const std::string& texto) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << texto;
}

nlohmann::json Linha(int seq, double qtd, const char* dsc, int64_t cba, double vnd) {
    return {{"OrcSeq", seq},  {"OrcQtd", qtd}, {"PreDsc", dsc},       {"OrcEmb", "UN"},
            {"OrcEmbQtd", 1}, {"OrcVnd", vnd}, {"OrcTot", qtd * vnd}, {"PreCba", cba}};
}

nlohmann::json Comandas() {
    return {
        {"1",
         {{"pedido", 7001},
          {"data", "20260305101500"},
          {"linhas",
           {Linha(1, 2, "ARROZ TIPO 1 5KG", 789100000001LL, 24.90),
            Linha(2, -1, "FEIJAO 1KG", 789100000003LL, 8.50),
            Linha(3, 1, "BISCOITO D'OURO 200G", 789100000005LL, 3.20)}}}},
        {"2", {{"pedido", 7002}, {"data", "20260305102000"}, {"linhas", nlohmann::json::array()}}},
    };
}

// The comanda screen up front (null when none).
TFImpCom* Comanda() { return dynamic_cast<TFImpCom*>(QApplication::activeModalWidget()); }

// Runs `passos` once the comanda screen is up and holds its token; Escape afterwards if the
// steps left it open (a failed check must not leave the test waiting on the window).
QTimer* QuandoComanda(std::function<void(TFImpCom&)> passos) {
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t, passos] {
        TFImpCom* f = Comanda();
        if (!f || f->core().Token().empty()) return;
        t->stop();
        passos(*f);
        if (Comanda() == f) QTest::keyClick(f, Qt::Key_Escape);
        t->deleteLater();
    });
    t->start();
    return t;
}

// A key to whatever has the focus inside the screen.
void Aperta(TFImpCom& f, int tecla, const QString& texto = QString()) {
    QWidget* alvo = f.focusWidget() ? f.focusWidget() : &f;
    QTest::sendKeyEvent(QTest::Click, alvo, Qt::Key(tecla), texto, Qt::NoModifier);
    QCoreApplication::processEvents();
}
void Digita(TFImpCom& f, const QString& t) {
    for (QChar c : t)
        Aperta(f, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key(c.toUpper().unicode()), QString(c));
}

// Closes the modal window that opens next, after noting the texts of its labels.
QStringList textosDoModal;
void FechaModalQuandoAbrir() {
    textosDoModal.clear();
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            for (QLabel* l : m->findChildren<QLabel*>())
                if (!l->text().isEmpty()) textosDoModal << l->text();
            QTest::keyClick(m->focusWidget() ? m->focusWidget() : m, Qt::Key_Escape);
            t->stop();
            t->deleteLater();
        }
    });
    t->start();
}

}  // namespace

class TstComandaTela : public QObject {
    Q_OBJECT
    std::unique_ptr<InstalacaoTeste> inst;
    std::unique_ptr<PastaTemp> dados;
    ServidorBO srv;
    std::unique_ptr<TFMain> w;

    OperadorScript& op() { return *inst->operador; }

    // An installation with the items, an operator in an open session, the sale module
    // open; the stand-in serving the test's comandas.
    void prepara(bool importa = true, std::vector<std::string> falhas = {}) {
        inst = std::make_unique<InstalacaoTeste>(true);
        Grava(Caminhos::ConfigIni(),
              std::string(kConfigBase) + (importa ? "IMPORTAR COMANDA=S\n" : "IMPORTAR COMANDA=N\n"));
        TSQLiteConexao ite(Caminhos::TavriIte());
        ite.Executa(
            "insert into cdicm000 (IcmCod,IcmDsc,IcmAlq,IcmBas,IcmImp) values (1,'TRIB 18',18,100,'18')");
        const char* item =
            "insert into cdite000 "
            "(IteCod,IteInt,IteDsc,IteDsd,IteUnd,IteTip,IteGrp,IteVnd,IteVnp,IteImp,IteNCM,"
            "IteEmb,IteBai) values (?,?,?,'','UN','N','B',?,?,1,'22030000',1,1)";
        ite.Executa(item, {789100000001LL, 1, "ARROZ TIPO 1 5KG", 24.90, 24.90});
        ite.Executa(item, {789100000003LL, 3, "FEIJAO 1KG", 8.50, 8.50});
        ite.Executa(item, {789100000005LL, 5, "BISCOITO D'OURO 200G", 3.20, 3.20});
        TSQLiteConexao dat(Caminhos::TavriDat());
        dat.Executa("insert into cdusu000 (UsuCod,UsuNom,UsuNiv) values ('007','MARIA',5)");
        dat.Executa("update cdsis000 set SisUsu='007', SisDHA='20260305080000', SisMod=1");

        dados = std::make_unique<PastaTemp>();
        Grava(dados->Caminho() + "/comandas.json", Comandas().dump());
        srv.Inicia(falhas, dados->Caminho());
        const int porta = srv.Porta();
        DefineFonteCfgServidor([porta] {
            TCfgServidor c = LeCfgServidor(Caminhos::ConfigIni());
            c.Primario = "127.0.0.1";
            c.Porta = porta;
            return c;
        });

        CriaDM();
        w = std::make_unique<TFMain>(std::make_unique<TEcf>(DependenciasDoProcesso()));
        LigaTelas(*w);
        w->resize(1024, 768);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(!w->labPDV->text().isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(w->_MOD_(), 1);
    }

    // The offscreen platform has no window manager to give the main window the
    // activation back when a dialog closes; the cashier's desktop does.
    void ativa() {
        if (QApplication::activeWindow() == w.get()) return;
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    void aperta(int tecla, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        ativa();
        QWidget* alvo = QApplication::focusWidget();
        if (!alvo || alvo->window() != w.get()) alvo = w.get();
        QTest::keyClick(alvo, Qt::Key(tecla), mod);
        QCoreApplication::processEvents();
    }
    void vender(const QString& codigo) {
        ativa();
        for (QChar c : codigo) {
            QWidget* alvo = QApplication::focusWidget();
            if (!alvo || alvo->window() != w.get()) alvo = w.get();
            QTest::keyClicks(alvo, QString(c));
        }
        aperta(Qt::Key_Return);
    }
    int64_t conta(const std::string& sql) { return DM().dbPDV->Consulta(sql)->Field(0).AsInteger(); }

  private slots:
    void cleanup() {
        if (w) w->close();
        w.reset();
        if (DMCriado()) LiberaDM();
        srv.Para();
        DefineFonteCfgServidor(nullptr);
        dados.reset();
        inst.reset();
    }

    // F8 in the sale: the timer stops while the screen is up, the comanda is looked up,
    // shown, imported by "S" into the sale already open, and the screen closes on Escape,
    // releasing its token; the main screen is back at its code field with the timer on.
    void f8ImportaNaVendaAberta() {
        prepara();
        vender("789100000003");
        QCOMPARE(w->labTot->text(), QString("8,50"));
        bool timerDurante = true;
        bool conferiu = false;
        QuandoComanda([&](TFImpCom& f) {
            timerDurante = w->timHora->isActive();
            QVERIFY(f.windowFlags() & Qt::FramelessWindowHint);
            QCOMPARE(f.size(), QSize(800, 435));
            QVERIFY(!f.panConf->isVisible());
            QCOMPARE(f.focusWidget(), f.edtOrc);
            QCOMPARE(f.dbgOrcDet->columnWidth(0), 53);
            QVERIFY(f.edtOrc->alignment() & Qt::AlignHCenter);
            Digita(f, "1");
            Aperta(f, Qt::Key_Return);
            QCOMPARE(f.size(), QSize(800, 500));
            QVERIFY(f.panConf->isVisible());
            QCOMPARE(f.labConf->text(), QString("CONFIRMA IMPORTAÇÃO ?"));
            QCOMPARE(f.focusWidget(), f.dbgOrcDet);
            QCOMPARE(f.dbgOrcDet->rowCount(), 3);
            QCOMPARE(f.dbgOrcDet->horizontalHeaderItem(2)->text(), QString("DESCRIÇÃO DO PRODUTO"));
            QCOMPARE(f.dbgOrcDet->item(0, 6)->text(), QString("49,80"));
            QCOMPARE(f.dbgOrcDet->item(1, 1)->text(), QString("-1"));
            QCOMPARE(f.dbgOrcDet->item(2, 2)->text(), QString("BISCOITO D'OURO 200G"));
            QCOMPARE(f.dbgOrcDet->selectionModel()->selectedRows().size(), 1);
            QVERIFY(f.grab().save(QString::fromStdString(PastaTelas()) + "/comanda.png"));
            // A key other than S or N does nothing.
            Aperta(f, Qt::Key_X, "x");
            QCOMPARE(f.size(), QSize(800, 500));
            Aperta(f, Qt::Key_S, "s");
            QCOMPARE(f.size(), QSize(800, 435));
            QCOMPARE(f.focusWidget(), f.edtOrc);
            QCOMPARE(f.edtOrc->text(), QString());
            QCOMPARE(f.dbgOrcDet->rowCount(), 0);
            conferiu = true;
            Aperta(f, Qt::Key_Escape);
        });
        aperta(Qt::Key_F8);
        QTRY_VERIFY(!Comanda());
        QVERIFY(conferiu);
        QVERIFY(op().mensagens.empty());
        QVERIFY(!timerDurante);
        QVERIFY(w->timHora->isActive());
        QCOMPARE(w->focusWidget(), w->edtCod);
        // 8,50 + 2 x 24,90 + 1 x 8,50 (given back on the tab, sold as 1) + 3,20
        QCOMPARE(w->labTot->text(), QString("70,00"));
        QCOMPARE(conta("select count(*) from cdcup00d"), int64_t(4));
        QCOMPARE(conta("select count(*) from tmcom000 where ComNum=7001 and ComCom=1 and ComPdv=3"),
                 int64_t(1));
        QCOMPARE(conta("select count(distinct CupTrn) from cdcup00d"), int64_t(1));
        QCOMPARE(
            conta(
                "select count(*) from tmcom000 t join cdcup00d c on c.CupTrn=t.CupTrn and c.CupDHA=t.CupDHA"),
            int64_t(4));
        const auto e = srv.Estado();
        QVERIFY(e["tokens"].empty());
        QCOMPARE(e["logins"].get<int>(), 1);
        QCOMPARE(e["logouts"].get<int>(), 1);
        QCOMPARE(QString::fromStdString(e["por_evento"]["LoginIOT"]["params"][1]["value"].get<std::string>()),
                 QString::fromStdString(IdentifTerminal(1, 3, w->venda().ecf().DspFiscal())));
        // The cashier goes on with the keyboard.
        vender("789100000001");
        QCOMPARE(w->labTot->text(), QString("94,90"));
    }

    // The number box: digits only, at most six; nothing and Enter, or 0 and Enter, stay in
    // number entry without asking the back office.
    void caixaDoNumero() {
        prepara();
        QString texto;
        QuandoComanda([&](TFImpCom& f) {
            Digita(f, "12ab345678");
            texto = f.edtOrc->text();
            f.edtOrc->clear();
            Aperta(f, Qt::Key_Return);
            QCOMPARE(f.size(), QSize(800, 435));
            Digita(f, "0");
            Aperta(f, Qt::Key_Return);
            QCOMPARE(f.size(), QSize(800, 435));
            QCOMPARE(f.edtOrc->text(), QString());
            QCOMPARE(f.focusWidget(), f.edtOrc);
            Aperta(f, Qt::Key_Escape);
        });
        aperta(Qt::Key_F8);
        QTRY_VERIFY(!Comanda());
        QCOMPARE(texto, QString("123456"));
        const auto e = srv.Estado();
        QVERIFY(!e["por_evento"].contains("ComandaPDV"));
        QVERIFY(e["tokens"].empty());
        QVERIFY(op().mensagens.empty());
    }

    // A comanda with nothing consumed: told, back to the number; S does nothing.
    void semConsumacao() {
        prepara();
        QuandoComanda([&](TFImpCom& f) {
            Digita(f, "2");
            Aperta(f, Qt::Key_Return);
            QCOMPARE(f.size(), QSize(800, 435));
            QCOMPARE(f.focusWidget(), f.edtOrc);
            Aperta(f, Qt::Key_S, "S");
            Aperta(f, Qt::Key_Escape);
        });
        aperta(Qt::Key_F8);
        QTRY_VERIFY(!Comanda());
        QVERIFY(op().mensagens == std::vector<std::string>{"COMANDA|SEM CONSUMAÇÃO"});
        QCOMPARE(conta("select count(*) from cdcup00d"), int64_t(0));
        QCOMPARE(conta("select count(*) from tmcom000"), int64_t(0));
    }

    // The back office failing the lookup: told, and the screen closes by itself.
    void semComunicacaoFecha() {
        prepara(true, {"--fault", "http=503@ComandaPDV"});
        bool pediu = false;
        QuandoComanda([&](TFImpCom& f) {
            Digita(f, "1");
            Aperta(f, Qt::Key_Return);
            pediu = true;
        });
        aperta(Qt::Key_F8);
        QTRY_VERIFY(!Comanda());
        QVERIFY(pediu);
        QVERIFY(op().mensagens == std::vector<std::string>{"TEMPORARIAMENTE SEM|COMUNICAÇÃO !!!"});
        QVERIFY(srv.Estado()["tokens"].empty());
        QVERIFY(w->timHora->isActive());
        QCOMPARE(w->focusWidget(), w->edtCod);
    }

    // F8 and the help line only when the setting is on.
    void f8SoComAConfiguracao_data() {
        QTest::addColumn<bool>("ligada");
        QTest::newRow("ligada") << true;
        QTest::newRow("desligada") << false;
    }
    void f8SoComAConfiguracao() {
        QFETCH(bool, ligada);
        prepara(ligada);
        FechaModalQuandoAbrir();
        aperta(Qt::Key_F1);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(textosDoModal.contains("F8 - Importar Comandas"), ligada);
        bool abriu = false;
        QTimer* t = QuandoComanda([&](TFImpCom&) { abriu = true; });
        aperta(Qt::Key_F8);
        QTRY_VERIFY(!Comanda());
        if (!ligada) {
            QTest::qWait(100);
            QVERIFY(!abriu);
            QCOMPARE(srv.Estado()["logins"].get<int>(), 0);
            t->stop();
            t->deleteLater();
        } else {
            QVERIFY(abriu);
        }
        QCOMPARE(w->_MOD_(), 1);
        QVERIFY(w->timHora->isActive());
    }
};

QTEST_MAIN(TstComandaTela)
#include "tst_comanda_tela.moc"
