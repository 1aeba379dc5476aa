// The choosers over the database, driven by keys on a real installation: the
// cancellation reasons, the transaction picker, the line choice, the sales
// people, the item search and the price check.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

#ifndef Q_MOC_RUN
#include "common/FormatFloat.h"
#include "common/Paths.h"
#include "entities/tavri.controller.entity.Cupons.h"
#include "entities/tavri.controller.entity.Icms.h"
#include "entities/tavri.controller.entity.Produtos.h"
#include "entities/tavri.controller.entity.factory.h"
#include "frontend/dialogs/uConfCncCup.h"
#include "frontend/dialogs/uConsulta.h"
#include "frontend/dialogs/uDev.h"
#include "frontend/dialogs/uItePsq.h"
#include "frontend/dialogs/uPsqRmp.h"
#include "frontend/dialogs/uTrcVen.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "tests/dialogs/DialogoTeste.h"
#include "tests/support/Instalacao.h"
#endif

namespace {
// Qt Test cases that open the point-of-sale choosers over a test installation's database, press
// keys on them and check what they list, show and return. initTestCase builds the installation and
// data module, then loads a tax code, six products and three users. Each test seeds the rows it
// needs through motivos, abreTransacao or linha, shows a dialog, checks its cells and labels,
// sends keys and reads the dialog's result fields. Every test shares inst_, fab_ and the one
// database. kDHA is the key every opened transaction is filed under, and the pickers are pointed
// at it.
const char* const kDHA = "20240315080000";
}

// QtTest runs the private slots in declaration order, calling init before each test function and
// before each data row of a data-driven test.
class TstListas : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void confirmaCancelamento_data();
    void confirmaCancelamento();

    void transacoes();
    void transacoesVaziasFechamNaHora();

    void itemParaCancelar();

    void vendedores();

    void pesquisaItem();
    void pesquisaItemComLetraInicial();
    void pesquisaItemPorCodigo();

    void consultaPreco_data();
    void consultaPreco();

  private:
    // Opens a sale through the Cupons entity, then patches its state, total, name and time in
    // cdcup00c; returns the new transaction number, or AbrirCupom's non-positive result untouched.
    int abreTransacao(const std::string& sta, Currency tot, const std::string& nome, const std::string& hora);
    // Adds one sale line to transaction trn; when devolvida is set the line is then marked
    // cancelled.
    void linha(int trn, const std::string& dsc, double qtd, Currency vnd, bool devolvida);
    // Replaces the cancellation reasons table with either nothing or three fixed rows.
    void motivos(bool ha);
    // Owned test installation; created first in initTestCase and destroyed last in
    // cleanupTestCase.
    std::unique_ptr<InstalacaoTeste> inst_;
    // Entity factory used by every helper and by the catalogue load; built together with the test
    // object.
    std::shared_ptr<TControllerEntityFactory> fab_ = TControllerEntityFactory::New();
};

// Order matters: the installation must exist before CriaDM, and tax code 1 must be saved before
// the products that reference it through IcmCod(1).
void TstListas::initTestCase() {
    inst_ = std::make_unique<InstalacaoTeste>();
    CriaDM();
    fab_->Icms()
        ->Parametros()
        .Codigo(1)
        .Desc("ICMS 18%")
        .Base(100)
        .Aliq(18)
        .Imp("18")
        .EndParametros()
        .Salvar();
    // Saves one product whose internal code is the barcode modulo 100000, so 1001 stays 1001 while
    // 7891000100103 becomes 103.
    auto item = [this](int64_t cod, const std::string& dsc, double vnd, const std::string& und,
                       const std::string& obs) {
        fab_->Produtos()
            ->Parametros()
            .Cba(cod)
            .CodInt(int(cod % 100000))
            .Dsc(dsc)
            .Dsd(obs)
            .Und(und)
            .Tip("N")
            .Vnd(vnd)
            .Cst(1)
            .IcmCod(1)
            .IcmImp("18")
            .EndParametros()
            .Salvar();
        (void)obs;
    };
    // The descriptions are picked for the searches: two begin with AR, four contain AR (CARRINHO
    // and FEIJAO CARIOCA too), one begins with LE and one contains 7W.
    item(1001, "ARROZ TIPO 1 5KG", 24.9, "PCT", "");
    item(1002, "ARVORE DE NATAL", 99.9, "UN", "60 CM");
    item(1003, "CARRINHO DE BRINQUEDO", 35, "UN", "");
    item(1004, "FEIJAO CARIOCA 1KG", 8.49, "PCT", "");
    item(1005, "LAMPADA LED 7W", 12.5, "UN", "BIVOLT");
    item(7891000100103, "LEITE INTEGRAL 1L", 4.99, "UN", "");
    // The catalogue load does not write the remarks; the back office's rows have them.
    TSQLiteConexao ite(Caminhos::TavriIte());
    // Writes IteDsd directly by IteCod for 1002 and 1005; pesquisaItem reads "60 CM" back from the
    // grid, and consultaPreco expects "BIVOLT" appended to the description.
    for (auto [cod, obs] : {std::pair{1002, "60 CM"}, {1005, "BIVOLT"}})
        ite.Executa("update cdite000 set IteDsd=? where IteCod=?", {obs, cod});
    // Users are inserted out of code order; vendedores expects BETO on the first row and MARIA one
    // row below, which is name order rather than code order.
    for (auto [c, n] : {std::pair{"002", "ZECA"}, {"001", "BETO"}, {"003", "MARIA"}})
        QVERIFY(DM().FazRTx("insert into cdusu000 (UsuCod,UsuNom,UsuNiv,UsuSen) values (?,?,1,'')", {c, n}));
}

// The data module is released before the installation it runs on is removed.
void TstListas::cleanupTestCase() {
    LiberaDM();
    inst_.reset();
}

// Clears the operator's collected messages so no test sees another's.
void TstListas::init() { inst_->operador->mensagens.clear(); }

// Every transaction uses PDV 3, kDHA and operator 001; PagDHT is a fixed eight-character prefix
// plus hora, so "091500" is shown by the picker as 09:15:00.
int TstListas::abreTransacao(const std::string& sta, Currency tot, const std::string& nome,
                             const std::string& hora) {
    auto cup = fab_->Cupons();
    cup->Parametros()
        .Filial(1)
        .PDV(3)
        .DHA(kDHA)
        .Operador("001")
        .Vendedor("")
        .Tipo("V")
        .DAV(0)
        .CUP(0)
        .Cancel("-")
        .Caixa(1)
        .Cliente()
        .Codigo(0)
        .Nome(nome)
        .CNPF("")
        .Ender("")
        .EndCliente()
        .EndParametros();
    // On failure the row is left unpatched; callers treat only positive numbers as success.
    const int trn = cup->AbrirCupom();
    if (trn <= 0) return trn;
    DM().FazRTx(
        "update cdcup00c set PagDev='N',PagSta=?,PagTot=?,PagNom=?,PagDHT=? where PagDHA=? and PagTrn=?",
        {sta, tot, nome, std::string("20240315") + hora, kDHA, trn});
    return trn;
}

// Every line gets internal code 1 and barcode 789 whatever its description; the total is vnd ×
// qtd, e.g. 2 × 8,49 = 16,98.
void TstListas::linha(int trn, const std::string& dsc, double qtd, Currency vnd, bool devolvida) {
    auto cup = fab_->Cupons();
    cup->Parametros()
        .Filial(1)
        .PDV(3)
        .DHA(kDHA)
        .TRN(trn)
        .Tipo("V")
        .Item()
        .CodInt(1)
        .Cba(789)
        .Qtde(qtd)
        .Und("UN")
        .Descr(dsc)
        .ItemTipo("N")
        .IteVnd(vnd)
        .IteTotal(vnd * qtd)
        .EndItem()
        .EndParametros();
    QVERIFY(cup->SalvarItem());
    // The cancelled flag is set by transaction and description, so descriptions must be unique
    // within one transaction.
    if (devolvida)
        QVERIFY(DM().FazRTx("update cdcup00d set CupDev='S' where CupTrn=? and CupDsc=?", {trn, dsc}));
}

// Codes 7 and 3 have MotCnc 'S' and code 9 has only MotDes 'S'; the confirmation dialog is
// expected to list just the first two.
void TstListas::motivos(bool ha) {
    QVERIFY(DM().FazRTx("delete from cdmot000"));
    if (!ha) return;
    QVERIFY(DM().FazRTx(
        "insert into cdmot000 (MotCod,MotDsc,MotCnc,MotDes) values (7,'DESISTENCIA DO CLIENTE','S','N')"));
    QVERIFY(DM().FazRTx(
        "insert into cdmot000 (MotCod,MotDsc,MotCnc,MotDes) values (3,'ERRO DE DIGITACAO','S','N')"));
    QVERIFY(DM().FazRTx("insert into cdmot000 (MotCod,MotDsc,MotCnc,MotDes) values (9,'DESCONTO','N','S')"));
}

// ---- cancellation confirmation ----------------------------------------------------

void TstListas::confirmaCancelamento_data() {
    // Per row: PedirMotivo, whether reasons are seeded, keys to send, whether the dialog closes,
    // expected Resultado, chosen reason code and expected combo texts.
    QTest::addColumn<QString>("pedir");
    QTest::addColumn<bool>("haMotivos");
    QTest::addColumn<QList<int>>("teclas");
    QTest::addColumn<bool>("fechou");
    QTest::addColumn<QString>("resultado");
    QTest::addColumn<int>("motivo");
    QTest::addColumn<QStringList>("lista");
    // Short names keep the key sequences below readable.
    const int S = Qt::Key_S, N = Qt::Key_N, E = Qt::Key_Return, D = Qt::Key_Down, X = Qt::Key_Escape;
    const QStringList fixo{"CANCELAMENTO DE CUPOM APROVADO"};
    const QStringList dois{"DESISTENCIA DO CLIENTE", "ERRO DE DIGITACAO"};
    QTest::newRow("not asked: fixed reason, S at once")
        << "N" << true << QList<int>{S} << true << "S" << 0 << fixo;
    QTest::newRow("asked, no rows: fixed reason")
        << "S" << false << QList<int>{S} << true << "S" << 0 << fixo;
    // While the reason list is offered, neither S nor N closes the dialog and Resultado stays "N".
    QTest::newRow("asked: S before the list does nothing")
        << "S" << true << QList<int>{S, N} << false << "N" << 0 << dois;
    // Enter takes the first listed reason (code 7), after which S confirms.
    QTest::newRow("asked: Enter in the list, then S")
        << "S" << true << QList<int>{E, S} << true << "S" << 7 << dois;
    // Down then Enter takes the second reason, code 3; the test function sends these keys itself
    // for this row.
    QTest::newRow("asked: second reason") << "S" << true << QList<int>{D, E, S} << true << "S" << 3 << dois;
    QTest::newRow("asked: N") << "S" << true << QList<int>{E, N} << true << "N" << 0 << dois;
    // Escape closes with "N" and no reason.
    QTest::newRow("Escape") << "N" << false << QList<int>{X} << true << "N" << 0 << fixo;
}

void TstListas::confirmaCancelamento() {
    QFETCH(QString, pedir);
    QFETCH(bool, haMotivos);
    QFETCH(QList<int>, teclas);
    QFETCH(bool, fechou);
    QFETCH(QString, resultado);
    QFETCH(int, motivo);
    QFETCH(QStringList, lista);
    // Reasons are seeded before the dialog is built and shown.
    motivos(haMotivos);
    TfConfCncCup d;
    d.PedirMotivo = pedir.toStdString();
    QVERIFY(Mostra(d));
    QStringList vista;
    for (int i = 0; i < d.cbxMot->count(); ++i) vista << d.cbxMot->itemText(i);
    QCOMPARE(vista, lista);
    // The combo is enabled unless its only entry is the fixed approval text, and the Sim button is
    // visible exactly when the combo is disabled.
    QCOMPARE(d.cbxMot->isEnabled(),
             lista.size() > 1 || lista != QStringList{"CANCELAMENTO DE CUPOM APROVADO"});
    QCOMPARE(d.btnSim->isVisible(), !d.cbxMot->isEnabled());
    // For this row Down and Enter are sent first so the screenshot shows a chosen reason; only S
    // is left to send.
    if (QTest::currentDataTag() == QByteArray("asked: second reason")) {
        Aperta(d, Qt::Key_Down);
        Aperta(d, Qt::Key_Return);
        QVERIFY(SalvaTela(d, "TfConfCncCup"));
        teclas = {Qt::Key_S};
    }
    for (int t : teclas) Aperta(d, t);
    // Closing is checked as the dialog no longer being visible.
    QCOMPARE(!d.isVisible(), fechou);
    QCOMPARE(QString::fromStdString(d.Resultado), resultado);
    QCOMPARE(d.motivo, motivo);
}

// ---- transaction picker -------------------------------------------------------------

void TstListas::transacoes() {
    // Empties cdcup00c so the picker lists exactly the three transactions opened here.
    QVERIFY(DM().FazRTx("delete from cdcup00c"));
    // States F, O and empty map to red, green and navy text; the name with a quote and an accent
    // checks that text passes through unharmed.
    const int t1 = abreTransacao("F", Currency(1234), "CONSUMIDOR", "091500");
    const int t2 = abreTransacao("O", StrToCurr("12,5"), "D'ÁVILA", "093000");
    const int t3 = abreTransacao("", Currency(3), "", "100000");
    QVERIFY(t1 > 0 && t2 > 0 && t3 > 0);
    TfPsqRmp d;
    d.DHA = kDHA;
    d.mod_ecf = "ECF";
    d.operacao = "RMP";
    QVERIFY(d.TemCupom());
    QVERIFY(Mostra(d));
    QCOMPARE(d.grdTrn->rowCount(), 3);
    QCOMPARE(int(d.Payloads().size()), 3);
    // Rows carry the transaction and its state; colours by state, alternate rows grey.
    QMap<int, int> linhaDe;
    // Row order is not asserted, so each transaction's row is found through its payload.
    for (int r = 0; r < 3; ++r) linhaDe[d.Payloads()[size_t(r)]->trn] = r;
    QCOMPARE(d.grdTrn->item(linhaDe[t1], 0)->foreground().color(), QColor(255, 0, 0));
    QCOMPARE(d.grdTrn->item(linhaDe[t2], 0)->foreground().color(), QColor(0, 128, 0));
    QCOMPARE(d.grdTrn->item(linhaDe[t3], 0)->foreground().color(), QColor(0, 0, 128));
    // Row 1 carries the grey fill of alternate rows.
    QCOMPARE(d.grdTrn->item(1, 1)->background().color(), QColor(0xD6, 0xD6, 0xD6));
    // A total of 1234 is shown with a thousands dot and two decimals.
    QCOMPARE(d.grdTrn->item(linhaDe[t1], 2)->text(), QString("1.234,00"));
    QCOMPARE(d.grdTrn->item(linhaDe[t1], 0)->text(), QString("09:15:00"));
    QCOMPARE(d.grdTrn->item(linhaDe[t2], 1)->text(), QString("D'ÁVILA"));
    QVERIFY(SalvaTela(d, "TfPsqRmp"));
    Aperta(d, Qt::Key_Down);
    // The expected choice is read from whichever row Down made current.
    const int esperado = d.Payloads()[size_t(d.grdTrn->currentRow())]->trn;
    Aperta(d, Qt::Key_Return);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.trn, esperado);

    // Showing again resets trn, and Escape leaves it at 0.
    QVERIFY(Mostra(d));
    Aperta(d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.trn, 0);
}

// With a key that has no transactions, TemCupom is false and clears the preset 5, and the shown
// dialog hides itself; QTRY_VERIFY polls until it does.
void TstListas::transacoesVaziasFechamNaHora() {
    TfPsqRmp d;
    d.DHA = "20990101000000";
    d.mod_ecf = "ECF";
    d.trn = 5;
    QVERIFY(!d.TemCupom());
    QCOMPARE(d.trn, 0);
    d.show();
    QTRY_VERIFY(!d.isVisible());
    QCOMPARE(d.trn, 0);
}

// ---- line to cancel ------------------------------------------------------------------

void TstListas::itemParaCancelar() {
    // A fresh transaction; rows left by transacoes under the same key do not affect its lines.
    const int trn = abreTransacao("", Currency(10), "", "110000");
    QVERIFY(trn > 0);
    linha(trn, "ARROZ TIPO 1 5KG", 1, StrToCurr("24,9"), false);
    linha(trn, "FEIJAO CARIOCA 1KG", 2, StrToCurr("8,49"), true);
    linha(trn, "LAMPADA LED 7W", 3, StrToCurr("12,5"), false);
    TEscDev d;
    d.PDV = 3;
    d.DHA = kDHA;
    d.Trn = trn;
    QVERIFY(Mostra(d));
    QCOMPARE(d.grdIte->rowCount(), 3);
    // The cancelled second line is drawn in red, and its total column shows 2 × 8,49.
    QCOMPARE(d.grdIte->item(1, 2)->foreground().color(), QColor(255, 0, 0));
    QCOMPARE(d.grdIte->item(1, 5)->text(), QString("16,98"));
    QCOMPARE(d.grdIte->item(2, 0)->text(), QString("3"));
    QVERIFY(SalvaTela(d, "TEscDev"));
    // Down onto the cancelled line and Enter: the choice is refused, so the dialog stays and
    // seqItem stays 0.
    Aperta(d, Qt::Key_Down);
    Aperta(d, Qt::Key_Return);  // the cancelled line is refused
    QVERIFY(d.isVisible());
    QCOMPARE(d.seqItem, 0);
    Aperta(d, Qt::Key_Down);
    Aperta(d, Qt::Key_Return);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.seqItem, 3);
    QCOMPARE(d.totItem, StrToCurr("37,5"));

    // Showing again clears seqItem; Escape leaves it at 0.
    QVERIFY(Mostra(d));
    QCOMPARE(d.seqItem, 0);
    Aperta(d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.seqItem, 0);
}

// ---- sales people ---------------------------------------------------------------------

void TstListas::vendedores() {
    TFTrcVen d;
    QVERIFY(Mostra(d));
    QCOMPARE(d.grdVen->rowCount(), 3);
    QCOMPARE(d.grdVen->item(0, 0)->text(), QString("BETO"));
    QVERIFY(SalvaTela(d, "TFTrcVen"));
    // One Down from BETO lands on MARIA, code 003.
    Aperta(d, Qt::Key_Down);
    Aperta(d, Qt::Key_Return);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.cod, std::string("003"));
    QCOMPARE(d.nom, std::string("MARIA"));
    QVERIFY(Mostra(d));
    // Showing again clears both fields before any choice.
    QVERIFY(d.cod.empty() && d.nom.empty());
    Aperta(d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QVERIFY(d.cod.empty());
}

// ---- item search ------------------------------------------------------------------------

void TstListas::pesquisaItem() {
    TFItePsq d;
    QVERIFY(Mostra(d));
    QCOMPARE(d.focusWidget(), d.edtIte);
    // Typed letters are upper-cased, and one letter alone runs no search.
    Digita(d, "a");
    QCOMPARE(d.edtIte->text(), QString("A"));
    QCOMPARE(d.grdIte->rowCount(), 0);
    // The second letter runs a live prefix search, giving ARROZ and ARVORE with price and remark
    // columns.
    Digita(d, "r");
    QCOMPARE(d.grdIte->rowCount(), 2);  // starting with AR
    QCOMPARE(d.grdIte->item(0, 1)->text(), QString("ARROZ TIPO 1 5KG"));
    QCOMPARE(d.grdIte->item(1, 1)->text(), QString("ARVORE DE NATAL"));
    QCOMPARE(d.grdIte->item(1, 2)->text(), QString("99,90"));
    QCOMPARE(d.grdIte->item(1, 4)->text(), QString("60 CM"));
    // Enter widens the search to descriptions containing the text and moves focus to the grid.
    Aperta(d, Qt::Key_Return);
    QCOMPARE(d.grdIte->rowCount(), 4);  // containing AR (FEIJAO CARIOCA too)
    QCOMPARE(d.grdIte->item(0, 1)->text(), QString("ARROZ TIPO 1 5KG"));
    QCOMPARE(d.grdIte->item(2, 1)->text(), QString("CARRINHO DE BRINQUEDO"));
    QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.grdIte));
    QVERIFY(SalvaTela(d, "TFItePsq"));
    // Two Downs from row 0 reach CARRINHO DE BRINQUEDO, code 1003.
    Aperta(d, Qt::Key_Down);
    Aperta(d, Qt::Key_Down);
    Aperta(d, Qt::Key_Return);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.IteCod, std::string("1003"));

    // Escape anywhere: nothing chosen.
    QVERIFY(Mostra(d));
    QVERIFY(d.edtIte->text().isEmpty());
    // Enter with an empty field lists all six products.
    Aperta(d, Qt::Key_Return);  // empty: every item
    QCOMPARE(d.grdIte->rowCount(), 6);
    Aperta(d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QVERIFY(d.IteCod.empty());
}

void TstListas::pesquisaItemComLetraInicial() {
    // Text set before showing is upper-cased, with the cursor after it and nothing selected, so
    // typing appends.
    TFItePsq d;
    d.edtIte->setText("l");
    QVERIFY(Mostra(d));
    QCOMPARE(d.edtIte->text(), QString("L"));
    QCOMPARE(d.edtIte->cursorPosition(), 1);
    QVERIFY(!d.edtIte->hasSelectedText());
    // "LE" begins only LEITE INTEGRAL 1L.
    Digita(d, "e");
    QCOMPARE(d.grdIte->rowCount(), 1);
    Aperta(d, Qt::Key_Down);  // down arrow: to the grid
    QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.grdIte));
    Aperta(d, Qt::Key_Return);
    // The full barcode is returned, not the derived internal code 103.
    QCOMPARE(d.IteCod, std::string("7891000100103"));
}

void TstListas::pesquisaItemPorCodigo() {
    TFItePsq d;
    QVERIFY(Mostra(d));
    Digita(d, "7");
    QCOMPARE(d.grdIte->rowCount(), 0);  // nothing until Enter
    // No description begins with "7W", so the live search still shows nothing.
    Digita(d, "W");
    QCOMPARE(d.grdIte->rowCount(), 0);
    // The contains search on Enter finds LAMPADA LED 7W, code 1005.
    Aperta(d, Qt::Key_Return);
    QCOMPARE(d.grdIte->rowCount(), 1);
    QCOMPARE(d.grdIte->item(0, 0)->text(), QString("1005"));
    // A typed "%" is a character, not a wildcard.
    QVERIFY(d.isVisible());
    // Focus goes back to the field and it is emptied before the next search.
    d.edtIte->setFocus();
    d.edtIte->clear();
    Digita(d, "%");
    Aperta(d, Qt::Key_Return);
    // No rows, whereas a LIKE wildcard would have matched all six.
    QCOMPARE(d.grdIte->rowCount(), 0);
}

// ---- price check -------------------------------------------------------------------------

void TstListas::consultaPreco_data() {
    // Per row: keys typed, expected description, price and unit labels, and whether a price is
    // spoken.
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("dsc");
    QTest::addColumn<QString>("vnd");
    QTest::addColumn<QString>("und");
    QTest::addColumn<bool>("falou");
    QTest::newRow("found") << "7891000100103"
                           << "LEITE INTEGRAL 1L"
                           << "4,99"
                           << "UN" << true;
    // An unknown code shows the not-registered message with blank price and unit, and nothing is
    // spoken.
    QTest::newRow("not in the catalogue") << "123"
                                          << "Produto não Cadastrado"
                                          << ""
                                          << "" << false;
    // The letter is dropped, so the field holds 1005 and the description carries the remark
    // written in initTestCase.
    QTest::newRow("letters never reach the field") << "10a05"
                                                   << "LAMPADA LED 7W BIVOLT"
                                                   << "12,50"
                                                   << "UN" << true;
}

void TstListas::consultaPreco() {
    QFETCH(QString, codigo);
    QFETCH(QString, dsc);
    QFETCH(QString, vnd);
    QFETCH(QString, und);
    QFETCH(bool, falou);
    TFConsult d;
    // Speaking is on, but aoFalar collects each spoken price instead.
    d.FalaCons = true;
    std::vector<Currency> falados;
    d.aoFalar = [&](Currency v) { falados.push_back(v); };
    QVERIFY(Mostra(d));
    QCOMPARE(d.focusWidget(), d.edtCod);
    Digita(d, codigo);
    Aperta(d, Qt::Key_Return);
    // Enter looks the code up without closing the dialog.
    QVERIFY(d.isVisible());
    QCOMPARE(d.labDsc->text(), dsc);
    QCOMPARE(d.labVnd->text(), vnd);
    QCOMPARE(d.labUnd->text(), und);
    // A found item is spoken once, with the price shown on the label.
    QCOMPARE(falados.size(), size_t(falou ? 1 : 0));
    if (falou) QCOMPARE(falados[0], StrToCurr(vnd.toStdString()));
    // The code is selected again for the next one.
    QCOMPARE(d.focusWidget(), d.edtCod);
    // The whole code is selected, so the next code typed replaces it.
    QCOMPARE(d.edtCod->selectedText(), d.edtCod->text());
    if (QTest::currentDataTag() == QByteArray("found")) QVERIFY(SalvaTela(d, "TFConsult"));
    // Backspace removes the selected code and empties all three labels.
    Aperta(d, Qt::Key_Backspace);  // emptying the code clears the labels
    QVERIFY(d.labDsc->text().isEmpty() && d.labVnd->text().isEmpty() && d.labUnd->text().isEmpty());
    Aperta(d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TstListas)
#include "tst_listas.moc"
