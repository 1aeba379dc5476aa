// The command menus' list and the closing summary box, by keys.
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "common/Paths.h"
#include "fiscal/uEcf.h"
#include "frontend/base/OperadorQt.h"
#include "frontend/menus/uMenus.h"
#include "platform/ecf/EcfModelos.h"
#include "platform/ecf/EcfVirtual.h"
#include "store/uDM.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/Instalacao.h"
#include "tests/support/PastaTelas.h"

namespace {
// Screen stub that keeps the mode and counts the ends of commands, so a test can see whether an
// entry finished.
class TelaTeste : public IMenuTela {
  public:
    int modo = 0;
    // Incremented by each FimDoComando call; a refused entry leaves it unchanged.
    int fins = 0;
    int Modo() override { return modo; }
    void DefineModo(int m) override { modo = m; }
    void FimDoComando() override { ++fins; }
};
// Overwrites the file. The temporary stream is flushed and closed at the end of the statement.
void Grava(const std::string& c, const std::string& t) { std::ofstream(c, std::ios::trunc) << t; }
}  // namespace

// QtTest runs init before and cleanup after each private slot, so every test gets a fresh
// installation, store and main window.
class TstMenus : public QObject {
    Q_OBJECT
    std::unique_ptr<InstalacaoTeste> inst_;
    std::unique_ptr<TEcf> ecf_;
    std::unique_ptr<QWidget> principal_;
    TelaTeste tela_;

    // Writes the header and the configuration before building the core, which reads them through
    // the process dependencies. It then gives the core operator 001, so the operation menu starts
    // at FECHAR CAIXA.
    void cria(const std::string& config) {
        Grava(Caminhos::CabecDat(), "MERCADO ZORBAL\n");
        Grava(Caminhos::ConfigIni(), config);
        ecf_ = std::make_unique<TEcf>(DependenciasDoProcesso());
        QCOMPARE(ecf_->IdEcf(), 0);
        ecf_->SetIdCod("001");
        ecf_->SetIdOpe("MARIA");
    }
    // Saves a capture of the widget into the screenshots folder, creating it if needed, and
    // returns whether the save succeeded.
    static bool foto(QWidget& w, const QString& nome) {
        const QString pasta = QString::fromStdString(PastaTelas());
        QDir().mkpath(pasta);
        return w.grab().save(pasta + "/" + nome);
    }
    // Processes events after the key, so its effects can be checked right away.
    void tecla(QWidget* w, Qt::Key k) {
        QTest::keyClick(w, k);
        QCoreApplication::processEvents();
    }

  private slots:
    // The device factory returns a virtual printer for ECF brands, with its memory in a file under
    // the data folder, and nullptr for other brands. The factory must be in place before the core
    // is built.
    void init() {
        inst_ = std::make_unique<InstalacaoTeste>();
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
        principal_ = std::make_unique<QWidget>();
        principal_->resize(1024, 768);
        principal_->show();
        tela_ = TelaTeste{};
    }
    // Releases the core before the store, clears the factory and removes the installation last.
    void cleanup() {
        ecf_.reset();
        principal_.reset();
        LiberaDM();
        DefineFabricaDispositivos({});
        inst_.reset();
    }

    // Enter on a separator runs nothing; Enter on FECHAR CAIXA refused keeps the list open;
    // Escape closes it.
    void operacoesPorTeclas() {
        cria("[ECF]\nMARCA=BEMATECH\nPORTA=COM2\n");
        TFMenuCmd m(*ecf_, tela_, 1, principal_.get());
        m.show();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QCOMPARE(m.lstCmd->currentItem()->text(), QString("FECHAR CAIXA"));
        QVERIFY(foto(m, "menu-operacoes.png"));
        tecla(m.lstCmd, Qt::Key_Return);  // the confirmation answers "N"
        QVERIFY(m.isVisible());
        QCOMPARE(tela_.fins, 0);
        tecla(m.lstCmd, Qt::Key_Down);  // over the separator
        QCOMPARE(m.lstCmd->currentItem()->text(), QString("LEITURA X"));
        tecla(m.lstCmd, Qt::Key_Escape);
        QVERIFY(!m.isVisible());
    }

    // The real yes/no box of an entry, answered "N" by key: the menu stays and
    // takes the keys again.
    void focoVoltaAoMenuDepoisDoDialogo() {
        cria("[ECF]\nMARCA=BEMATECH\nPORTA=COM2\n");
        // The real Qt operator, so the entry opens a real modal yes/no box; the installation's
        // operator is put back at the end.
        DefineOperador(std::make_shared<TOperadorQt>());
        TFMenuCmd m(*ecf_, tela_, 1, principal_.get());
        m.show();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QCOMPARE(m.lstCmd->currentItem()->text(), QString("FECHAR CAIXA"));
        bool respondeu = false;
        // A zero-delay timer fires inside the modal loop that Return starts and answers N into the
        // box. The respondeu flag proves the box was reached.
        QTimer::singleShot(0, this, [&] {
            QWidget* d = QApplication::activeModalWidget();
            QVERIFY(d && d != &m);
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_N);
            respondeu = true;
        });
        tecla(m.lstCmd, Qt::Key_Return);
        QVERIFY(respondeu);
        QVERIFY(m.isVisible());
        // QTRY waits until the menu is active again after the box closes.
        QTRY_VERIFY(m.isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m.lstCmd));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(m.lstCmd->currentItem()->text(), QString("LEITURA X"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!m.isVisible());
        DefineOperador(inst_->operador);
    }

    void tecnicoDaImpressoraFiscal() {
        cria("[ECF]\nMARCA=BEMATECH\nPORTA=COM2\n");
        TFMenuCmd m(*ecf_, tela_, 2, principal_.get());
        m.show();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        // The technical menu has five rows here; the second, reached with one Down, is PROGRAMAR
        // PARAMETROS.
        QCOMPARE(m.lstCmd->count(), 5);
        QVERIFY(foto(m, "menu-tecnico.png"));
        tecla(m.lstCmd, Qt::Key_Down);
        tecla(m.lstCmd, Qt::Key_Return);  // PROGRAMAR PARAMETROS: nothing, the list closes
        QVERIFY(!m.isVisible());
        // One command end is counted even though that entry does nothing.
        QCOMPARE(tela_.fins, 1);
    }

    // The download window with no back office listening: the load fails and says so.
    void cargaSemRetaguardaFalha() {
        // NFISC has no fiscal printer, and port 1 on the local host has nothing listening, so the
        // load must fail.
        cria("[ECF]\nMARCA=NFISC\n[SERVIDOR PDV]\nIP=127.0.0.1\nPORTA=1\n");
        QVERIFY(!FazCrgIni(*ecf_, 1, principal_.get()));
    }

    void resumoDoFechamento_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<bool>("imprime");
        QTest::newRow("Enter imprime") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape encerra") << int(Qt::Key_Escape) << false;
    }
    void resumoDoFechamento() {
        QFETCH(int, tecla);
        QFETCH(bool, imprime);
        // The expected 20,00 short matches 20 + 130 − 30 = 120 due in cash against 100 counted,
        // with CARTAO (weight 0) left out of the sum.
        TFechamento f = MontaFechamento({{"ABERTURA", Currency(20), 1},
                                         {"DINHEIRO", Currency(130), 1},
                                         {"CARTAO", Currency(55), 0},
                                         {"SANGRIA", Currency(30), -1}},
                                        Currency(100));
        TFFechamento d(f.texto, principal_.get());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        if (imprime) QVERIFY(foto(d, "fechamento.png"));
        QVERIFY(d.memTexto->toPlainText().contains(" Diferença a Menor : R$ 20,00"));
        QTest::keyClick(&d, Qt::Key(tecla));
        // Enter accepts the box, meaning print, while Escape rejects it.
        QCOMPARE(d.result() == QDialog::Accepted, imprime);
    }
};

QTEST_MAIN(TstMenus)
#include "tst_menus.moc"
