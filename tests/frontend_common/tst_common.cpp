// The picture loader over the resource bundles, and the progress window.
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "common/Paths.h"
#include "frontend/common/uAcoCfe.h"
#include "frontend/common/uRecurso.h"

class TstCommon : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // An empty installation root: the bundles come from the build tree.
        QVERIFY(raiz_.isValid());
        Caminhos::DefineRaiz(raiz_.path().toStdString());
    }
    void cleanupTestCase() { Caminhos::DefineRaiz(""); }

    void carregaCadaFigura_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("png");
        QTest::addColumn<QString>("bundle");
        for (const char* n : {"ZORBLG01", "ANTIALCO", "BLOQCAIXA"})
            QTest::newRow(n) << n << false << "PZORBPDV";
        for (const char* n : {"IMG_MOLDURA", "rd_bt_hor", "rd_batida", "rd_Logo", "Rd_Mens", "IMG_MLDOVAL"})
            QTest::newRow(QByteArray("jpg ") + n) << n << false << "PZORBAL";
        QTest::newRow("IMG_FOTOCAO") << "IMG_FOTOCAO" << true << "ZEVEZUR";
        for (const char* n : {"IMG_MOLDURA", "IMG_MLDOVAL", "IMG_MLDESCU", "rd_bt_hor", "Rd_Mens", "prc2",
                              "rd_batida", "rd_Logo", "exclamac", "cxVazio", "cxUsado", "cxAtual", "logoNFC",
                              "Err_Imp", "Err_Pap", "Err_Net", "Flt_Crg", "logoSAT"})
            QTest::newRow(QByteArray("png ") + n) << n << true << "PZORBAL";
    }
    void carregaCadaFigura() {
        QFETCH(QString, nome);
        QFETCH(bool, png);
        QFETCH(QString, bundle);
        QCOMPARE(BundleDoRecurso(nome, png), bundle);
        QPixmap p;
        QCOMPARE(png ? CarregaRecursoPNG(nome, p) : CarregaRecursoJPG(nome, p), 0);
        QVERIFY(!p.isNull());
        QVERIFY(p.width() >= 48);
        QLabel l;
        QCOMPARE(png ? CarregaRecursoPNG(nome, &l) : CarregaRecursoJPG(nome, &l), 0);
        QCOMPARE(l.pixmap().size(), p.size());
    }

    void figuraAusenteLevantaErro() {
        QPixmap p;
        QVERIFY_THROWS_EXCEPTION(ERecurso, CarregaRecursoPNG("NAOEXISTE", p));
        // A JPEG-only name asked as PNG is not in any bundle either.
        QVERIFY_THROWS_EXCEPTION(ERecurso, CarregaRecursoPNG("ZORBLG01", p));
        QVERIFY(p.isNull());
    }

    void setarPorTipo() {
        TfAcoCfe f;
        f.Setar("SAT");
        QCOMPARE(f.oque, QString("SAT"));
        QCOMPARE(f.panCab->text(), QString("Acompanhamento do SAT-CFe"));
        QCOMPARE(f.panSta->text(), QString("Acompanhamento do SAT-CFe"));
        QVERIFY(!f.img->pixmap().isNull());
        f.Setar("NFC");
        QCOMPARE(f.panCab->text(), QString("Acompanhamento da NFC-e"));
        QVERIFY(f.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(f.windowFlags() & Qt::FramelessWindowHint);
    }

    // Keys typed while the document is produced are not taken, and not in silence: the
    // window says so; Escape does not close it.
    void teclasDuranteOTrabalho() {
        TfAcoCfe f;
        f.Setar("NFC");
        f.show();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QVERIFY(!f.labLeitura->isVisible());
        QTest::keyClicks(&f, "7891000100103");
        QTest::keyClick(&f, Qt::Key_Return);
        QCOMPARE(f.LeiturasRecusadas(), 14);
        QVERIFY(f.labLeitura->isVisible());
        QCOMPARE(f.labLeitura->text(), QString("LEITURA NÃO ACEITA - AGUARDE E PASSE DE NOVO"));
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(f.isVisible());
    }

    void linhasDeStatusERetorno() {
        TfAcoCfe f;
        f.Setar("NFC");
        f.show();
        f.mostra("Assinando...", "C");
        QCOMPARE(f.panSta->text(), QString("Assinando..."));
        f.mostra("Rejeição 539", "T");
        QCOMPARE(f.panSef->text(), QString("Rejeição 539"));
        QVERIFY(f.SefEmErro());
        QCOMPARE(f.panSef->palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(f.panSef->palette().color(QPalette::WindowText), QColor(Qt::white));
        f.mostra("", "T");
        QVERIFY(!f.SefEmErro());
        QCOMPARE(f.panSef->palette().color(QPalette::Window), QColor(192, 192, 192));
    }

    void corDaValidade_data() {
        QTest::addColumn<int>("dias");
        QTest::addColumn<QColor>("antes");
        QTest::addColumn<QColor>("cor");
        const QColor navy(0, 0, 128), amarelo(255, 255, 0), vermelho(255, 0, 0);
        QTest::newRow("90") << 90 << vermelho << navy;
        QTest::newRow("61") << 61 << vermelho << navy;
        QTest::newRow("60 mantém vermelho") << 60 << vermelho << vermelho;
        QTest::newRow("60 mantém navy") << 60 << navy << navy;
        QTest::newRow("59") << 59 << navy << amarelo;
        QTest::newRow("45") << 45 << navy << amarelo;
        QTest::newRow("30") << 30 << navy << amarelo;
        QTest::newRow("29") << 29 << navy << vermelho;
        QTest::newRow("10") << 10 << navy << vermelho;
        QTest::newRow("vencido") << -3 << navy << vermelho;
    }
    void corDaValidade() {
        QFETCH(int, dias);
        QFETCH(QColor, antes);
        QFETCH(QColor, cor);
        TfAcoCfe f;
        const TDateTime hoje = EncodeDateTime(2024, 5, 10, 15, 0, 0);
        f.DefineHoje(hoje);
        // Bring the line to the colour it had before.
        if (antes == QColor(255, 0, 0))
            f.MostraCrt("x", IncDay(hoje, 1));
        else
            f.MostraCrt("x");
        QCOMPARE(f.CorCrt(), antes);
        const QString texto =
            "Validade do Certificado : " + QString::fromStdString(DateToStr(IncDay(hoje, dias)));
        f.MostraCrt(texto, IncDay(DateOf(hoje), dias));
        QCOMPARE(f.panCrt->text(), texto);
        QCOMPARE(f.CorCrt(), cor);
        QCOMPARE(f.panCrt->palette().color(QPalette::WindowText), cor);
        QCOMPARE(f.panCrt->palette().color(QPalette::Window), QColor(192, 192, 192));
    }

  private:
    QTemporaryDir raiz_;
};

QTEST_MAIN(TstCommon)
#include "tst_common.moc"
