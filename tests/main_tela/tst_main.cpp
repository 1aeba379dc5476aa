// The main sale screen driven by keys: a real installation in a temp folder,
// the real fiscal core configured for the non-fiscal receipt printing to a file,
// items in the item database, dialogs answered by the scripted operator.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "common/Paths.h"
#include "fiscal/IDispositivos.h"
#include "fiscal/uEcf.h"
#include "frontend/main/uMain.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/Instalacao.h"
#include "tests/support/PastaTelas.h"
#include "tools/scale-emulator/EmuladorBalanca.h"

namespace {

// Placeholder text such as FILIAL=1 and PDV=3 is not needed here; note instead that [SISTEMA] is
// the last section, so `extra` lines that `prepara` appends without a header of their own
// (MULTI=S, PESO VARIAVEL=...) join it, while an extra that starts with a header ([MENU],
// [BALANCA]) opens a new section. PDV=3 is what `partida` expects to see as "PDV 03".
const char* kConfigBase =
    "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\n[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\n"
    "[SISTEMA]\nFILIAL=1\nPDV=3\nFAZ CONSULTA=S\nTEM VENDEDOR=S\n";

// Replaces the whole file; binary mode keeps the "\n" of the INI texts as written.
void Grava(const std::string& caminho, const std::string& texto) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << texto;
}

// Closes the modal window that opens next, after noting the texts of its labels.
QStringList textosDoModal;
// A modal dialog's exec() blocks the key click that opened it, so this must be called before that
// key: the 20 ms timer then fires inside the dialog's own event loop, notes its non-empty labels,
// sends Escape and removes itself. Until a modal appears it keeps polling; `textosDoModal` is
// cleared at each call, so it holds only the last dialog's texts.
void FechaModalQuandoAbrir() {
    textosDoModal.clear();
    // No parent: the timer is deleted by its own deleteLater once it has closed a dialog.
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            for (QLabel* l : m->findChildren<QLabel*>())
                if (!l->text().isEmpty()) textosDoModal << l->text();
            // Escape goes to the dialog's focused widget when it has one, so the widget that
            // handles keys receives it.
            QTest::keyClick(m->focusWidget() ? m->focusWidget() : m, Qt::Key_Escape);
            t->stop();
            t->deleteLater();
        }
    });
    t->start();
}

}  // namespace

// Drives the sale screen through the keys the cashier presses and checks labels, the fiscal core's
// totals, the scripted operator's recorded messages and the databases. Each test builds a fresh
// installation with `prepara`, opens the window with `abre`, and `cleanup` tears both down in
// reverse order.
class TstMain : public QObject {
    Q_OBJECT
    std::unique_ptr<InstalacaoTeste> inst;
    std::unique_ptr<TFMain> w;

    // Valid only after `prepara` has created the installation; before that `inst` is null.
    OperadorScript& op() { return *inst->operador; }

    // The installation with the configuration and the items; an operator in an
    // open session when `operador`; the saved mode.
    void prepara(const std::string& extra = "", bool operador = true, int modo = 0) {
        inst = std::make_unique<InstalacaoTeste>(true);
        // The extra text goes after the base configuration, see kConfigBase.
        Grava(Caminhos::ConfigIni(), std::string(kConfigBase) + extra);
        TSQLiteConexao ite(Caminhos::TavriIte());
        // Tax code 1 at 18%, the code every item below refers to in IteImp.
        ite.Executa(
            "insert into cdicm000 (IcmCod,IcmDsc,IcmAlq,IcmBas,IcmImp) values (1,'TRIB 18',18,100,'18')");
        // Placeholders: bar code, internal code, description, group, sale price and second price;
        // unit, type, tax code, NCM and the remaining flags are fixed.
        const char* item =
            "insert into cdite000 "
            "(IteCod,IteInt,IteDsc,IteDsd,IteUnd,IteTip,IteGrp,IteVnd,IteVnp,IteImp,IteNCM,"
            "IteEmb,IteBai) values (?,?,?,'','UN','N',?,?,?,1,'22030000',1,1)";
        ite.Executa(item, {789100000001LL, 1, "ARROZ TIPO 1 5KG", "B", 24.90, 24.90});
        ite.Executa(item, {789100000002LL, 2, "CERVEJA LATA 350ML", "A", 4.50, 4.50});
        // At 600,00 this item is the one that trips the ceiling question in `tetoComN`.
        ite.Executa(item, {789100000003LL, 3, "TELEVISOR 32 POL", "B", 600.00, 600.00});
        ite.Executa(item, {789100000004LL, 4, "VINHO TINTO 750ML", "A", 39.90, 39.90});
        TSQLiteConexao dat(Caminhos::TavriDat());
        dat.Executa("insert into cdusu000 (UsuCod,UsuNom,UsuNiv) values ('007','MARIA',5)");
        // Without the operator no user is logged in, which `f4SoComOperador` and the first
        // `partida` row rely on.
        if (operador) dat.Executa("update cdsis000 set SisUsu='007', SisDHA='20260305080000'");
        // The saved mode is always written, 0 by default, so every start reads a known value.
        dat.Executa("update cdsis000 set SisMod=?", {modo});
    }

    // The screen as the program makes it: the data module, then the window with its core.
    void abre(QSize tamanho = QSize(1024, 768)) {
        CriaDM();
        w = std::make_unique<TFMain>(std::make_unique<TEcf>(DependenciasDoProcesso()));
        w->resize(tamanho);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Waits until the terminal label is filled or the window has closed itself, as it does in
        // `filialZeroFecha`; waiting only for the label would time out there.
        QTRY_VERIFY(!w->labPDV->text().isEmpty() || !w->isVisible());
        QCoreApplication::processEvents();
    }

    // Keys go to the focused widget only when it belongs to the main window; otherwise to the
    // window itself, so a stray focus elsewhere does not swallow them.
    void aperta(int tecla, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QWidget* alvo = QApplication::focusWidget();
        if (!alvo || alvo->window() != w.get()) alvo = w.get();
        QTest::keyClick(alvo, Qt::Key(tecla), mod);
        QCoreApplication::processEvents();
    }
    // The target is looked up per character because typing can move the focus, e.g. after the '*'
    // of a multiplier.
    void digita(const QString& t) {
        for (QChar c : t) {
            QWidget* alvo = QApplication::focusWidget();
            if (!alvo || alvo->window() != w.get()) alvo = w.get();
            QTest::keyClicks(alvo, QString(c));
        }
        QCoreApplication::processEvents();
    }
    void vender(const QString& codigo) {
        digita(codigo);
        aperta(Qt::Key_Return);
    }
    // Events are processed before grabbing so pending repaints show in the image.
    void salva(const QString& nome) {
        const QString pasta = QString::fromStdString(PastaTelas());
        QDir().mkpath(pasta);
        QCoreApplication::processEvents();
        QVERIFY(w->grab().save(pasta + "/" + nome + ".png"));
    }
    // Reads the mode as persisted, through its own connection, not the window's state; -1 when the
    // table has no row.
    int sisMod() {
        TSQLiteConexao dat(Caminhos::TavriDat());
        auto r = dat.Consulta("select SisMod from cdsis000");
        return r && !r->IsEmpty() ? int(r->Field(0).AsInteger()) : -1;
    }

  private slots:
    // Window before data module, since the window is built on it; the device factory and the SAT
    // clock variable are reset so the next test starts from defaults.
    void cleanup() {
        if (w) w->close();
        w.reset();
        if (DMCriado()) LiberaDM();
        inst.reset();
        DefineFabricaDispositivos({});
        unsetenv("SAT_EMULADOR_AGORA");
    }

    // Columns: whether an operator session exists, the saved mode, and the mode expected after
    // start-up.
    void partida_data() {
        QTest::addColumn<bool>("operador");
        QTest::addColumn<int>("salvo");
        QTest::addColumn<int>("modo");
        // Without an operator the saved sale mode is not restored; with one, 1 and 3 come back as
        // saved and 5 falls back to 0.
        QTest::newRow("sem operador fica livre") << false << 1 << 0;
        QTest::newRow("volta para vendas") << true << 1 << 1;
        QTest::newRow("volta bloqueado") << true << 3 << 3;
        QTest::newRow("recebimentos volta ao livre") << true << 5 << 0;
    }
    void partida() {
        QFETCH(bool, operador);
        QFETCH(int, salvo);
        QFETCH(int, modo);
        prepara("", operador, salvo);
        abre();
        QCOMPARE(w->labPDV->text(), QString("PDV 03"));
        QCOMPARE(w->_MOD_(), modo);
        // The sale panel shows only in mode 1.
        QCOMPARE(w->panVnd->isVisible(), modo == 1);
        QCOMPARE(w->labUsu->text(), operador ? QString("MARIA") : QString());
        // The terminal and the operator are on screen, whole.
        QTest::qWait(50);
        for (QLabel* l : {w->labPDV, w->labUsu}) {
            if (l->text().isEmpty()) continue;
            QVERIFY(l->isVisible());
            // The label's text must fit its content width, so nothing is clipped on screen.
            QVERIFY2(QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->contentsRect().width(),
                     qPrintable(l->objectName() + " " + QString::number(l->width())));
        }
    }

    // With no operator logged in, F4 does not enter sale mode.
    void f4SoComOperador() {
        prepara("", false);
        abre();
        aperta(Qt::Key_F4);
        QCOMPARE(w->_MOD_(), 0);
    }

    void filialZeroFecha() {
        prepara("FILIAL=0\n");
        // the [SISTEMA] section already has FILIAL=1: write the file again
        Grava(Caminhos::ConfigIni(), "[ECF]\nMARCA=NFISC\n[SISTEMA]\nFILIAL=0\n");
        // The window closes itself at start-up, and the first recorded message says why.
        abre();
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(op().mensagens.size() >= 1);
        // Recorded messages keep their parts separated by '|', as the expected strings in these
        // tests show.
        QCOMPARE(QString::fromStdString(op().mensagens.front()), QString("Filial não foi definida!!!|"));
    }

    // Entering and leaving the sale mode are both persisted at once in SisMod.
    void f4GravaOModo() {
        prepara();
        abre();
        aperta(Qt::Key_F4);
        QCOMPARE(w->_MOD_(), 1);
        QCOMPARE(sisMod(), 1);
        // F4 leaves the code field focused, ready for the first item.
        QVERIFY(w->edtCod->hasFocus());
        aperta(Qt::Key_F10);
        QCOMPARE(w->_MOD_(), 0);
        QCOMPARE(sisMod(), 0);
    }

    // Columns: the keys typed, where '\n' stands for Return; the code field's text afterwards; and
    // the multiplier label's text.
    void digitacao_data() {
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("mult");
        // Return without '*' sends "2,5" as a code: the field is cleared and nothing is found or
        // multiplied.
        QTest::newRow("quantidade sem asterisco") << "2,5\n"
                                                  << ""
                                                  << "";
        QTest::newRow("multiplicador") << "3*"
                                       << ""
                                       << "3 X";
        // The trailing zero is dropped in the label: "0,250*" shows "0,25 X".
        QTest::newRow("fracao com dec 3") << "0,250*"
                                          << ""
                                          << "0,25 X";
        // Three decimals are kept: the fourth digit, '1', is not accepted.
        QTest::newRow("quarta casa descartada") << "0,2501"
                                                << "0,250"
                                                << "";
        // The first '.' becomes ',', the second is ignored: "1.5.5" ends as "1,55".
        QTest::newRow("ponto vira virgula") << "1.5.5"
                                            << "1,55"
                                            << "";
        QTest::newRow("asterisco no vazio") << "*"
                                            << ""
                                            << "";
        // '*' after only a comma sets no multiplier.
        QTest::newRow("so virgula nao multiplica") << ",*"
                                                   << ""
                                                   << "";
        QTest::newRow("codigo vazio") << "\n"
                                      << ""
                                      << "";
    }
    void digitacao() {
        QFETCH(QString, teclas);
        QFETCH(QString, campo);
        QFETCH(QString, mult);
        prepara();
        abre();
        aperta(Qt::Key_F4);
        for (QChar c : teclas) {
            if (c == '\n')
                aperta(Qt::Key_Return);
            else
                digita(QString(c));
        }
        QCOMPARE(w->edtCod->text(), campo);
        QCOMPARE(w->labMult->text(), mult);
        // None of these keys reach an item lookup, so the description stays empty.
        QCOMPARE(w->labDsc->text(), QString());  // nothing looked up
    }

    // 3 × 24,90 = 74,70 for both the line and the total; the item count shows 3, the units of the
    // line, and the multiplier and code field are cleared after the sale.
    void multiplicadorVaiParaALinha() {
        prepara();
        abre();
        aperta(Qt::Key_F4);
        digita("3*");
        QCOMPARE(w->labMult->text(), QString("3 X"));
        vender("789100000001");
        QCOMPARE(w->labDsc->text(), QString("ARROZ TIPO 1 5KG"));
        QCOMPARE(w->labQtd->text(), QString("3"));
        QCOMPARE(w->labVnd->text(), QString("24,90"));
        QCOMPARE(w->labSub->text(), QString("74,70"));
        QCOMPARE(w->labMult->text(), QString());
        QCOMPARE(w->edtCod->text(), QString());
        QCOMPARE(w->labTot->text(), QString("74,70"));
        QCOMPARE(w->labQtdIte->text(), QString("3"));
        QVERIFY(w->memCup->toPlainText().contains("ARROZ TIPO 1 5KG"));
    }

    void codigoDesconhecido() {
        prepara();
        abre();
        aperta(Qt::Key_F4);
        vender("123");
        QCOMPARE(w->labDsc->text(), QString("Produto não Cadastrado"));
        QCOMPARE(QString::fromStdString(op().mensagens.back()), QString("Produto não Cadastrado|"));
    }

    // Nothing is queued in `simNao`, so the ceiling question gets no yes: no item is registered,
    // the total stays 0 and the line fields stay empty.
    void tetoComN() {
        prepara();
        abre();
        aperta(Qt::Key_F4);
        vender("789100000003");
        QCOMPARE(QString::fromStdString(op().mensagens.back()),
                 QString("Total da Operação : R$ 600,00|O Valor extrapolou o teto máximo|Devo continuar a "
                         "operação ?"));
        QCOMPARE(w->venda().ecf().TotCup().Raw(), 0);
        QCOMPARE(w->labSub->text(), QString());
        QCOMPARE(w->edtCod->text(), QString());
    }

    void documentoDoAlcoolUmaVez() {
        prepara();
        abre();
        aperta(Qt::Key_F4);
        // Two answers queued; the test checks that only the first is taken.
        op().docsAlcool = {"12345678", "99999999"};
        vender("789100000002");
        QVERIFY(w->venda().ecf().JaDoc());
        // The second item also needs the document, but the sale already has it, so the question is
        // not asked again.
        vender("789100000004");
        QCOMPARE(int(op().docsAlcool.size()), 1);  // asked once
    }

    void documentoDoAlcoolRecusado() {
        prepara();
        abre();
        aperta(Qt::Key_F4);
        // With no document queued the question goes unanswered and the item is not sold.
        vender("789100000002");  // no answer: abandoned
        QVERIFY(!w->venda().ecf().JaDoc());
        QCOMPARE(w->labQtd->text(), QString());
    }

    // Columns: cents sold before Alt+F1, the mode expected afterwards, and whether the help dialog
    // opens.
    void altF1_data() {
        QTest::addColumn<long long>("centavos");
        QTest::addColumn<int>("modo");
        QTest::addColumn<bool>("ajuda");
        QTest::newRow("venda vazia bloqueia") << 0LL << 3 << false;
        QTest::newRow("com itens abre a ajuda") << 2490LL << 1 << true;
    }
    void altF1() {
        QFETCH(long long, centavos);
        QFETCH(int, modo);
        QFETCH(bool, ajuda);
        prepara();
        abre();
        aperta(Qt::Key_F4);
        if (centavos) vender("789100000001");
        QCOMPARE(w->venda().ecf().TotCup(), Currency::FromCents(centavos));
        // The closer must be armed before the key, since the help dialog blocks until closed.
        if (ajuda) FechaModalQuandoAbrir();
        aperta(Qt::Key_F1, Qt::AltModifier);
        QCOMPARE(w->_MOD_(), modo);
        if (ajuda) {
            QVERIFY(textosDoModal.contains(QString("F7 - Devolução de Ítem")));
            QVERIFY(textosDoModal.contains(QString("F10 - Pagamentos")));
        } else {
            // An empty sale is blocked instead: the blocked-cashier logo shows, and F10 releases
            // it back to mode 1.
            QCOMPARE(w->FiguraLogo(), QString("BLOQCAIXA"));
            aperta(Qt::Key_F10);
            QCOMPARE(w->_MOD_(), 1);
        }
    }

    // Columns: cents sold, mode after F10, and the last message expected, empty for none.
    void f10_data() {
        QTest::addColumn<long long>("centavos");
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("vazia volta ao livre") << 0LL << 0 << "";
        // No payment handler is set in this test, so F10 with items only reports the payment
        // screen as unavailable and the sale stays in mode 1.
        QTest::newRow("com itens abre o pagamento") << 2490LL << 1 << "Pagamentos|não disponível";
    }
    void f10() {
        QFETCH(long long, centavos);
        QFETCH(int, modo);
        QFETCH(QString, mensagem);
        prepara();
        abre();
        aperta(Qt::Key_F4);
        if (centavos) vender("789100000001");
        QCOMPARE(w->venda().ecf().TotCup(), Currency::FromCents(centavos));
        aperta(Qt::Key_F10);
        QCOMPARE(w->_MOD_(), modo);
        if (!mensagem.isEmpty()) QCOMPARE(QString::fromStdString(op().mensagens.back()), mensagem);
        // Holds in both rows.
        QVERIFY(w->venda().EfesAtivo);
    }

    // The [MENU] key decides whether F9 reprints; "MARCA" is written into the description label so
    // the clearing is visible.
    void f9_data() {
        QTest::addColumn<QString>("reimp");
        QTest::addColumn<bool>("reimprime");
        QTest::newRow("reimpressao N nada faz") << "N" << false;
        QTest::newRow("reimpressao S limpa a tela") << "S" << true;
    }
    void f9() {
        QFETCH(QString, reimp);
        QFETCH(bool, reimprime);
        prepara(("[MENU]\nBANCO DE DADOS=" + reimp + "\n").toStdString());
        abre();
        aperta(Qt::Key_F4);
        w->labDsc->setText("MARCA");
        aperta(Qt::Key_F9);
        QCOMPARE(w->labDsc->text().isEmpty(), reimprime);
        // F9 leaves the clock timer running in both cases.
        QVERIFY(w->timHora->isActive());
    }

    // F9 and Alt+F9 print the sale again or tell the cashier why nothing came out.
    void reimpressaoDizPorQueNaoImprime() {
        prepara("[MENU]\nBANCO DE DADOS=S\n");
        abre();
        aperta(Qt::Key_F4);
        // Nothing sold yet: the cashier is told so.
        aperta(Qt::Key_F9);
        QVERIFY(!op().mensagens.empty());
        QVERIFY(QString::fromStdString(op().mensagens.back()).startsWith("Nada reimpresso: "));
        vender("789100000001");
        TEcf& e = w->venda().ecf();
        // The sale is paid and closed straight through the core, skipping the payment screen: 0
        // means done and JaPago's 1 means fully paid.
        QCOMPARE(CodigoResultado(e.RegistraPagamento({"DIN", e.TotCup()}, 2)), 0);
        QCOMPARE(CodigoResultado(e.JaPago(2)), 1);
        QCOMPARE(CodigoResultado(e.FechaCupom(2)), 0);
        QCOMPARE(CodigoResultado(e.ConcluirVenda()), 0);
        // Clears the sale from the screen, so the next F9 finds the finished transaction rather
        // than an open one.
        QCOMPARE(e.LimparCupomVenda(), 0);
        const int trn = e.UltTrn();
        QVERIFY(trn > 0);
        aperta(Qt::Key_F9);
        QCOMPARE(QString::fromStdString(op().mensagens.back()),
                 QString("Nada reimpresso: Venda já impressa|Transação %1").arg(trn));
        op().mensagens.clear();
        // Answers the transaction list that Alt+F9 shows; the answer is consumed when taken, which
        // the next check relies on.
        op().transacoes = {trn};
        aperta(Qt::Key_F9, Qt::AltModifier);
        QVERIFY(op().transacoes.empty());  // the list was offered and the sale chosen
        QCOMPARE(QString::fromStdString(op().mensagens.back()),
                 QString("Nada reimpresso: Venda já impressa|Transação %1").arg(trn));
    }

    // The scale unplugged in the middle of the session: the message names it,
    // the line fields are cleared, and the keys that follow still sell.
    void balancaDesligadaNoMeio() {
        // A Toledo scale emulator running the "unplug" script; `Escravo` is the port name the
        // program is told to open.
        emuladorbalanca::TEmuladorBalanca emu(emuladorbalanca::EProtocolo::Toledo,
                                              emuladorbalanca::LeRoteiro("unplug"));
        emu.Inicia();
        // PESO VARIAVEL joins [SISTEMA]; the [BALANCA] section then points the scale at the
        // emulator.
        prepara("PESO VARIAVEL=BALANCA\n[BALANCA]\nMODELO=TOLEDO\nBAUD=9600\nPORTA=" + emu.Escravo() + "\n");
        TSQLiteConexao ite(Caminhos::TavriIte());
        // Type 'P', sold by KG: the item whose sale reads the scale.
        ite.Executa(
            "insert into cdite000 (IteCod,IteInt,IteDsc,IteDsd,IteUnd,IteTip,IteGrp,IteVnd,IteVnp,IteImp,"
            "IteNCM,IteEmb,IteBai) values (789100000005,5,'QUEIJO PRATO KG','','KG','P','B',39.90,39.90,1,"
            "'04069000',1,1)");
        abre();
        aperta(Qt::Key_F4);
        vender("789100000001");
        // The first item sells normally: it does not read the scale.
        QCOMPARE(w->labVnd->text(), QString("24,90"));
        vender("789100000005");
        QCOMPARE(w->labDsc->text(), QString("Falha na Balança"));
        QVERIFY(!op().avisos.empty());
        const QString aviso = QString::fromStdString(op().avisos.back());
        // The warning names the scale model and the port it was on.
        QVERIFY2(aviso.startsWith("Falha na Balança|Balança TOLEDO (" +
                                  QString::fromStdString(emu.Escravo()) + ")"),
                 qPrintable(aviso));
        QCOMPARE(w->labQtd->text(), QString());
        QCOMPARE(w->labVnd->text(), QString());
        QCOMPARE(w->labSub->text(), QString());
        // Focus goes back to the code field, so the next keys are taken as a code.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->edtCod));
        vender("789100000001");
        QCOMPARE(w->labDsc->text(), QString("ARROZ TIPO 1 5KG"));
        // The failed line added nothing: two rice lines, 2 × 24,90.
        QCOMPARE(w->venda().ecf().TotCup(), Currency::FromCents(2 * 2490));
    }

    // A 99999999 multiplier accepted after the ceiling question: the running
    // receipt and the code field keep their room.
    void layoutFixoComTextosLongos() {
        prepara();
        abre();
        aperta(Qt::Key_F4);
        vender("789100000002");
        // Widths are read once the window has been laid out.
        QTest::qWait(100);
        // The widths with a short sale on screen, compared later with a full one.
        const int cupom = w->memCup->width();
        const int codigo = w->edtCod->width();
        // A quantity past what the devices hold is refused, not clipped on screen.
        digita("99999999*");
        QCOMPARE(w->labMult->text(), QString());
        // The refusal is a message starting with "QUANTIDADE ACIMA DO LIMITE|"; rfind at 0 tests
        // the prefix.
        QVERIFY(op().mensagens.back().rfind("QUANTIDADE ACIMA DO LIMITE|", 0) == 0);
        // The largest sale the terminal takes: every figure whole in its box.
        for (int i = 0; i < 10; ++i) {
            // Each line exceeds the ceiling, so one yes is queued per line.
            op().simNao = {true};  // the ceiling question: go on
            digita("4015*");
            QCOMPARE(w->labMult->text(), QString("4015 X"));
            // 4015 × 24,90 = 99.973,50 per line; ten lines make 999.735,00, which is why the total
            // is checked to start with "999.7".
            vender("789100000001");
        }
        QVERIFY2(w->labTot->text().startsWith("999.7"), qPrintable(w->labTot->text()));
        QCOMPARE(w->labSub->text(), QString("99.973,50"));
        QTest::qWait(100);
        QCOMPARE(w->memCup->width(), cupom);
        QCOMPARE(w->edtCod->width(), codigo);
        // A 13-digit code, with a multiplier beside it, is whole in the code field.
        digita("3*");
        digita("7891000100103");
        QCOMPARE(w->edtCod->text(), QString("7891000100103"));
        // An 8 px margin is required on top of the text width, not a mere fit.
        QVERIFY2(QFontMetrics(w->edtCod->font()).horizontalAdvance(w->edtCod->text()) <=
                     w->edtCod->contentsRect().width() - 8,
                 qPrintable(QString::number(w->edtCod->contentsRect().width())));
        for (QLabel* l : {w->labTot, w->labSub, w->labVnd, w->labQtd, w->labQtdIte})
            QVERIFY2(QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->contentsRect().width(),
                     qPrintable(l->objectName() + " " + l->text()));
        // The receipt holds its share of the row: not a strip.
        QVERIFY2(w->memCup->width() > w->width() / 3, qPrintable(QString::number(w->memCup->width())));
    }

    // With MULTI=S, Alt+2 selects cashier 2, whose icon is index 1; the other three are cleared
    // and hidden.
    void alt2ComVariosCaixas() {
        prepara("MULTI=S\n");
        abre();
        aperta(Qt::Key_F4);
        QCOMPARE(w->FiguraCaixa(0), QString("cxAtual"));
        aperta(Qt::Key_2, Qt::AltModifier);
        QCOMPARE(w->venda().ecf().Caixa(), 2);
        QCOMPARE(w->FiguraCaixa(1), QString("cxAtual"));
        QVERIFY(w->imgCx[1]->isVisible());
        for (int i : {0, 2, 3}) {
            QCOMPARE(w->FiguraCaixa(i), QString());
            QVERIFY(!w->imgCx[i]->isVisible());
        }
    }

    // The program ends in the middle of a sale (its memory lost; the records stay): the next
    // start shows the sale again, and the next item joins it.
    void vendaAbertaVoltaNaPartida() {
        prepara("", true, 1);
        // A second answer is queued in case the document question comes again after the restart.
        op().docsAlcool = {"RG 1234", "RG 1234"};
        abre();
        QCOMPARE(w->_MOD_(), 1);
        vender("789100000001");
        vender("789100000002");
        QCOMPARE(w->labTot->text(), QString("29,40"));
        const int trn = w->venda().ecf().Trn();
        QVERIFY(trn > 0);
        // Window and data module dropped, but the installation's files stay, as when the program
        // ends mid-sale.
        w->close();
        w.reset();
        if (DMCriado()) LiberaDM();

        // The same installation reopened: the saved mode 1 and the open transaction come back.
        abre();
        QCOMPARE(w->_MOD_(), 1);
        QCOMPARE(w->venda().ecf().Trn(), trn);
        QCOMPARE(w->labTot->text(), QString("29,40"));
        QCOMPARE(w->labQtdIte->text(), QString("2"));
        QVERIFY(w->memCup->toPlainText().contains("ARROZ TIPO 1 5KG"));
        QVERIFY(w->memCup->toPlainText().contains("CERVEJA LATA 350ML"));
        vender("789100000004");
        QCOMPARE(w->venda().ecf().Trn(), trn);
        // 29,40 + 39,90 = 69,30, added to the same transaction.
        QCOMPARE(w->labTot->text(), QString("69,30"));
        TSQLiteConexao dat(Caminhos::TavriDat());
        // Still one header row marked '-' and three item rows under the transaction: the sale was
        // resumed, not restarted.
        QCOMPARE(int(dat.Consulta("select count(*) from cdcup00c where PagDev='-'")->Field(0).AsInteger()),
                 1);
        QCOMPARE(
            int(dat.Consulta("select count(*) from cdcup00d where CupTrn=?", {trn})->Field(0).AsInteger()),
            3);
    }

    // Without MULTI, Alt+2 leaves cashier 1 and shows no cashier icon.
    void alt2SemVariosCaixas() {
        prepara();
        abre();
        aperta(Qt::Key_F4);
        aperta(Qt::Key_2, Qt::AltModifier);
        QCOMPARE(w->venda().ecf().Caixa(), 1);
        for (int i = 0; i < 4; ++i) QVERIFY(!w->imgCx[i]->isVisible());
    }

    void consumidorInvalido() {
        prepara();
        abre();
        aperta(Qt::Key_F4);
        TIdCons c;
        c.cpf = "12345678900";
        op().consumidores = {c};
        // F12 takes the queued consumer; this CPF is rejected with a message.
        aperta(Qt::Key_F12);
        QCOMPARE(QString::fromStdString(op().mensagens.back()), QString("CPF/CGC Inválido !!!|"));
    }

    void cancelamentoDeItem() {
        prepara();
        abre();
        aperta(Qt::Key_F4);
        vender("789100000001");
        vender("789100000001");
        QCOMPARE(w->labTot->text(), QString("49,80"));
        // The queued answer to F7's item question; the total drops from 49,80 to 24,90.
        op().itensDev = {OperadorScript::TRespItemDev{1, Currency::FromCents(2490)}};
        aperta(Qt::Key_F7);
        QCOMPARE(w->venda().ecf().TotCup(), Currency::FromCents(2490));
        QCOMPARE(w->labTot->text(), QString("24,90"));
    }

    void consumidorValido() {
        prepara();
        abre();
        aperta(Qt::Key_F4);
        TIdCons c;
        c.cpf = "52998224725";
        c.nom = "JOSE DA SILVA";
        op().consumidores = {c};
        aperta(Qt::Key_F12);
        QCOMPARE(w->venda().ecf().ConsCpf(), std::string("52998224725"));
        QCOMPARE(w->venda().ecf().ConsNom(), std::string("JOSE DA SILVA"));
    }

    void menusPedemSupervisor() {
        prepara();
        abre();
        // MARIA is level 5: the technical menu asks for level 10; nobody logs in.
        aperta(Qt::Key_F11, Qt::AltModifier);
        // `oque` stays 0: the menu did not open.
        QCOMPARE(w->venda().oque, 0);
        // A user of a lower level is told why the menu stays shut.
        op().usuarios = {TIdOper{"001", "ADMINISTRADOR", 9}};
        aperta(Qt::Key_F11, Qt::AltModifier);
        QCOMPARE(w->venda().oque, 0);
        QCOMPARE(QString::fromStdString(op().mensagens.back()),
                 QString("Acesso negado: exige nível 10|ADMINISTRADOR tem nível 9"));
        TIdOper sup{"001", "GERENTE", 10};
        op().usuarios = {sup};
        aperta(Qt::Key_F11, Qt::AltModifier);
        // Level 10 opens the technical menu (oque 2), which reports itself unavailable; Escape
        // returns oque to 0.
        QCOMPARE(w->venda().oque, 2);
        QCOMPARE(QString::fromStdString(op().mensagens.back()), QString("Menu Técnico|não disponível"));
        aperta(Qt::Key_Escape);
        QCOMPARE(w->venda().oque, 0);
    }

    void programaDeTransferenciaAusente() {
        prepara();
        abre();
        // Called directly; the network error icon must show within the window.
        w->venda().Comunicar();
        QVERIFY(w->imgErr_Net->isVisibleTo(w.get()));
    }

    void cartaoObrigatorioSemAdministradoras() {
        QSKIP("NFC-e issuing needs the branch's certificate set up; covered when the NFC-e test kit lands");
    }

    // The retry of a pending document while the cashier works (start-up, the timer's every
    // five minutes) opens no window when the SAT does not answer: the failure goes to the log
    // and onto the document, and the main screen keeps counting it. The menu's explicit retry
    // still tells the operator why.
    void pendenteSemAvisoNoTimer() {
        // `prepara` builds the installation; the configuration is then replaced whole, since the
        // SAT settings cannot be appended to the base one.
        prepara();
        Grava(Caminhos::ConfigIni(),
              "[ECF]\nMARCA=SAT\n[SAT]\nMARCA=EMULADOR\n[IMPSAT]\nTIPO=DIRETA\nCORTE=NAO\n"
              "[POSPRINTER]\nPORTA=FILE:tmp/extrato.prn\n[SISTEMA]\nFILIAL=1\nPDV=3\n");
        // The SAT emulator refusing every sale.
        TFabricaDispositivos fab;
        // The SAT comes from the library and its package is built from the installation's folders
        // for the brand.
        fab.Sat = SatBiblioteca;
        fab.PacoteSat = [](const std::string& marca) {
            return PacoteSatZrb(TPastas(Caminhos::Raiz()), marca);
        };
        DefineFabricaDispositivos(fab);
        // A fixed clock for the emulator.
        setenv("SAT_EMULADOR_AGORA", "20260305143015", 1);
        std::filesystem::copy_file(std::string(ZORBAL_BINARY_DIR) + "/tools/sat-emulator/pack/PZRBSAT.pack",
                                   Caminhos::Bin() + "PZRBSAT.pack",
                                   std::filesystem::copy_options::overwrite_existing);
        // The emulator's failure list: every sale is refused.
        Grava(Caminhos::Bin() + "sat-emulador.falhas", "recusa-venda\n");
        const std::string dha = "20260305080000";
        {
            TSQLiteConexao dat(Caminhos::TavriDat());
            // A branch and one finished sale, transaction 7 at PDV 3, whose header carries the
            // pending-emission marker in PagPnd, with one item and one cash payment.
            dat.Executa(
                "insert into cdfil000 (FilCod,FilCGC,FilIns,FilRaz,FilFan,FilCrt,FilAmb,FilUF) values "
                "(1,'11111111111111','111111111111','MERCADO ZORBAL LTDA','MERCADO ZORBAL','1',2,'SP')");
            dat.Executa(
                "insert into cdcup00d (CupPdv,CupDHA,CupTrn,CupSeq,CupCod,CupInt,CupTip,CupQtd,CupUnd,CupDsc,"
                "CupTot,CupVnd,CupNCM,CupCFOP,CupDev,CupTrf) values "
                "(3,?,7,1,'789100000001',1,'N',1,'UN','ARROZ TIPO 1 "
                "5KG',24.90,24.90,'10063021','5102','N','N')",
                {dha});
            dat.Executa(
                "insert into cdcup00c (PagPdv,PagTrn,PagCup,PagDav,PagDHA,PagDHT,PagTip,PagTot,PagSta,PagTrf,"
                "PagDev,PagCpf,PagNom,PagOpe,PagPnd) values (3,7,0,0,?,?,'V',24.90,'','N','N','','','007',?)",
                {dha, dha, std::string(TEcf::kEmissaoPendente)});
            dat.Executa(
                "insert into cdpag000 "
                "(PagPdv,PagTrn,PagSeq,PagDHA,PagDHT,PagEsp,PagVal,PagDev,PagTrf,PagCup) "
                "values (3,7,1,?,?,'DIN',24.90,'N','N',0)",
                {dha, dha});
        }
        // The pending column of transaction 7: the marker while it waits, the unit's answer after
        // a failed attempt.
        auto motivo = [] {
            TSQLiteConexao dat(Caminhos::TavriDat());
            return dat.Consulta("select PagPnd from cdcup00c where PagTrn=7")->Field(0).AsString();
        };
        abre();
        QCOMPARE(w->_MOD_(), 0);
        // The start-up's attempt: the unit's answer kept as the reason.
        QVERIFY(motivo() != TEcf::kEmissaoPendente);
        QVERIFY(!motivo().empty());
        QCOMPARE(w->labDocPnd->text(), QString::fromUtf8("1 documento pendente"));

        // The timer driven tick by tick (the window's own timer held): its retry comes round.
        {
            TSQLiteConexao dat(Caminhos::TavriDat());
            // The marker is put back so the timer's retry has something to retry.
            dat.Executa("update cdcup00c set PagPnd=? where PagTrn=7", {std::string(TEcf::kEmissaoPendente)});
        }
        op().mensagens.clear();
        // The window's timer is stopped before each manual tick so only these 60 calls drive the
        // retry.
        for (int tick = 0; tick < 60; ++tick) {
            w->timHora->stop();
            w->venda().timHoraTimer();
        }
        w->timHora->stop();
        QCoreApplication::processEvents();
        // No dialog was left open and no message recorded by the timer's attempts.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY2(op().mensagens.empty(), op().mensagens.empty() ? "" : op().mensagens.front().c_str());
        QVERIFY(motivo() != TEcf::kEmissaoPendente);
        QVERIFY(!motivo().empty());
        QVERIFY(w->labDocPnd->isVisible());
        QCOMPARE(w->labDocPnd->text(), QString::fromUtf8("1 documento pendente"));
        QCOMPARE(w->_MOD_(), 0);

        // Asked for by the operator (the menu's retry), the failure is told.
        QVERIFY(w->venda().ecf().EmiteDocumento(dha, 7) != TEcf::TResPendente::Emitido);
        QVERIFY2(!op().mensagens.empty(), motivo().c_str());
    }

    // Columns: the mode to show, the window size, and the image name.
    void telas_data() {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QSize>("tamanho");
        QTest::addColumn<QString>("nome");
        QTest::newRow("livre") << 0 << QSize(1024, 768) << "main-mode0";
        QTest::newRow("venda") << 1 << QSize(1024, 768) << "main-mode1";
        QTest::newRow("bloqueado") << 3 << QSize(1024, 768) << "main-mode3";
        QTest::newRow("venda full hd") << 1 << QSize(1920, 1080) << "main-mode1-1920";
    }
    void telas() {
        QFETCH(int, modo);
        QFETCH(QSize, tamanho);
        QFETCH(QString, nome);
        prepara("MULTI=S\n");
        abre(tamanho);
        // A fixed clock so the images do not change from run to run.
        w->Hora("14:30", "05/03/26");
        if (modo >= 1) aperta(Qt::Key_F4);
        if (modo == 1) {
            op().docsAlcool = {"12345678"};
            vender("789100000004");
            digita("2*");
            vender("789100000001");
            w->FazMens("Caixa aberto - operadora MARIA");
        }
        // Alt+F1 on an empty sale blocks the cashier, as `altF1` shows.
        if (modo == 3) aperta(Qt::Key_F1, Qt::AltModifier);
        QCOMPARE(w->_MOD_(), modo);
        salva(nome);
    }
};

QTEST_MAIN(TstMain)
#include "tst_main.moc"
