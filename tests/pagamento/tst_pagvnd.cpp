// TfPagVnd driven by keys on a real installation, over the sale state of EcfPagTeste.
#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

#include "frontend/dialogs/uDlgBase.h"
#include "common/Funcoes.h"
#include "frontend/pagamento/uChq.h"
#include "frontend/pagamento/uCrt.h"
#include "frontend/pagamento/uMessageCli.h"
#include "frontend/pagamento/uPagVnd.h"
#include "tests/pagamento/EcfPagTeste.h"

class TstPagVnd : public QObject {
    Q_OBJECT
    std::unique_ptr<InstalacaoTeste> inst_;
    std::unique_ptr<QWidget> principal_;
    std::unique_ptr<TfPagVnd> f_;
    EcfPagTeste ecf_;

    TfPagVnd& abre(QSize tela = QSize(1024, 768)) {
        principal_ = std::make_unique<QWidget>();
        principal_->resize(tela);
        principal_->show();
        f_ = std::make_unique<TfPagVnd>(ecf_, principal_.get(), 90);
        f_->show();
        f_->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(f_.get())); }();
        return *f_;
    }
    QWidget* foco() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) w = f_.get();
        return w->focusWidget() ? w->focusWidget() : w;
    }
    void tecla(Qt::Key k) {
        QTest::keyClick(foco(), k);
        QCoreApplication::processEvents();
    }
    void digita(const QString& t) {
        QTest::keyClicks(foco(), t);
        QCoreApplication::processEvents();
    }
    std::vector<LinhaPagLida> linhas() { return LinhasPag(ecf_.FDHA, ecf_.FTrn); }
    static bool foto(QWidget& w, const QString& nome) {
        const QString pasta = QString(ZORBAL_SOURCE_DIR) + "/docs/screens";
        QDir().mkpath(pasta);
        return w.grab().save(pasta + "/" + nome);
    }

private slots:
    void init() {
        inst_ = std::make_unique<InstalacaoTeste>();
        CriaDM();
        ecf_ = EcfPagTeste{};
        ecf_.FTCup = Currency::FromDouble(42.30);
    }
    void cleanup() {
        f_.reset();
        principal_.reset();
        LiberaDM();
        inst_.reset();
    }

    void dinheiroComTrocoPelasTeclas_data() {
        QTest::addColumn<QSize>("tela");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void dinheiroComTrocoPelasTeclas() {
        QFETCH(QSize, tela);
        TfPagVnd& f = abre(tela);
        QCOMPARE(f.labPagTot->text(), QString("42,30"));
        QVERIFY(!f.edtPagVal->isVisible());
        tecla(Qt::Key_F4);
        QVERIFY(f.edtPagVal->isVisible());
        QCOMPARE(f.labPagEsp->text(), QString("DIN"));
        QCOMPARE(f.focusWidget(), f.edtPagVal);
        digita("20");
        tecla(Qt::Key_Return);
        QCOMPARE(f.labPagPag->text(), QString("20,00"));
        QCOMPARE(f.labPagRst->text(), QString("22,30"));
        QVERIFY(!f.edtPagVal->isVisible());
        tecla(Qt::Key_Escape);  // something paid: Escape stays
        QVERIFY(f.isVisible());
        tecla(Qt::Key_F4);
        if (tela.width() == 1024) QVERIFY(foto(f, "pag-meio.png"));
        digita("30");
        tecla(Qt::Key_Return);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(f.labLabRst->text(), QString("TROCO"));
        QCOMPARE(f.labPagRst->text(), QString("7,70"));
        QVERIFY(f.memPag->toPlainText().endsWith(" LANÇANDO TROCO   :  7,70"));
        if (tela.width() == 1024) QVERIFY(foto(f, "pag-troco.png"));
        auto l = linhas();
        QCOMPARE(int(l.size()), 3);
        QCOMPARE(l[1].usd, 22.30);
        QCOMPARE(l[2].esp, std::string("TRC"));
        QCOMPARE(l[2].val, 7.70);
        QVERIFY(f.geometry().width() == tela.width() - 30);
    }

    void escapeSemNadaPagoSai() {
        TfPagVnd& f = abre();
        tecla(Qt::Key_F4);
        tecla(Qt::Key_Escape);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Rejected));
    }

    void descontoDepoisEscapeFica() {
        ecf_.FIdNiv = 3;
        inst_->operador->descontos.push_back(Currency::FromDouble(2.30));
        TfPagVnd& f = abre();
        tecla(Qt::Key_F2);
        QCOMPARE(f.labPagPag->text(), QString("2,30"));
        QCOMPARE(f.labPagRst->text(), QString("40,00"));
        tecla(Qt::Key_Escape);
        QVERIFY(f.isVisible());
    }

    void teclasIgnoradasDesligadas() {
        ecf_.FTemChq = false;
        TfPagVnd& f = abre();
        tecla(Qt::Key_F5);
        QVERIFY(!f.edtPagVal->isVisible());
    }

    // The cheque dialog by keys: an invalid CPF is refused, then a good one, bank,
    // number and today's date.
    void chequePeloDialogo() {
        TfPagVnd& f = abre();
        tecla(Qt::Key_F5);
        QTimer::singleShot(0, this, [this] {
            auto* d = dynamic_cast<TFPegChq*>(QApplication::activeModalWidget());
            QVERIFY(d);
            digita("12345678900");
            tecla(Qt::Key_Return);
            QCOMPARE(d->edtCpf->text(), QString());
            digita("11144477735");
            tecla(Qt::Key_Return);
            tecla(Qt::Key_Return);  // empty bank keeps the focus
            QCOMPARE(d->focusWidget(), d->edtBco);
            digita("341");
            tecla(Qt::Key_Return);
            digita("000777");
            tecla(Qt::Key_Return);
            tecla(Qt::Key_Return);  // today
        });
        tecla(Qt::Key_Return);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        auto l = linhas();
        QCOMPARE(int(l.size()), 1);
        QCOMPARE(l[0].esp, std::string("CHQ"));
        QCOMPARE(l[0].bco, 341);
        QCOMPARE(l[0].doc, std::string("000777"));
        QCOMPARE(inst_->operador->mensagens.front(), std::string("CPF/CGC Inválido !!!|"));
    }

    // One administrator and one kind are skipped; the brand allows 3 instalments.
    void cartaoPeloDialogo() {
        DM().Faz("insert into cdcrt000 (CrtCod,CrtDsc,CrtAdmCod,CrtAdmDsc,CrtD_C,CrtMax,CrtTef) values "
                 "(5,'VISA',1,'REDE','C',3,'')");
        TfPagVnd& f = abre();
        tecla(Qt::Key_F6);
        QTimer::singleShot(0, this, [this] {
            auto* d = dynamic_cast<TFPegCrt*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QTRY_COMPARE(d->focusWidget(), static_cast<QWidget*>(d->cmbCrt));
            tecla(Qt::Key_Return);
            QTRY_COMPARE(d->focusWidget(), static_cast<QWidget*>(d->edtPrc));
            d->edtPrc->selectAll();
            digita("2");
            tecla(Qt::Key_Return);
            QTRY_COMPARE(d->focusWidget(), static_cast<QWidget*>(d->edtAut));
            digita("ab1234");
            tecla(Qt::Key_Return);
        });
        tecla(Qt::Key_Return);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        auto l = linhas();
        QCOMPARE(int(l.size()), 1);
        QCOMPARE(l[0].bco, 5);
        QCOMPARE(l[0].doc, std::string("02AB1234"));
        QVERIFY(f.UsouCrt());
    }

    // Above the limit only a password of level 3 or more confirms the account.
    void confirmacaoComSupervisor_data() {
        QTest::addColumn<int>("nivel");
        QTest::addColumn<QString>("resposta");
        QTest::newRow("supervisor") << 3 << "S";
        QTest::newRow("operador") << 2 << "N";
    }
    void confirmacaoComSupervisor() {
        QFETCH(int, nivel);
        QFETCH(QString, resposta);
        DM().Faz("insert into cdusu000 (UsuCod,UsuNom,UsuNiv,UsuSen) values ('009','CHEFE',?,?)",
                 {nivel, SenhaCifrada("4321")});
        TFMessageCli d;
        d.Autorizar = "S";
        d.Mostra("11144477735", "MARIA", "RUA A");
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QVERIFY(!d.btnSim->isVisible());
        QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.edtAut));
        QTest::keyClick(d.edtAut, Qt::Key_S);  // letters do not answer here
        QVERIFY(d.isVisible());
        d.edtAut->clear();
        QTest::keyClicks(d.edtAut, "4321");
        QTest::keyClick(d.edtAut, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(d.Resultado), resposta);
        QVERIFY(!d.isVisible());
    }
};

QTEST_MAIN(TstPagVnd)
#include "tst_pagvnd.moc"
