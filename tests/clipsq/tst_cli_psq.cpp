// TFCliPsq driven by keys, as a cashier would, on a real installation.
#include <QDir>
#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

#include "accounts/clipsq/UCliPsq.h"
#include "tests/clipsq/Clientes.h"
#include "tests/support/Instalacao.h"
#include "tests/support/PastaTelas.h"

// Drives TFCliPsq through real key and mouse events. init and cleanup rebuild the installation and
// data module around each test function, and f_ holds the dialog under test.
class TstCliPsq : public QObject {
    Q_OBJECT
    std::unique_ptr<InstalacaoTeste> inst_;
    std::unique_ptr<TFCliPsq> f_;

    // Creates a fresh dialog and sets its search modes and opening text before show(). It then
    // waits for the window to become active so key events reach it. The QVERIFY sits in a lambda
    // because it returns void on failure, while abre returns a reference.
    TFCliPsq& abre(const char* mstQual = "N", const char* psqNumCli = "", const QString& letra = "") {
        f_ = std::make_unique<TFCliPsq>();
        f_->mstQual = mstQual;
        f_->PsqNumCli = psqNumCli;
        f_->edtCli->setText(letra);
        f_->show();
        f_->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(f_.get())); }();
        return *f_;
    }
    // Keys go to the focused widget, or to the dialog itself when nothing has focus.
    QWidget* foco() { return f_->focusWidget() ? f_->focusWidget() : f_.get(); }
    void tecla(Qt::Key k) {
        QTest::keyClick(foco(), k);
        // Processing events after each key lets the grid refill before the test inspects it.
        QCoreApplication::processEvents();
    }
    void digita(const QString& t) {
        for (const QChar c : t) {
            // keyClicks maps ASCII characters to keys. Other characters, such as Á, are sent as a
            // text-only event with Qt::Key_unknown.
            if (c.unicode() < 128)
                QTest::keyClicks(foco(), QString(c));
            else
                QTest::sendKeyEvent(QTest::Click, foco(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            QCoreApplication::processEvents();
        }
    }
    QList<int> codigosNaGrade() {
        QList<int> r;
        // Column 0 of the grid holds the code as text.
        for (int i = 0; i < f_->dbgCli->rowCount(); ++i) r << f_->dbgCli->item(i, 0)->text().toInt();
        return r;
    }

  private slots:
    void init() {
        inst_ = std::make_unique<InstalacaoTeste>();
        CriaDM();
        ClientesTeste::Grava(*DM().dbPDV);
    }
    // Teardown reverses init: the dialog goes before the data module, and the data module before
    // the installation it uses.
    void cleanup() {
        f_.reset();
        LiberaDM();
        inst_.reset();
    }

    // Checks the fixed layout: frameless at 394 by 547, two headed columns, whole-row selection, a
    // 30-character box, and focus starting in the box.
    void telaSemBordaCentradaComColunas() {
        TFCliPsq& f = abre();
        QCOMPARE(f.windowTitle(), QString("Pesquisar Clientes"));
        QVERIFY(f.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(f.size(), QSize(394, 547));
        QCOMPARE(f.dbgCli->horizontalHeaderItem(0)->text(), QString("Codigo"));
        QCOMPARE(f.dbgCli->horizontalHeaderItem(1)->text(), QString("Cliente"));
        QCOMPARE(f.dbgCli->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(f.edtCli->maxLength(), 30);
        QCOMPARE(f.focusWidget(), f.edtCli);
    }

    // Typing letters lists by prefix; Enter lists by "contains" and goes to the grid.
    void buscaPorTexto_data() {
        QTest::addColumn<QString>("mstQual");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QList<int>>("aoDigitar");
        QTest::addColumn<QList<int>>("noEnter");
        QTest::newRow("nome MA") << "N"
                                 << "ma" << QList<int>{1, 2, 6} << QList<int>{1, 2, 3, 6};
        QTest::newRow("fantasia MA") << "F"
                                     << "MA" << QList<int>{6, 123} << QList<int>{2, 5, 6, 123};
        QTest::newRow("porcento digitado") << "F"
                                           << "BAR 50%" << QList<int>{4} << QList<int>{4};
        QTest::newRow("apostrofo digitado") << "N"
                                            << "JOSE D'" << QList<int>{4} << QList<int>{4};
        QTest::newRow("sublinhado digitado") << "N"
                                             << "PEDRO_" << QList<int>{5} << QList<int>{5};
    }
    // Typed lowercase shows as uppercase. Enter keeps the dialog open and moves focus to the grid.
    // For example, nome MA lists 1, 2 and 6 while typing and adds 3 on Enter.
    void buscaPorTexto() {
        QFETCH(QString, mstQual);
        QFETCH(QString, digitado);
        QFETCH(QList<int>, aoDigitar);
        QFETCH(QList<int>, noEnter);
        TFCliPsq& f = abre(mstQual.toUtf8().constData());
        digita(digitado);
        QCOMPARE(f.edtCli->text(), digitado.toUpper());
        QCOMPARE(codigosNaGrade(), aoDigitar);
        QCOMPARE(f.focusWidget(), f.edtCli);
        tecla(Qt::Key_Return);
        QCOMPARE(codigosNaGrade(), noEnter);
        QCOMPARE(f.focusWidget(), f.dbgCli);
        QVERIFY(f.isVisible());
    }

    void buscaNumerica_data() {
        QTest::addColumn<QString>("psqNumCli");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QList<int>>("noEnter");
        QTest::newRow("CPF contem 123") << "CPF"
                                        << "123" << QList<int>{1, 2};
        QTest::newRow("codigo 123") << "COD"
                                    << "123" << QList<int>{123};
        QTest::newRow("codigo vazio") << ""
                                      << "123" << QList<int>{123};
    }
    // Digits list nothing while typing. On Enter, psqNumCli picks the column: CPF containing 123
    // gives 1 and 2, while COD or an empty mode finds exactly code 123.
    void buscaNumerica() {
        QFETCH(QString, psqNumCli);
        QFETCH(QString, digitado);
        QFETCH(QList<int>, noEnter);
        TFCliPsq& f = abre("N", psqNumCli.toUtf8().constData());
        digita(digitado);
        QCOMPARE(f.dbgCli->rowCount(), 0);  // digits list nothing while typing
        tecla(Qt::Key_Return);
        QCOMPARE(codigosNaGrade(), noEnter);
        QCOMPARE(f.focusWidget(), f.dbgCli);
    }

    // CPFs stored punctuated are found by their digits, and the punctuated form
    // typed finds those stored as digits.
    void cpfPelosDigitosQualquerPontuacao_data() {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QList<int>>("noEnter");
        QTest::newRow("digitos do pontuado") << "15273854180" << QList<int>{200};
        QTest::newRow("pontuado") << "152.738.541-80" << QList<int>{200};
        QTest::newRow("parte") << "54180" << QList<int>{200};
        QTest::newRow("pontuado de um so digitos") << "123.456.789-09" << QList<int>{1};
        QTest::newRow("cnpj pelos digitos") << "11222333000181" << QList<int>{201};
    }
    // Adds customers 200 and 201 with a punctuated CPF and CNPJ. Matching must then ignore
    // punctuation on both the stored and the typed side: 123.456.789-09 still finds customer 1,
    // stored as digits.
    void cpfPelosDigitosQualquerPontuacao() {
        QFETCH(QString, digitado);
        QFETCH(QList<int>, noEnter);
        DM().dbPDV->Executa(
            "insert into cdcli000 (CliCod,CliNom,CliFan,CliCpf,CliLim) values "
            "(200,'LUCIA','LUCIA','152.738.541-80',0),(201,'LOJA','LOJA','11.222.333/0001-81',0)");
        TFCliPsq& f = abre("N", "CPF");
        digita(digitado);
        tecla(Qt::Key_Return);
        QCOMPARE(codigosNaGrade(), noEnter);
    }

    // An Enter that finds nothing keeps focus in the box and leaves the dialog open.
    void codigoInexistenteFicaNaCaixa() {
        TFCliPsq& f = abre();
        digita("777");
        tecla(Qt::Key_Return);
        QCOMPARE(f.dbgCli->rowCount(), 0);
        QCOMPARE(f.focusWidget(), f.edtCli);
        QVERIFY(f.isVisible());
    }

    void enterNaCaixaVaziaListaTodos() {
        TFCliPsq& f = abre();
        tecla(Qt::Key_Return);
        QCOMPARE(codigosNaGrade(), (QList<int>{1, 2, 3, 4, 5, 6, 8, 9, 123}));
        QCOMPARE(f.focusWidget(), f.dbgCli);
    }

    // The first Down moves focus from the box to the grid and the second selects row 1. Enter
    // there accepts the dialog and copies that row's fields, with the limit 1200.5 becoming 120050
    // cents.
    void escolheComEnterNaGrade() {
        TFCliPsq& f = abre("N", "CPF");
        digita("MA");
        tecla(Qt::Key_Down);
        QCOMPARE(f.focusWidget(), f.dbgCli);
        tecla(Qt::Key_Down);  // second row: MARCOS PEREIRA
        tecla(Qt::Key_Return);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(f.CodCli, 2);
        QCOMPARE(f.NomCli, std::string("MARCOS PEREIRA"));
        QCOMPARE(f.EndCli, std::string("AV BRASIL , 200"));
        QCOMPARE(f.BaiCli, std::string("VILA NOVA"));
        QCOMPARE(f.CpfCli, std::string("98712345600"));
        QCOMPARE(f.LimCli, Currency::FromCents(120050));
    }

    // In the full list, row 8 is code 123. It is scrolled into view first so its rectangle lies in
    // the viewport before the clicks land on it.
    void escolheComDuploClique() {
        TFCliPsq& f = abre();
        tecla(Qt::Key_Return);
        f.dbgCli->scrollToItem(f.dbgCli->item(8, 1));
        const QRect r = f.dbgCli->visualItemRect(f.dbgCli->item(8, 1));
        QTest::mouseClick(f.dbgCli->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(f.dbgCli->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(f.CodCli, 123);
        QCOMPARE(f.NomCli, std::string("CARLOS ROCHA"));
        QVERIFY(!f.isVisible());
    }

    // The grid shows the name cut to 40 characters, but the chosen name comes back whole. The
    // first Enter moves to the grid and the second chooses.
    void nomeLongoCortadoNaGradeInteiroNoRetorno() {
        TFCliPsq& f = abre();
        digita("MAX");
        QCOMPARE(f.dbgCli->item(0, 1)->text(),
                 QString::fromStdString(ClientesTeste::kNomeLongo.substr(0, 40)));
        tecla(Qt::Key_Return);
        tecla(Qt::Key_Return);
        QCOMPARE(f.CodCli, 6);
        QCOMPARE(f.NomCli, ClientesTeste::kNomeLongo);
    }

    void escapeDevolveZero_data() {
        QTest::addColumn<bool>("naGrade");
        QTest::newRow("na caixa") << false;
        QTest::newRow("na grade com linha marcada") << true;
    }
    // Escape closes the dialog with code 0, whether focus is in the box or a grid row is selected.
    void escapeDevolveZero() {
        QFETCH(bool, naGrade);
        TFCliPsq& f = abre();
        digita("MA");
        if (naGrade) {
            tecla(Qt::Key_Down);
            tecla(Qt::Key_Down);
            QCOMPARE(f.dbgCli->currentRow(), 1);
        }
        tecla(Qt::Key_Escape);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.CodCli, 0);
    }

    // Showing the dialog again clears the result fields, the box and the grid, but keeps CpfCli
    // from the last choice.
    void mostrarLimpaOsCamposMenosOCpf() {
        TFCliPsq& f = abre();
        digita("MA");
        tecla(Qt::Key_Return);
        tecla(Qt::Key_Return);
        QCOMPARE(f.CodCli, 1);
        // Shown again (a caller reusing the screen): cleared, except the CPF.
        f.edtCli->setText("MARIA");
        f.show();
        QCOMPARE(f.CodCli, 0);
        QCOMPARE(f.NomCli, std::string());
        QCOMPARE(f.EndCli, std::string());
        QCOMPARE(f.BaiCli, std::string());
        QCOMPARE(f.LimCli, Currency());
        QCOMPARE(f.CpfCli, std::string("12345678909"));
        QCOMPARE(f.edtCli->text(), QString());
        QCOMPARE(f.dbgCli->rowCount(), 0);
    }

    // The opening letter stays with the cursor after it and nothing selected, so the next key
    // appends: M then A lists 1, 2 and 6.
    void letraQueAbriuFicaComCursorDepois() {
        TFCliPsq& f = abre("N", "", "M");
        QCOMPARE(f.edtCli->text(), QString("M"));
        QCOMPARE(f.edtCli->cursorPosition(), 1);
        QVERIFY(!f.edtCli->hasSelectedText());
        digita("A");
        QCOMPARE(codigosNaGrade(), (QList<int>{1, 2, 6}));
    }

    // Deleting back to empty clears the grid and closes the query that Busca() holds.
    void apagarTudoFechaAConsulta() {
        TFCliPsq& f = abre();
        digita("MA");
        QCOMPARE(f.dbgCli->rowCount(), 3);
        tecla(Qt::Key_Backspace);
        tecla(Qt::Key_Backspace);
        QCOMPARE(f.dbgCli->rowCount(), 0);
        QVERIFY(!f.Busca().Aberta());
    }

    // Saves a picture of the dialog with a search typed into the folder PastaTelas gives, creating
    // the folder first. processEvents lets the grid paint before grab.
    void telaParaADocumentacao() {
        TFCliPsq& f = abre();
        digita("MA");
        const QString pasta = QString::fromStdString(PastaTelas());
        QVERIFY(QDir().mkpath(pasta));
        QCoreApplication::processEvents();
        QVERIFY(f.grab().save(pasta + "/cli-psq.png"));
    }
};

// QTEST_MAIN supplies main and the application object that the widgets need.
QTEST_MAIN(TstCliPsq)
#include "tst_cli_psq.moc"
