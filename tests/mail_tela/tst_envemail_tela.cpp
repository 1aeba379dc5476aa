// The "ENVIANDO EMAIL" window while the e-mail goes out: shown centred with the address,
// painting while the (slow) server holds the message, gone when the send ends.
#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "backoffice/uEnvEmail.h"
#include "common/Paths.h"
#include "frontend/base/OperadorQt.h"
#include "frontend/dialogs/uEnvEmailJanela.h"
#include "tests/mail/ServidorSmtp.h"

namespace {
// Counts the paints of the window it watches.
class ContaPinturas : public QObject {
  public:
    int pinturas = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++pinturas;
        return false;
    }
};

TfEnvEmailJanela* janelaAberta() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* j = dynamic_cast<TfEnvEmailJanela*>(w); j && j->isVisible()) return j;
    return nullptr;
}
}  // namespace

class TstEnvEmailTela : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(raiz_.isValid());
        Caminhos::DefineRaiz(raiz_.path().toStdString());
    }
    void cleanupTestCase() { Caminhos::DefineRaiz(""); }

    void janelaPintaDuranteOEnvioEFechaNoFim() {
        mail_teste::ServidorSmtp srv(raiz_.path().toStdString() + "/caixa");
        srv.Inicia(true, 0.8);
        TContaEmail conta;
        conta.Smtp = srv.Conta();
        TOperadorQt op;
        TfEnvEmail f(op, conta, EncodeDateTime(2026, 12, 13, 9, 5, 7));
        f.email = "suporte@zorbal.teste;";
        f.assunto = "Teste";

        // While the send is on, the timer runs on the screen thread: it finds the window
        // up, with the address, and counts its paints as the label changes.
        int vistas = 0;
        QString endereco, legenda, titulo;
        QSize tamanho;
        double opacidade = 0;
        ContaPinturas pinturas;
        QTimer t;
        t.setInterval(50);
        QObject::connect(&t, &QTimer::timeout, [&] {
            if (TfEnvEmailJanela* j = janelaAberta()) {
                if (vistas++ == 0) j->installEventFilter(&pinturas);
                endereco = j->labEma->text();
                legenda = j->labAss->text();
                titulo = j->windowTitle();
                tamanho = j->size();
                opacidade = j->windowOpacity();
                j->labEma->setText(endereco);  // unchanged text, forces nothing
                j->update();
            }
        });
        t.start();
        QVERIFY(f.enviar());
        t.stop();

        QVERIFY2(vistas >= 5, qPrintable(QString::number(vistas)));
        QVERIFY(pinturas.pinturas >= 2);
        QCOMPARE(endereco, QString("suporte@zorbal.teste;"));
        QCOMPARE(legenda, QString("ENVIANDO EMAIL"));
        QCOMPARE(titulo, QString("Enviando Email"));
        QCOMPARE(tamanho, QSize(240, 186));
        QCOMPARE(qRound(opacidade * 255), 210);
        QCoreApplication::processEvents();
        QVERIFY(janelaAberta() == nullptr);
        QCOMPARE(srv.Recebidas(), 1);
    }

    void enderecoEmBrancoNemAbreAJanela() {
        TOperadorQt op;
        TfEnvEmail f(op, TContaEmail{}, EncodeDateTime(2026, 12, 13, 9, 5, 7));
        f.email = "  ";
        QVERIFY(!f.enviar());
        QVERIFY(janelaAberta() == nullptr);
    }

  private:
    QTemporaryDir raiz_;
};

QTEST_MAIN(TstEnvEmailTela)
#include "tst_envemail_tela.moc"
