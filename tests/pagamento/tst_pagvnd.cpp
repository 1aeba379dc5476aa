// TfPagVnd driven by keys on a real installation, over the sale state of EcfPagTeste.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "common/Funcoes.h"
#include "frontend/dialogs/uDlgBase.h"
#include "frontend/pagamento/uChq.h"
#include "frontend/pagamento/uCrt.h"
#include "frontend/pagamento/uMessageCli.h"
#include "frontend/pagamento/uPagVnd.h"
#include "tests/pagamento/EcfPagTeste.h"
#include "tests/support/PastaTelas.h"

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
        return w.grab().save(QString::fromStdString(PastaTelas()) + "/" + nome);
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

    // The change is on screen while the drawer is open: "TROCO" and its amount are drawn
    // before the drawer wait, not after it.
    void trocoPintadoAntesDaEsperaDaGaveta() {
        TfPagVnd& f = abre();
        QString rotulo, valor, memo;
        bool esperando = false;
        inst_->operador->aoBombear = [&] {
            if (esperando || !f.labLabRst) return;
            if (f.labLabRst->text() == "TROCO") {
                esperando = true;
                rotulo = f.labLabRst->text();
                valor = f.labPagRst->text();
                memo = f.memPag->toPlainText();
            }
        };
        tecla(Qt::Key_F4);
        digita("50");
        tecla(Qt::Key_Return);
        inst_->operador->aoBombear = nullptr;
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QVERIFY(esperando);
        QCOMPARE(rotulo, QString("TROCO"));
        QCOMPARE(valor, QString("7,70"));
        QVERIFY(memo.contains("PAGTO  DIN  :  50,00"));
    }

    // The strip of keys is whole on the screens the terminal runs on.
    void faixaDeTeclasInteira_data() {
        QTest::addColumn<QSize>("tela");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1280x1024") << QSize(1280, 1024);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void faixaDeTeclasInteira() {
        QFETCH(QSize, tela);
        ecf_.FTemTef = true;
        TfPagVnd& f = abre(tela);
        QTest::qWait(50);
        QLabel* l = f.labTeclas;
        QVERIFY(l->text().contains("Esc-Sai"));
        const QRect dentro = l->contentsRect();
        const QRect preciso =
            QFontMetrics(l->font()).boundingRect(dentro, Qt::TextWordWrap | Qt::AlignCenter, l->text());
        QVERIFY2(preciso.width() <= dentro.width() && preciso.height() <= dentro.height() + 2,
                 qPrintable(QString("%1x%2 em %3x%4")
                                .arg(preciso.width())
                                .arg(preciso.height())
                                .arg(dentro.width())
                                .arg(dentro.height())));
    }

    // A sale taken up after a restart with 5,00 already paid: PAGO and RESTA show it at once,
    // Escape does not leave, and Enter with no value pays only the rest.
    void retomadaComPagamentoParcial() {
        ecf_.FTPag = Currency::FromCents(500);
        TfPagVnd& f = abre();
        QCOMPARE(f.labPagTot->text(), QString("42,30"));
        QCOMPARE(f.labPagPag->text(), QString("5,00"));
        QCOMPARE(f.labPagRst->text(), QString("37,30"));
        tecla(Qt::Key_Escape);
        QVERIFY(f.isVisible());
        tecla(Qt::Key_F4);
        tecla(Qt::Key_Return);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        auto l = linhas();
        QCOMPARE(int(l.size()), 1);
        QCOMPARE(l[0].esp, std::string("DIN"));
        QCOMPARE(l[0].val, 37.30);
    }

    // The keys that act now are always on screen, without F1.
    void faixaDeTeclas() {
        TfPagVnd& f = abre();
        QVERIFY(f.labTeclas->isVisible());
        QCOMPARE(f.labTeclas->text(), QString("F1-Ajuda   F2-Desconto   F4-Dinheiro   F5-Cheque   F6-Cartão  "
                                              " F8-Ticket   F9-Conta Corrente   "
                                              "Esc-Sai"));
        tecla(Qt::Key_F4);
        QCOMPARE(f.labTeclas->text(), QString("Enter-Confirma   Esc-Volta"));
        digita("10");
        tecla(Qt::Key_Return);
        QCOMPARE(f.labTeclas->text(),
                 QString("F1-Ajuda   F4-Dinheiro   F5-Cheque   F6-Cartão   F8-Ticket   F9-Conta Corrente"));
    }

    // A paid sale whose closing or concluding is refused keeps the screen open with the
    // operator told; Enter tries again and the screen closes once it goes through.
    void encerramentoRecusadoFicaAberta_data() {
        QTest::addColumn<bool>("fechamento");
        QTest::newRow("fechamento") << true;
        QTest::newRow("conclusao") << false;
    }
    void encerramentoRecusadoFicaAberta() {
        QFETCH(bool, fechamento);
        if (fechamento)
            ecf_.fechamentos = {TResFechamento::NaoFechado};
        else
            ecf_.conclusoes = {TResConclusao::NaoGravada};
        TfPagVnd& f = abre();
        tecla(Qt::Key_F4);
        digita("50");
        tecla(Qt::Key_Return);
        QVERIFY(f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Rejected));  // not closed: no result yet
        QCOMPARE(inst_->operador->mensagens.back(),
                 std::string("VENDA NÃO CONCLUÍDA|Tecle ENTER para tentar de novo"));
        QVERIFY(f.memPag->toPlainText().endsWith(" VENDA NÃO CONCLUÍDA - ENTER TENTA DE NOVO"));
        tecla(Qt::Key_Escape);
        QVERIFY(f.isVisible());
        tecla(Qt::Key_F4);
        QVERIFY(!f.edtPagVal->isVisible());
        tecla(Qt::Key_Return);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(ecf_.chamadas.back(), std::string("ConcluirVenda"));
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
        DM().Faz(
            "insert into cdcrt000 (CrtCod,CrtDsc,CrtAdmCod,CrtAdmDsc,CrtD_C,CrtMax,CrtTef) values "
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
    // Instalments above the brand's maximum are refused; the corrected number is
    // the one stored.
    void cartaoParcelasCorrigidas() {
        DM().Faz(
            "insert into cdcrt000 (CrtCod,CrtDsc,CrtAdmCod,CrtAdmDsc,CrtD_C,CrtMax,CrtTef) values "
            "(5,'VISA',1,'REDE','C',6,'')");
        TfPagVnd& f = abre();
        tecla(Qt::Key_F6);
        QTimer::singleShot(0, this, [this] {
            auto* d = dynamic_cast<TFPegCrt*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QTRY_COMPARE(d->focusWidget(), static_cast<QWidget*>(d->cmbCrt));
            tecla(Qt::Key_Return);
            QTRY_COMPARE(d->focusWidget(), static_cast<QWidget*>(d->edtPrc));
            d->edtPrc->selectAll();
            digita("8");
            tecla(Qt::Key_Return);
            QCOMPARE(inst_->operador->mensagens.back(),
                     std::string("número máximo de parcelas ultrapassado!|"));
            QTRY_COMPARE(d->focusWidget(), static_cast<QWidget*>(d->edtPrc));
            tecla(Qt::Key_Escape);
            d->edtPrc->selectAll();
            digita("3");
            tecla(Qt::Key_Return);
            QTRY_COMPARE(d->focusWidget(), static_cast<QWidget*>(d->edtAut));
            QCOMPARE(d->edtPrc->text(), QString("3"));
            digita("ab1234");
            tecla(Qt::Key_Return);
        });
        tecla(Qt::Key_Return);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        auto l = linhas();
        QCOMPARE(int(l.size()), 1);
        QCOMPARE(l[0].doc, std::string("03AB1234"));
    }

    // An amount above the ceiling: the message, then the same entry, emptied,
    // takes the correction.
    void valorAcimaDoTetoVoltaAoCampo() {
        TfPagVnd& f = abre();
        tecla(Qt::Key_F4);
        digita("10000,01");
        tecla(Qt::Key_Return);
        QCOMPARE(inst_->operador->mensagens.back(),
                 std::string("Valor de pagamento muito alto,|ignorado por motivo se segurança"));
        QVERIFY(f.edtPagVal->isVisible());
        QCOMPARE(f.focusWidget(), static_cast<QWidget*>(f.edtPagVal));
        QCOMPARE(f.edtPagVal->text(), QString());
        QVERIFY(!f.labPagPag->text().contains("10.000"));
        digita("20");
        tecla(Qt::Key_Backspace);
        digita("5");
        tecla(Qt::Key_Return);
        QCOMPARE(f.labPagPag->text(), QString("25,00"));
        QCOMPARE(f.labPagRst->text(), QString("17,30"));
    }

    // The grouping point is read in its place; anything else is refused with a
    // message and nothing is paid.
    void valorComPontoDeMilhar() {
        ecf_.FTCup = Currency::FromDouble(1500);
        TfPagVnd& f = abre();
        tecla(Qt::Key_F4);
        digita("1.234,56");
        tecla(Qt::Key_Return);
        QCOMPARE(f.labPagPag->text(), QString("1.234,56"));
        QCOMPARE(f.labPagRst->text(), QString("265,44"));
        tecla(Qt::Key_F4);
        digita("12.34");
        QCOMPARE(f.edtPagVal->text(), QString("12.34"));
        QString aviso;
        QTimer::singleShot(0, this, [&] {
            QWidget* m = QApplication::activeModalWidget();
            QVERIFY(m && m != &f);
            for (auto* l : m->findChildren<QLabel*>()) aviso += l->text() + "|";
            QTest::keyClick(m, Qt::Key_Escape);
        });
        tecla(Qt::Key_Return);
        QVERIFY(aviso.contains("VALOR INVÁLIDO"));
        QCOMPARE(f.labPagPag->text(), QString("1.234,56"));
        QCOMPARE(f.focusWidget(), static_cast<QWidget*>(f.edtPagVal));
        QCOMPARE(f.edtPagVal->selectedText(), QString("12.34"));
        digita("265,44");
        tecla(Qt::Key_Return);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        auto l = linhas();
        QCOMPARE(int(l.size()), 2);
        QCOMPARE(l[0].val, 1234.56);
    }
};

QTEST_MAIN(TstPagVnd)
#include "tst_pagvnd.moc"
