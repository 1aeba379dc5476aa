// TfPagRec driven by keys on a real installation, over the sale state of EcfPagTeste.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

#include "accounts/pagrec/uPagRec.h"
#include "frontend/dialogs/uDlgBase.h"
#include "tests/pagamento/DialogosScript.h"
#include "tests/pagamento/EcfPagTeste.h"
#include "tests/support/PastaTelas.h"

namespace {
class RetaguardaTeste : public IDMRetaguarda {
  public:
    double saldo = -100;
    int PegaSaldoCliente(TDM&, int, double& s) override {
        s = saldo;
        return 0;
    }
    int InitTerm(TDM&, int, int, std::string&) override { return -1; }
    int PegaHoraServ(TDM&, int, int) override { return -1; }
};
}  // namespace

class TstPagRec : public QObject {
    Q_OBJECT
    std::unique_ptr<InstalacaoTeste> inst_;
    std::unique_ptr<QWidget> principal_;
    std::unique_ptr<TfPagRec> f_;
    EcfPagTeste ecf_;
    DialogosScript dlg_;

    TfPagRec& abre(QSize tela = QSize(1024, 768)) {
        principal_ = std::make_unique<QWidget>();
        principal_->resize(tela);
        principal_->show();
        f_ = std::make_unique<TfPagRec>(ecf_, principal_.get(), &dlg_);
        f_->show();
        f_->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(f_.get())); }();
        QCoreApplication::processEvents();
        return *f_;
    }
    QWidget* foco() { return f_->focusWidget() ? f_->focusWidget() : f_.get(); }
    void tecla(Qt::Key k) {
        QTest::keyClick(foco(), k);
        QCoreApplication::processEvents();
    }
    void digita(const QString& t) {
        QTest::keyClicks(foco(), t);
        QCoreApplication::processEvents();
    }

  private slots:
    void init() {
        inst_ = std::make_unique<InstalacaoTeste>();
        CriaDM();
        DefineRetaguardaDM(std::make_shared<RetaguardaTeste>());
        ecf_ = EcfPagTeste{};
        dlg_ = DialogosScript{};
        TCliEscolhido c;
        c.CodCli = 42;
        c.NomCli = "MARIA DA SILVA";
        c.EndCli = "RUA DAS FLORES 120";
        c.CpfCli = "11144477735";
        c.LimCli = Currency(500);
        dlg_.clientes.push_back(c);
    }
    void cleanup() {
        f_.reset();
        principal_.reset();
        DefineRetaguardaDM(nullptr);
        LiberaDM();
        inst_.reset();
    }

    void recebeComTrocoPelasTeclas_data() {
        QTest::addColumn<QSize>("tela");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void recebeComTrocoPelasTeclas() {
        QFETCH(QSize, tela);
        TfPagRec& f = abre(tela);
        QCOMPARE(f.labRecCliNom->text(), QString("Nome : MARIA DA SILVA"));
        QCOMPARE(f.focusWidget(), f.edtRecTotCup);
        QCOMPARE(f.edtRecTotCup->ValorCur(), Currency(100));
        tecla(Qt::Key_F4);  // no payment keys before the amount is confirmed
        QVERIFY(!f.edtRecVal->isVisible());
        tecla(Qt::Key_Return);
        QCOMPARE(f.labRecTotCup->text(), QString("100,00"));
        tecla(Qt::Key_F4);
        QCOMPARE(f.labRecEsp->text(), QString("DIN"));
        digita("30");
        tecla(Qt::Key_Return);
        QCOMPARE(f.labRecTotPag->text(), QString("30,00"));
        QCOMPARE(f.labRecRstVal->text(), QString("70,00"));
        tecla(Qt::Key_F4);
        if (tela.width() == 1024)
            QVERIFY(f.grab().save(QString::fromStdString(PastaTelas() + "/pagrec.png")));
        digita("80");
        tecla(Qt::Key_Return);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(f.labRecRst->text(), QString("TROCO"));
        QCOMPARE(f.labRecRstVal->text(), QString("10,00"));
        QCOMPARE(int(ecf_.recibos.size()), 1);
        QCOMPARE(QString::fromStdString(ecf_.recibos[0][9]), QString("Sem Saldo Devedor"));
    }

    // The keys that act now are always on screen, without F1.
    void faixaDeTeclas() {
        TfPagRec& f = abre();
        QVERIFY(f.labTeclas->isVisible());
        QCOMPARE(f.labTeclas->text(), QString("Enter-Confirma o valor   Esc-Sai"));
        tecla(Qt::Key_Return);
        QCOMPARE(
            f.labTeclas->text(),
            QString(
                "F1-Ajuda   F2-Desconto   F4-Dinheiro   F5-Cheque   F6-Cartão POS   F8-Ticket   Esc-Sai"));
        tecla(Qt::Key_F4);
        QCOMPARE(f.labTeclas->text(), QString("Enter-Confirma   Esc-Volta"));
    }

    // The strip of keys keeps to the window whatever the screen: where the panel is too narrow
    // for every key the strip wraps, each key's caption whole, the strip tall enough for its
    // lines, and nothing past the window's edge.
    void faixaDeTeclasCabeNaLargura_data() {
        QTest::addColumn<QSize>("tela");
        QTest::newRow("640x480") << QSize(640, 480);
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void faixaDeTeclasCabeNaLargura() {
        QFETCH(QSize, tela);
        TfPagRec& f = abre(tela);
        tecla(Qt::Key_Return);
        QLabel* l = f.labTeclas;
        QVERIFY(l->isVisible());
        const QRect r(l->mapTo(&f, QPoint(0, 0)), l->size());
        QVERIFY2(r.left() >= 0 && r.right() < f.width(),
                 qPrintable(QString("%1..%2 de %3").arg(r.left()).arg(r.right()).arg(f.width())));
        const QFontMetrics fm(l->font());
        const int largura = l->contentsRect().width();
        const bool quebra = fm.horizontalAdvance(l->text()) > largura;
        const int precisa = l->heightForWidth(l->width());
        QVERIFY2(l->height() >= precisa, qPrintable(QString("%1 < %2").arg(l->height()).arg(precisa)));
        QVERIFY(l->contentsRect().height() >= (quebra ? 2 : 1) * fm.height());
        for (const QString& k : l->text().split("   "))
            QVERIFY2(fm.horizontalAdvance(k) <= largura, qPrintable(k));
    }

    void escapeAntesDePagarSai() {
        TfPagRec& f = abre();
        tecla(Qt::Key_Escape);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Rejected));
    }

    void semClienteFecha() {
        dlg_.clientes.clear();
        principal_ = std::make_unique<QWidget>();
        principal_->show();
        f_ = std::make_unique<TfPagRec>(ecf_, principal_.get(), &dlg_);
        f_->show();
        QTRY_VERIFY(!f_->isVisible());
        QCOMPARE(f_->result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TstPagRec)
#include "tst_pagrec.moc"
