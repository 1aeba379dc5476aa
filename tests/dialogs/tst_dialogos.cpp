// The prompts, the password dialogs, the document and consumer dialogs, the
// discount, the date dialogs and the message boxes, driven by keys on a real
// installation; and the Qt operator port opening them modally.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#ifndef Q_MOC_RUN
#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "frontend/base/OperadorQt.h"
#include "frontend/dialogs/uConfCncCup.h"
#include "frontend/dialogs/uCons.h"
#include "frontend/dialogs/uConsulta.h"
#include "frontend/dialogs/uDesc.h"
#include "frontend/dialogs/uDev.h"
#include "frontend/dialogs/uHelp.h"
#include "frontend/dialogs/uItePsq.h"
#include "frontend/dialogs/uMessPegDocAlcool.h"
#include "frontend/dialogs/uMessageFec.h"
#include "frontend/dialogs/uMessageSan.h"
#include "frontend/dialogs/uMsgNPara.h"
#include "frontend/dialogs/uMsgQPara.h"
#include "frontend/dialogs/uPegDad.h"
#include "frontend/dialogs/uPegDadExpXML.h"
#include "frontend/dialogs/uPegDadLMF.h"
#include "frontend/dialogs/uPsqRmp.h"
#include "frontend/dialogs/uQuant.h"
#include "frontend/dialogs/uSangria.h"
#include "frontend/dialogs/uTotal.h"
#include "frontend/dialogs/uTrcVen.h"
#include "frontend/dialogs/uUsu.h"
#include "frontend/dialogs/uVnd.h"
#include "store/uDM.h"
#include "tests/dialogs/DialogoTeste.h"
#include "tests/support/Instalacao.h"
#endif

using Fabrica = std::function<QDialog*()>;
Q_DECLARE_METATYPE(Fabrica)

class TstDialogos : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void valorPrompt_data();
    void valorPrompt();
    void operadorQtAbreOPromptModal();
    void operadorQtAbreCadaDialogo();

    void login_data();
    void login();

    void sangria_data();
    void sangria();
    void suprimentoComOsTextosDoChamador();
    void teclasAdiantadasNaoPassam();

    void docAlcool_data();
    void docAlcool();

    void consumidor_data();
    void consumidor();
    void consumidorCompleto();

    void desconto_data();
    void desconto();

    void dataArquivoFiscal_data();
    void dataArquivoFiscal();
    void periodoExpXML();
    void leituraMemoriaFiscal();

    void mensagemDuasLinhas();
    void mensagemSimNao_data();
    void mensagemSimNao();
    void mensagemRetirada();
    void avisoNaoBloqueia();
    void ajuda();

    void cabeNaTela_data();
    void cabeNaTela();

  private:
    std::unique_ptr<InstalacaoTeste> inst_;
    OperadorScript& op() { return *inst_->operador; }
};

void TstDialogos::initTestCase() {
    inst_ = std::make_unique<InstalacaoTeste>();
    CriaDM();
    const Valores ana{"001", "ANA", 1, SenhaCifrada("123")};
    const Valores ger{"009", "GERENTE", 9, SenhaCifrada("999")};
    QVERIFY(DM().FazRTx("insert into cdusu000 (UsuCod,UsuNom,UsuNiv,UsuSen) values (?,?,?,?)", ana));
    QVERIFY(DM().FazRTx("insert into cdusu000 (UsuCod,UsuNom,UsuNiv,UsuSen) values (?,?,?,?)", ger));
}

void TstDialogos::cleanupTestCase() {
    LiberaDM();
    inst_.reset();
}

void TstDialogos::init() {
    op().mensagens.clear();
    op().avisos.clear();
}

// ---- value prompts ----------------------------------------------------------------

void TstDialogos::valorPrompt_data() {
    QTest::addColumn<QString>("qual");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<int>("fim");
    QTest::addColumn<double>("esperado");
    QTest::newRow("quant 0 Enter -> 1") << "TfQuant"
                                        << "0" << int(Qt::Key_Return) << 1.0;
    QTest::newRow("quant Enter on the preset 0 -> 1") << "TfQuant"
                                                      << "" << int(Qt::Key_Enter) << 1.0;
    QTest::newRow("quant Escape -> 0") << "TfQuant"
                                       << "5" << int(Qt::Key_Escape) << 0.0;
    QTest::newRow("quant 2,5") << "TfQuant"
                               << "2,5" << int(Qt::Key_Return) << 2.5;
    QTest::newRow("quant keypad point") << "TfQuant"
                                        << "1.25" << int(Qt::Key_Return) << 1.25;
    QTest::newRow("quant -3 -> 1") << "TfQuant"
                                   << "-3" << int(Qt::Key_Return) << 1.0;
    QTest::newRow("total 0 -> 0") << "TFTotal"
                                  << "0" << int(Qt::Key_Return) << 0.0;
    QTest::newRow("total 12,34") << "TFTotal"
                                 << "12,34" << int(Qt::Key_Return) << 12.34;
    QTest::newRow("total 3 places cut by the field") << "TFTotal"
                                                     << "1,239" << int(Qt::Key_Return) << 1.23;
    QTest::newRow("total Escape") << "TFTotal"
                                  << "9" << int(Qt::Key_Escape) << 0.0;
    QTest::newRow("price -5 -> 0") << "TFPegVnd"
                                   << "-5" << int(Qt::Key_Return) << 0.0;
    QTest::newRow("price 7,5") << "TFPegVnd"
                               << "7,5" << int(Qt::Key_Return) << 7.5;
    QTest::newRow("price letters ignored") << "TFPegVnd"
                                           << "a1b" << int(Qt::Key_Return) << 1.0;
}

void TstDialogos::valorPrompt() {
    QFETCH(QString, qual);
    QFETCH(QString, digitado);
    QFETCH(int, fim);
    QFETCH(double, esperado);
    std::unique_ptr<TDlgValor> d;
    std::function<double()> valor;
    if (qual == "TfQuant") {
        auto* q = new TfQuant;
        valor = [q] { return q->Valor(); };
        d.reset(q);
    } else if (qual == "TFTotal") {
        auto* t = new TFTotal;
        valor = [t] { return t->Valor().ToDouble(); };
        d.reset(t);
    } else {
        auto* v = new TFPegVnd;
        valor = [v] { return v->Valor().ToDouble(); };
        d.reset(v);
    }
    QVERIFY(Mostra(*d));
    if (QTest::currentDataTag() == QByteArray("quant 2,5")) QVERIFY(SalvaTela(*d, "TfQuant"));
    if (QTest::currentDataTag() == QByteArray("total 12,34")) QVERIFY(SalvaTela(*d, "TFTotal"));
    if (QTest::currentDataTag() == QByteArray("price 7,5")) QVERIFY(SalvaTela(*d, "TFPegVnd"));
    if (QTest::currentDataTag() == QByteArray("quant keypad point")) {
        // The keypad's decimal key sends a point with the keypad modifier.
        for (const QChar c : digitado) Aperta(*d, c.unicode(), Qt::KeypadModifier);
    } else {
        Digita(*d, digitado);
    }
    Aperta(*d, fim);
    QVERIFY(!d->isVisible());
    QCOMPARE(valor(), esperado);
}

namespace {
// Once the port's dialog is up, types into whichever of its fields has the focus.
void AoAbrir(const QList<QVariant>& teclas) {
    QTimer::singleShot(0, [teclas] {
        if (QWidget* m = QApplication::activeModalWidget()) (void)QTest::qWaitForWindowActive(m);
        for (const QVariant& t : teclas) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            QWidget* w = modal->focusWidget() ? modal->focusWidget() : modal;
            if (t.typeId() == QMetaType::QString)
                QTest::keyClicks(w, t.toString());
            else
                QTest::keyClick(w, Qt::Key(t.toInt()));
            QCoreApplication::processEvents();
        }
    });
}
}  // namespace

void TstDialogos::operadorQtAbreOPromptModal() {
    // The port shows the real dialog modally; the keys arrive once it is up.
    TOperadorQt qt;
    AoAbrir({QString("0"), int(Qt::Key_Return)});
    QCOMPARE(qt.TfQuant(3), 1.0);
    AoAbrir({int(Qt::Key_Escape)});
    QCOMPARE(qt.TfQuant(3), 0.0);
    AoAbrir({QString("10"), int(Qt::Key_Return), int(Qt::Key_Return)});
    QCOMPARE(qt.PedeDesconto(Currency(100)), Currency(10));
}

void TstDialogos::operadorQtAbreCadaDialogo() {
    TOperadorQt qt;
    const int E = Qt::Key_Return, X = Qt::Key_Escape;
    AoAbrir({QString("123"), E});
    QCOMPARE(qt.PedeUsuario().nom, std::string("ANA"));
    AoAbrir({E, QString("25"), E, QString("999"), E});
    const auto sng = qt.PedeSangria("MOTIVO DO SUPRIMENTO", "SUPRIMENTO EM DINHEIRO");
    QCOMPARE(sng.valor, Currency(25));
    QCOMPARE(sng.motivo, std::string("SUPRIMENTO EM DINHEIRO"));
    QCOMPARE(sng.aut.cod, std::string("009"));
    AoAbrir({QString("s")});
    const auto cnc = qt.ConfirmaCancelamento("N");
    QCOMPARE(cnc.Resultado, std::string("S"));
    QCOMPARE(cnc.motivo, 0);
    AoAbrir({E, QString("n")});
    const auto dat = qt.PedeDataArquivoFiscal();
    QVERIFY(!dat.OK);
    QCOMPARE(dat.dti, DateOf(Now()));
    AoAbrir({QString("12345678"), E});
    QCOMPARE(qt.PedeDocAlcool(), std::string("12345678"));
    AoAbrir({QString("11222333000181"), E, QString("loja"), E, QString("centro"), E});
    const TIdCons c = qt.IdentificaConsumidor();
    QCOMPARE(c.cpf, std::string("11222333000181"));
    QCOMPARE(c.nom, std::string("LOJA"));
    QCOMPARE(c.ender, std::string("CENTRO"));
    AoAbrir({QString("S")});
    QVERIFY(qt.TFMessageFec("", "", ""));
    AoAbrir({QString("n")});
    QVERIFY(!qt.TFMessageSan("", "SANGRIA", "ANA", "10,00"));
    AoAbrir({X});
    qt.TfMessQPara("linha 1", "linha 2");
    AoAbrir({QString("7"), E});
    QCOMPARE(qt.TFPegVnd("", ""), Currency(7));
    AoAbrir({X});
    QCOMPARE(qt.TFTotal(), Currency());
}

// ---- passwords --------------------------------------------------------------------

void TstDialogos::login_data() {
    QTest::addColumn<QString>("senha");
    QTest::addColumn<int>("fim");
    QTest::addColumn<QString>("cod");
    QTest::addColumn<int>("niv");
    QTest::addColumn<QStringList>("mensagens");
    QTest::newRow("right") << "123" << int(Qt::Key_Return) << "001" << 1 << QStringList{};
    QTest::newRow("manager") << "999" << int(Qt::Key_Return) << "009" << 9 << QStringList{};
    QTest::newRow("wrong: one attempt")
        << "555" << int(Qt::Key_Return) << "" << 0 << QStringList{"Usuário/Senha inválidos|"};
    QTest::newRow("empty Enter") << "" << int(Qt::Key_Return) << "" << 0 << QStringList{};
    QTest::newRow("Escape") << "123" << int(Qt::Key_Escape) << "" << 0 << QStringList{};
    // The field holds six characters; the seventh is never typed.
    QTest::newRow("cut at six") << "1234567" << int(Qt::Key_Return) << "" << 0
                                << QStringList{"Usuário/Senha inválidos|"};
}

void TstDialogos::login() {
    QFETCH(QString, senha);
    QFETCH(int, fim);
    QFETCH(QString, cod);
    QFETCH(int, niv);
    QFETCH(QStringList, mensagens);
    TFUsu d;
    d.usu = {"X", "Y", 5};
    QVERIFY(Mostra(d));
    QVERIFY(d.usu.cod.empty());
    Digita(d, senha);
    QVERIFY(d.edtUsu->text().size() <= 6);
    if (QTest::currentDataTag() == QByteArray("right")) QVERIFY(SalvaTela(d, "TFUsu"));
    Aperta(d, fim);
    QVERIFY(!d.isVisible());
    QCOMPARE(QString::fromStdString(d.usu.cod), cod);
    QCOMPARE(d.usu.niv, niv);
    QStringList vistas;
    for (const auto& m : op().mensagens) vistas << QString::fromStdString(m);
    QCOMPARE(vistas, mensagens);
    if (fim == Qt::Key_Escape) QVERIFY(d.edtUsu->text().isEmpty());
}

void TstDialogos::sangria_data() {
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QStringList>("senhas");  // each followed by Enter; "<esc>" is Escape
    QTest::addColumn<QString>("fica");        // amount left in the field
    QTest::addColumn<QString>("aut");
    QTest::addColumn<QStringList>("mensagens");
    const QString inv = "Usuário/Senha inválidos|";
    QTest::newRow("right password") << "50" << QStringList{"123"} << "50,00"
                                    << "001" << QStringList{};
    QTest::newRow("any level") << "50" << QStringList{"999"} << "50,00"
                               << "009" << QStringList{};
    QTest::newRow("blank abandons at once")
        << "50" << QStringList{""} << "0,00"
        << "" << QStringList{"Usuário não conhecido,|A Operação será desconsiderada"};
    QTest::newRow("three wrong abandon")
        << "50" << QStringList{"1", "2", "3"} << "0,00"
        << "" << QStringList{inv, inv, inv, "A Operação será desconsiderada|"};
    QTest::newRow("two wrong then right") << "50" << QStringList{"1", "2", "123"} << "50,00"
                                          << "001" << QStringList{inv, inv};
    QTest::newRow("Escape in the password") << "50" << QStringList{"<esc>"} << "0,00"
                                            << "" << QStringList{};
    QTest::newRow("negative amount becomes 0") << "-5" << QStringList{"123"} << "0,00"
                                               << "001" << QStringList{};
}

void TstDialogos::sangria() {
    QFETCH(QString, valor);
    QFETCH(QStringList, senhas);
    QFETCH(QString, fica);
    QFETCH(QString, aut);
    QFETCH(QStringList, mensagens);
    TFPegSng d;
    QVERIFY(Mostra(d));
    QCOMPARE(d.focusWidget(), d.edtMot);
    QCOMPARE(d.edtMot->text(), QString("SANGRIA EM DINHEIRO"));
    QCOMPARE(d.edtMot->selectedText(), d.edtMot->text());
    Aperta(d, Qt::Key_Return);  // Enter as tab
    QCOMPARE(d.focusWidget(), d.edtVnd);
    Digita(d, valor);
    Aperta(d, Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.edtUsu);
    if (QTest::currentDataTag() == QByteArray("right password")) {
        Digita(d, "123");
        QVERIFY(SalvaTela(d, "TFPegSng"));
        d.edtUsu->clear();
    }
    for (int i = 0; i < senhas.size(); ++i) {
        QVERIFY2(d.isVisible(), "closed too early");
        if (senhas[i] == "<esc>") {
            Aperta(d, Qt::Key_Escape);
            continue;
        }
        Digita(d, senhas[i]);
        Aperta(d, Qt::Key_Return);
        if (i + 1 < senhas.size()) {
            QVERIFY(d.edtUsu->text().isEmpty());
            QCOMPARE(d.focusWidget(), d.edtUsu);
        }
    }
    QVERIFY(!d.isVisible());
    QCOMPARE(d.edtVnd->text(), fica);
    QCOMPARE(QString::fromStdString(d.aut.cod), aut);
    QStringList vistas;
    for (const auto& m : op().mensagens) vistas << QString::fromStdString(m);
    QCOMPARE(vistas, mensagens);
}

void TstDialogos::suprimentoComOsTextosDoChamador() {
    TFPegSng d;
    d.labMot->setText("MOTIVO DO SUPRIMENTO");
    d.edtMot->setText("SUPRIMENTO EM DINHEIRO");
    QVERIFY(Mostra(d));
    QCOMPARE(d.edtMot->text(), QString("SUPRIMENTO EM DINHEIRO"));
    Digita(d, "troco");  // replaces the selected text, in upper case
    QCOMPARE(d.edtMot->text(), QString("TROCO"));
    Aperta(d, Qt::Key_Return);
    Digita(d, "20");
    Aperta(d, Qt::Key_Escape);  // Escape in the amount
    QVERIFY(!d.isVisible());
    QCOMPARE(d.edtVnd->ValorCur(), Currency());
}

void TstDialogos::teclasAdiantadasNaoPassam() {
    // A second Enter typed ahead after the password must not reach the screen behind.
    QLineEdit atras;
    atras.show();
    int enterAtras = 0;
    QObject::connect(&atras, &QLineEdit::returnPressed, [&] { ++enterAtras; });
    TFPegSng d;
    QVERIFY(Mostra(d));
    Aperta(d, Qt::Key_Return);
    Digita(d, "10");
    Aperta(d, Qt::Key_Return);
    Digita(d, "123");
    QTest::keyClick(d.edtUsu, Qt::Key_Return);
    QCoreApplication::postEvent(&atras,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
    QVERIFY(!d.isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(enterAtras, 0);
    QCOMPARE(d.aut.cod, std::string("001"));
}

// ---- documents -------------------------------------------------------------------

void TstDialogos::docAlcool_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<bool>("fechou");
    QTest::addColumn<QString>("doc");
    QTest::newRow("six characters: Enter ignored") << "123456" << int(Qt::Key_Return) << false << "123456";
    QTest::newRow("seven accepted") << "1234567" << int(Qt::Key_Return) << true << "1234567";
    QTest::newRow("upper case") << "rg12345a" << int(Qt::Key_Return) << true << "RG12345A";
    QTest::newRow("Escape empties") << "1234567" << int(Qt::Key_Escape) << true << "";
}

void TstDialogos::docAlcool() {
    QFETCH(QString, digitado);
    QFETCH(int, tecla);
    QFETCH(bool, fechou);
    QFETCH(QString, doc);
    TFMessPegDocAlcool d;
    d.edtDoc->setText("VELHO");
    QVERIFY(Mostra(d));
    QVERIFY(d.edtDoc->text().isEmpty());
    Digita(d, digitado);
    if (QTest::currentDataTag() == QByteArray("seven accepted")) QVERIFY(SalvaTela(d, "TFMessPegDocAlcool"));
    Aperta(d, tecla);
    QCOMPARE(!d.isVisible(), fechou);
    QCOMPARE(d.edtDoc->text(), doc);
}

void TstDialogos::consumidor_data() {
    QTest::addColumn<QString>("doc");
    QTest::addColumn<bool>("aceito");
    QTest::addColumn<bool>("fechou");
    QTest::newRow("CPF") << "52998224725" << true << false;
    QTest::newRow("CNPJ") << "11222333000181" << true << false;
    QTest::newRow("CPF with a wrong digit") << "52998224724" << false << false;
    QTest::newRow("CNPJ with a wrong digit") << "11222333000182" << false << false;
    QTest::newRow("too short") << "123" << false << false;
    QTest::newRow("empty closes") << "" << true << true;
    QTest::newRow("only digits reach the field") << "529.982.247-25" << true << false;
}

void TstDialogos::consumidor() {
    QFETCH(QString, doc);
    QFETCH(bool, aceito);
    QFETCH(bool, fechou);
    TFCons d;
    QVERIFY(Mostra(d));
    QCOMPARE(d.focusWidget(), d.edtCpf);
    Digita(d, doc);
    QVERIFY(d.edtCpf->text().size() <= 14);
    Aperta(d, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(!d.isVisible(), fechou);
    if (fechou) {
        QVERIFY(d.edtCpf->text().isEmpty() && d.edtNom->text().isEmpty() && d.edtEnd->text().isEmpty());
        QVERIFY(op().mensagens.empty());
        return;
    }
    if (aceito) {
        QCOMPARE(d.focusWidget(), d.edtNom);
        QVERIFY(op().mensagens.empty());
    } else {
        QTRY_COMPARE(d.focusWidget(), static_cast<QWidget*>(d.edtCpf));
        QCOMPARE(op().mensagens, std::vector<std::string>{"CPF/CGC Inválido !!!|"});
        // Tab is refused the same way.
        op().mensagens.clear();
        Aperta(d, Qt::Key_Tab);
        QTRY_COMPARE(d.focusWidget(), static_cast<QWidget*>(d.edtCpf));
        QCOMPARE(op().mensagens.size(), size_t(1));
    }
    Aperta(d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QVERIFY(d.edtCpf->text().isEmpty() && d.edtNom->text().isEmpty() && d.edtEnd->text().isEmpty());
}

void TstDialogos::consumidorCompleto() {
    TFCons d;
    QVERIFY(Mostra(d));
    Digita(d, "52998224725");
    Aperta(d, Qt::Key_Return);
    Digita(d, "joão da silva");
    Aperta(d, Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.edtEnd);
    Digita(d, "rua das flores, 10");
    QVERIFY(SalvaTela(d, "TFCons"));
    Aperta(d, Qt::Key_Return);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.edtCpf->text(), QString("52998224725"));
    QCOMPARE(d.edtNom->text(), QString("JOÃO DA SILVA"));
    QCOMPARE(d.edtEnd->text(), QString("RUA DAS FLORES, 10"));
}

// ---- discount --------------------------------------------------------------------

void TstDialogos::desconto_data() {
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("pct");
    QTest::addColumn<QString>("aPagarMostrado");
    QTest::addColumn<QString>("descontoMostrado");
    QTest::addColumn<QString>("aPagarDigitado");  // empty: Enter on what is shown; "<esc>": Escape
    QTest::addColumn<QString>("vDes");
    QTest::newRow("10% of 100,00") << "100"
                                   << "10"
                                   << "90,00"
                                   << "10,00"
                                   << ""
                                   << "10";
    QTest::newRow("120,00 to pay: no discount") << "100"
                                                << "0"
                                                << "100,00"
                                                << "0,00"
                                                << "120"
                                                << "0";
    QTest::newRow("80,00 to pay") << "100"
                                  << "0"
                                  << "100,00"
                                  << "0,00"
                                  << "80"
                                  << "20";
    QTest::newRow("0 to pay: no discount") << "100"
                                           << "0"
                                           << "100,00"
                                           << "0,00"
                                           << "0"
                                           << "0";
    QTest::newRow("cut to cents") << "33,33"
                                  << "10"
                                  << "30,00"
                                  << "3,33"
                                  << ""
                                  << "3,33";
    QTest::newRow("above 100% held at 100") << "50"
                                            << "150"
                                            << "0,00"
                                            << "50,00"
                                            << ""
                                            << "0";
    QTest::newRow("Escape") << "100"
                            << "10"
                            << "90,00"
                            << "10,00"
                            << "<esc>"
                            << "0";
}

void TstDialogos::desconto() {
    QFETCH(QString, total);
    QFETCH(QString, pct);
    QFETCH(QString, aPagarMostrado);
    QFETCH(QString, descontoMostrado);
    QFETCH(QString, aPagarDigitado);
    QFETCH(QString, vDes);
    TFDesc d;
    d.vTot = StrToCurr(total.toStdString());
    QVERIFY(Mostra(d));
    QCOMPARE(d.focusWidget(), d.edtPrc);
    QCOMPARE(d.edtPrc->selectedText(), d.edtPrc->text());
    Digita(d, pct);
    Aperta(d, Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.edtDes);
    QCOMPARE(d.edtDes->text(), aPagarMostrado);
    QCOMPARE(d.labPrc->text(), descontoMostrado);
    if (QTest::currentDataTag() == QByteArray("10% of 100,00")) QVERIFY(SalvaTela(d, "TFDesc"));
    if (aPagarDigitado == "<esc>") {
        Aperta(d, Qt::Key_Escape);
    } else {
        Digita(d, aPagarDigitado);
        Aperta(d, Qt::Key_Return);
    }
    QVERIFY(!d.isVisible());
    QCOMPARE(d.vDes, StrToCurr(vDes.toStdString()));
}

// ---- dates -----------------------------------------------------------------------

void TstDialogos::dataArquivoFiscal_data() {
    QTest::addColumn<QList<int>>("teclas");
    QTest::addColumn<bool>("fechou");
    QTest::addColumn<bool>("ok");
    const int S = Qt::Key_S, N = Qt::Key_N, E = Qt::Key_Return, X = Qt::Key_Escape;
    QTest::newRow("S before Enter does nothing") << QList<int>{S, N} << false << true;
    QTest::newRow("Enter then S") << QList<int>{E, S} << true << true;
    QTest::newRow("Enter then N") << QList<int>{E, N} << true << false;
    QTest::newRow("Escape") << QList<int>{X} << true << false;
}

void TstDialogos::dataArquivoFiscal() {
    QFETCH(QList<int>, teclas);
    QFETCH(bool, fechou);
    QFETCH(bool, ok);
    TFPegDat d;
    QVERIFY(Mostra(d));
    QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.edtDat));
    QVERIFY(!d.simNao->btnSim->isVisible());
    d.edtDat->setDate(QDate(2024, 3, 14));
    for (int t : teclas) Aperta(d, t);
    if (QTest::currentDataTag() == QByteArray("S before Enter does nothing")) {
        Aperta(d, Qt::Key_Return);
        QVERIFY(d.simNao->btnSim->isVisible());
        QVERIFY(SalvaTela(d, "TFPegDat"));
    }
    QCOMPARE(!d.isVisible(), fechou);
    QCOMPARE(d.OK, ok);
    if (fechou) QCOMPARE(d.dat, EncodeDate(2024, 3, 14));
}

void TstDialogos::periodoExpXML() {
    TFPegDadExpXML d;
    QVERIFY(Mostra(d));
    QCOMPARE(d.edtDti->date(), QDate::currentDate());
    d.edtDti->setDate(QDate(2024, 1, 1));
    Aperta(d, Qt::Key_S);  // locked
    QVERIFY(d.isVisible());
    Aperta(d, Qt::Key_Return);  // first date: on to the last one
    QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.edtDtf));
    QVERIFY(!d.simNao->liberado);
    d.edtDtf->setDate(QDate(2024, 1, 31));
    Aperta(d, Qt::Key_Return);
    QVERIFY(d.simNao->liberado);
    QVERIFY(SalvaTela(d, "TFPegDadExpXML"));
    Aperta(d, Qt::Key_N);
    QVERIFY(!d.isVisible());
    QVERIFY(!d.OK);
    QCOMPARE(d.dti, EncodeDate(2024, 1, 1));
    QCOMPARE(d.dtf, EncodeDate(2024, 1, 31));
}

void TstDialogos::leituraMemoriaFiscal() {
    TFPegDadLMF d;
    QVERIFY(Mostra(d));
    QVERIFY(d.rdbCompl->isChecked());
    QVERIFY(d.rdbArq->isChecked());
    Aperta(d, Qt::Key_Return);
    Aperta(d, Qt::Key_Return);  // past both dates
    QVERIFY(!d.simNao->liberado);
    d.rdbImp->setFocus();
    d.rdbImp->setChecked(true);
    Aperta(d, Qt::Key_Return);  // Enter on an output choice unlocks
    QVERIFY(d.simNao->liberado);
    QVERIFY(SalvaTela(d, "TFPegDadLMF"));
    Aperta(d, Qt::Key_S);
    QVERIFY(!d.isVisible());
    QVERIFY(d.OK);
    QVERIFY(d.rdbImp->isChecked());
    QVERIFY(d.rdbCompl->isChecked());
    QCOMPARE(d.dti, DateOf(Now()));

    TFPegDadLMF e;
    QVERIFY(Mostra(e));
    Aperta(e, Qt::Key_Escape);
    QVERIFY(!e.isVisible());
    QVERIFY(!e.OK);
}

// ---- message boxes ---------------------------------------------------------------

void TstDialogos::mensagemDuasLinhas() {
    TfMessQPara d;
    d.labLin1->setText("Usuário/Senha");
    d.labLin2->setText("Inválidos");
    QVERIFY(Mostra(d));
    QVERIFY(SalvaTela(d, "TfMessQPara"));
    // The key that closes it is on the box.
    QVERIFY(d.labTecla->isVisible());
    QCOMPARE(d.labTecla->text(), QString("Esc - fecha a mensagem"));
    Aperta(d, Qt::Key_Return);  // only Escape closes it
    QVERIFY(d.isVisible());
    // A code scanned meanwhile is not taken, and not silently: the hint stands out.
    QCOMPARE(d.LeiturasRecusadas(), 1);
    for (Qt::Key k : {Qt::Key_7, Qt::Key_8, Qt::Key_9}) Aperta(d, k);
    QCOMPARE(d.LeiturasRecusadas(), 4);
    QVERIFY(d.labTecla->styleSheet().contains("#C00000"));
    QVERIFY(d.isVisible());
    Aperta(d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    // Closed over a window, that window takes the keyboard back.
    {
        QWidget principal;
        principal.resize(800, 600);
        principal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&principal));
        TfMessQPara m(&principal);
        m.labLin1->setText("AVISO");
        QVERIFY(Mostra(m));
        Aperta(m, Qt::Key_Escape);
        QVERIFY(!m.isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), &principal);
    }
    // After tempo(n) it closes by itself.
    TfMessQPara t;
    t.labLin1->setText("NUMERO DA AUTENTICACAO");
    t.labLin2->setText("É OBRIGATORIO");
    t.tempo(1);
    QVERIFY(Mostra(t));
    QTRY_VERIFY_WITH_TIMEOUT(!t.isVisible(), 10000);
}

void TstDialogos::mensagemSimNao_data() {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("resultado");
    QTest::newRow("S") << int(Qt::Key_S) << "S";
    QTest::newRow("N") << int(Qt::Key_N) << "N";
}

void TstDialogos::mensagemSimNao() {
    QFETCH(int, tecla);
    QFETCH(QString, resultado);
    for (auto mod : {Qt::NoModifier, Qt::ShiftModifier}) {
        TFMessageFec d;
        d.Resultado = resultado == "S" ? "N" : "S";
        QCOMPARE(d.labTit->text(), QString("Confirmação de  Fechamento de Caixa"));
        QCOMPARE(d.labLi1->text(), QString("Confirma esta operação "));
        QCOMPARE(d.labLi2->text(), QString("para operador de caixa ?"));
        QVERIFY(Mostra(d));
        if (tecla == Qt::Key_S) QVERIFY(SalvaTela(d, "TFMessageFec"));
        Aperta(d, Qt::Key_Escape);  // does nothing
        Aperta(d, Qt::Key_Return);
        QVERIFY(d.isVisible());
        Aperta(d, tecla, mod);
        QVERIFY(!d.isVisible());
        QCOMPARE(QString::fromStdString(d.Resultado), resultado);
    }
}

void TstDialogos::mensagemRetirada() {
    TFMessageSan d;
    QCOMPARE(d.labMens->text(), QString("Confirmação de  Retirada de Valores"));
    d.labMot->setText("SANGRIA EM DINHEIRO");
    d.labRsp->setText("GERENTE");
    d.labDin->setText("150,00");
    QVERIFY(Mostra(d));
    QVERIFY(SalvaTela(d, "TFMessageSan"));
    Aperta(d, Qt::Key_S);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.Resultado, std::string("S"));
}

void TstDialogos::avisoNaoBloqueia() {
    TfMessNPara d;
    QVERIFY(d.labTit->text().isEmpty() && d.labLi1->text().isEmpty() && d.labLi2->text().isEmpty());
    d.configura("NFC-e em contingência", "3 documentos aguardando", "envio automático");
    QVERIFY(d.isVisible());
    QVERIFY(!d.isModal());
    QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(d.labLi1->text(), QString("3 documentos aguardando"));
    const QRect tela = d.screen()->geometry();
    QCOMPARE(d.y(), tela.top() + 70);
    QCOMPARE(d.x() + d.width(), tela.right() + 1 - 8);
    QVERIFY(SalvaTela(d, "TfMessNPara"));
    d.fechar();
    QVERIFY(!d.isVisible());
    // A long reason wraps inside the screen: nothing is cut at the right edge.
    TfMessNPara longo;
    longo.configura("Falha na Balança",
                    "A balança não respondeu no tempo de espera: verifique o cabo serial, a energia e a "
                    "configuração da porta (velocidade, paridade e protocolo) e tente pesar de novo",
                    "");
    QTest::qWait(50);
    QVERIFY(longo.x() >= tela.left());
    QVERIFY(longo.x() + longo.width() <= tela.right() + 1);
    QVERIFY(longo.labLi1->height() > QFontMetrics(longo.labLi1->font()).height());  // wrapped
    longo.fechar();
}

void TstDialogos::ajuda() {
    TFHelp d;
    for (QLabel* l : {d.labF1, d.labF4, d.labF0, d.labF11, d.labF12, d.labAF12}) QVERIFY(l->text().isEmpty());
    d.labF1->setText("F1  - AJUDA");
    d.labF2->setText("F2  - CONSULTA PREÇO");
    d.labF4->setText("F4  - ABRE VENDA");
    d.labF12->setText("F12 - MENU");
    QVERIFY(Mostra(d));
    const QRect tela = d.screen()->geometry();
    QCOMPARE(d.pos(), QPoint(tela.left() + 30, tela.top() + 80));
    QVERIFY(SalvaTela(d, "TFHelp"));
    Aperta(d, Qt::Key_Return);
    QVERIFY(!d.isVisible());
}

// ---- every dialog fits the smallest screen --------------------------------------------

void TstDialogos::cabeNaTela_data() {
    QTest::addColumn<Fabrica>("fabrica");
    QTest::newRow("TFUsu") << Fabrica([] { return new TFUsu; });
    QTest::newRow("TFPegSng") << Fabrica([] { return new TFPegSng; });
    QTest::newRow("TfPsqRmp") << Fabrica([] { return new TfPsqRmp; });
    QTest::newRow("TfConfCncCup") << Fabrica([] { return new TfConfCncCup; });
    QTest::newRow("TFPegDat") << Fabrica([] { return new TFPegDat; });
    QTest::newRow("TFPegDadExpXML") << Fabrica([] { return new TFPegDadExpXML; });
    QTest::newRow("TFPegDadLMF") << Fabrica([] { return new TFPegDadLMF; });
    QTest::newRow("TFMessageSan") << Fabrica([] { return new TFMessageSan; });
    QTest::newRow("TFMessageFec") << Fabrica([] { return new TFMessageFec; });
    QTest::newRow("TfMessQPara") << Fabrica([] { return new TfMessQPara; });
    QTest::newRow("TfMessNPara") << Fabrica([] { return new TfMessNPara; });
    QTest::newRow("TFHelp") << Fabrica([] { return new TFHelp; });
    QTest::newRow("TFConsult") << Fabrica([] { return new TFConsult; });
    QTest::newRow("TFItePsq") << Fabrica([] { return new TFItePsq; });
    QTest::newRow("TEscDev") << Fabrica([] { return new TEscDev; });
    QTest::newRow("TFTrcVen") << Fabrica([] { return new TFTrcVen; });
    QTest::newRow("TFMessPegDocAlcool") << Fabrica([] { return new TFMessPegDocAlcool; });
    QTest::newRow("TFCons") << Fabrica([] { return new TFCons; });
    QTest::newRow("TFDesc") << Fabrica([] { return new TFDesc; });
    QTest::newRow("TFPegVnd") << Fabrica([] { return new TFPegVnd; });
    QTest::newRow("TFTotal") << Fabrica([] { return new TFTotal; });
    QTest::newRow("TfQuant") << Fabrica([] { return new TfQuant; });
}

void TstDialogos::cabeNaTela() {
    QFETCH(Fabrica, fabrica);
    std::unique_ptr<QDialog> d(fabrica());
    const QSize s = d->sizeHint();
    QVERIFY2(s.width() <= 1024 && s.height() <= 768,
             qPrintable(QString("%1 x %2").arg(s.width()).arg(s.height())));
    QVERIFY(d->windowFlags() & Qt::FramelessWindowHint);
}

QTEST_MAIN(TstDialogos)
#include "tst_dialogos.moc"
