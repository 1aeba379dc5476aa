// The till from end to end, as a cashier uses it: the main window wired to the
// payment screen, the receivables screen and the command menus exactly as the
// program wires them, the real dialogs answered by keys, the real fiscal core
// printing the non-fiscal receipt to a file, over a migrated installation.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>

#include "accounts/clipsq/UCliPsq.h"
#include "accounts/pagrec/uPagRec.h"
#include "common/Funcoes.h"
#include "common/Paths.h"
#include "fiscal/uEcf.h"
#include "frontend/base/OperadorQt.h"
#include "frontend/dialogs/uDev.h"
#include "frontend/dialogs/uDlgBase.h"
#include "frontend/dialogs/uMessageFec.h"
#include "frontend/dialogs/uUsu.h"
#include "frontend/dialogs/uVnd.h"
#include "frontend/ligacoes/uLigaTelas.h"
#include "frontend/main/uMain.h"
#include "frontend/menus/uMenus.h"
#include "frontend/pagamento/uPagVnd.h"
#include "platform/escpos/EscPosDecoder.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/Instalacao.h"
#include "tests/support/PastaTelas.h"

namespace {

const char* kConfig =
    "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\nTAMMAXLIN=48\nLINFIMCUP=0\n"
    "[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\nCOLUNAS=48\nESPACO ENTRE CUPONS=0\n"
    "[RECIBOS]\nFONTE=NFISC\nRECEBIMENTO=1\nSANGRIA=1\n"
    "[SISTEMA]\nFILIAL=1\nPDV=3\nMOSTRA FECHAMENTO=S\n[GAVETA]\nTEMPO DE ESPERA=1\n";

const char* kSenha = "4321";

void Grava(const std::string& caminho, const std::string& texto) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << texto;
}

std::string LeArquivo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The cashier at the modal windows: each step waits for a window of its kind to
// come up and works it by keys. A window nobody expected is noted and closed
// with Escape, so that a wrong turn fails the test instead of hanging it.
class Roteiro : public QObject {
  public:
    struct Passo {
        QString nome;
        std::function<bool(QWidget*)> serve;
        std::function<void(QWidget*)> faz;
    };
    std::deque<Passo> passos;
    QStringList feitos, inesperados;

    Roteiro() {
        t_.setInterval(15);
        connect(&t_, &QTimer::timeout, this, [this] { olha(); });
        t_.start();
    }

    template <class T>
    void quando(const QString& nome, std::function<void(T&)> faz) {
        passos.push_back({nome, [](QWidget* w) { return dynamic_cast<T*>(w) != nullptr; },
                          [faz](QWidget* w) { faz(*dynamic_cast<T*>(w)); }});
    }

  private:
    void olha() {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == atual_) return;
        atual_ = m;
        if (!passos.empty() && passos.front().serve(m)) {
            Passo p = passos.front();
            passos.pop_front();
            feitos << p.nome;
            // Worked from a timer of its own: a window that this one opens in turn
            // must find the watch free to fire again.
            QPointer<QWidget> alvo = m;
            QTimer::singleShot(0, m, [p, alvo] {
                if (alvo) p.faz(alvo);
            });
            return;
        }
        QStringList textos;
        for (QLabel* l : m->findChildren<QLabel*>())
            if (!l->text().isEmpty()) textos << l->text();
        inesperados << (m->objectName() + ": " + textos.join(" / "));
        QTest::keyClick(m->focusWidget() ? m->focusWidget() : m, Qt::Key_Escape);
    }
    QTimer t_;
    QPointer<QWidget> atual_;
};

QWidget* foco(QWidget* w) { return w->focusWidget() ? w->focusWidget() : w; }
void tecla(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(foco(w), k, m);
}
void digita(QWidget* w, const QString& t) {
    for (QChar c : t) QTest::keyClicks(foco(w), QString(c));
}

bool Foto(QWidget* w, const QString& nome) {
    const QString pasta = QString::fromStdString(PastaTelas());
    QDir().mkpath(pasta);
    QCoreApplication::processEvents();
    return w->grab().save(pasta + "/e2e-" + nome + ".png");
}

}  // namespace

class TstE2E : public QObject {
    Q_OBJECT
    std::unique_ptr<InstalacaoTeste> inst;
    std::unique_ptr<TFMain> w;
    std::unique_ptr<Roteiro> rot;

    void prepara() {
        inst = std::make_unique<InstalacaoTeste>(true);
        DefineOperador(std::make_shared<TOperadorQt>());  // the real dialogs
        Grava(Caminhos::ConfigIni(), kConfig);
        Grava(Caminhos::CabecDat(), "MERCADO ZORBAL\nCNPJ 12.345.678/0001-95\n");
        TSQLiteConexao ite(Caminhos::TavriIte());
        ite.Executa(
            "insert into cdicm000 (IcmCod,IcmDsc,IcmAlq,IcmBas,IcmImp) values (1,'TRIB 18',18,100,'18')");
        const char* item =
            "insert into cdite000 "
            "(IteCod,IteInt,IteDsc,IteDsd,IteUnd,IteTip,IteGrp,IteVnd,IteVnp,IteImp,IteNCM,"
            "IteEmb,IteBai) values (?,?,?,'','UN','N','B',?,?,1,'10063021',1,1)";
        ite.Executa(item, {789100000001LL, 1, "ARROZ TIPO 1 5KG", 24.90, 24.90});
        ite.Executa(item, {789100000005LL, 5, "FEIJAO CARIOCA 1KG", 8.50, 8.50});
        ite.Executa(item, {789100000006LL, 6, "OLEO DE SOJA 900ML", 7.20, 7.20});
        TSQLiteConexao dat(Caminhos::TavriDat());
        dat.Executa("insert into cdusu000 (UsuCod,UsuNom,UsuNiv,UsuSen) values ('007','MARIA',5,?)",
                    {SenhaCifrada(kSenha)});
        dat.Executa(
            "insert into cdcli000 (CliCod,CliNom,CliEnd,CliBai,CliCpf,CliLim,CliSal) values "
            "(42,'JOAO DA SILVA','RUA DAS FLORES 120','CENTRO','52998224725',500,-80)");
    }

    // The window as the program makes it: the data module, the fiscal core on it, the
    // main screen it is handed to, then the screen's connections.
    void abre() {
        CriaDM();
        w = std::make_unique<TFMain>(std::make_unique<TEcf>(DependenciasDoProcesso()));
        LigaTelas(*w);
        w->resize(1024, 768);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(!w->labPDV->text().isEmpty());
        QCoreApplication::processEvents();
        rot = std::make_unique<Roteiro>();
    }

    // The offscreen platform has no window manager to give the main window the
    // activation back when a dialog closes; the cashier's desktop does.
    void ativa() {
        if (QApplication::activeWindow() == w.get()) return;
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    void aperta(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        ativa();
        QWidget* alvo = QApplication::focusWidget();
        if (!alvo || alvo->window() != w.get()) alvo = w.get();
        QTest::keyClick(alvo, k, m);
        QCoreApplication::processEvents();
    }
    void escreve(const QString& t) {
        ativa();
        for (QChar c : t) {
            QWidget* alvo = QApplication::focusWidget();
            if (!alvo || alvo->window() != w.get()) alvo = w.get();
            QTest::keyClicks(alvo, QString(c));
        }
        QCoreApplication::processEvents();
    }
    void vende(const QString& codigo) {
        escreve(codigo);
        aperta(Qt::Key_Return);
    }
    void semSobras() {
        QVERIFY2(rot->inesperados.isEmpty(), qPrintable(rot->inesperados.join(" | ")));
        const QString falta = rot->passos.empty() ? QString() : rot->passos.front().nome;
        QVERIFY2(falta.isEmpty(), qPrintable("não apareceu: " + falta));
    }
    TResultSetPtr sql(const std::string& q, const Valores& v = {}) {
        TSQLiteConexao dat(Caminhos::TavriDat());
        return dat.Consulta(q, v);
    }
    std::string recibo() {
        return zorbal::escpos::DecodificarEscPos(LeArquivo(Caminhos::Tmp() + "recibo.prn"),
                                                 zorbal::escpos::TPaginaCodigo::Cp850)
            .TextoPlano();
    }

    // Alt+F10, "ABRIR CAIXA", the password, the opening amount.
    void abreCaixa(const QString& valor) {
        QString titulo, rotulo;
        rot->quando<TFMenuCmd>("menu de operações", [](TFMenuCmd& m) {
            QCOMPARE(m.lstCmd->currentItem()->text(), QString("ABRIR CAIXA"));
            tecla(m.lstCmd, Qt::Key_Return);
        });
        rot->quando<TFUsu>("senha", [](TFUsu& d) {
            digita(&d, kSenha);
            tecla(&d, Qt::Key_Return);
        });
        rot->quando<TFPegVnd>("valor inicial", [&, valor](TFPegVnd& d) {
            titulo = d.labTit->text();
            rotulo = d.labVlr->text();
            digita(&d, valor);
            tecla(&d, Qt::Key_Return);
        });
        aperta(Qt::Key_F10, Qt::AltModifier);
        semSobras();
        QCOMPARE(titulo, QString("Entrada de Valores Iniciais do Caixa"));
        QCOMPARE(rotulo, QString("VALOR :"));
        QCOMPARE(w->labUsu->text(), QString("MARIA"));
        QCOMPARE(w->venda().ecf().IdCod(), std::string("007"));
    }

    // Rings up the sale of the first case: 24,90 + 3 x 8,50 + 7,20, the last one cancelled.
    void registraVenda() {
        if (w->_MOD_() == 0) aperta(Qt::Key_F4);
        QCOMPARE(w->_MOD_(), 1);
        ativa();
        QVERIFY(w->edtCod->hasFocus());
        vende("789100000001");
        QCOMPARE(w->labDsc->text(), QString("ARROZ TIPO 1 5KG"));
        escreve("3*");
        QCOMPARE(w->labMult->text(), QString("3 X"));
        vende("789100000005");
        QCOMPARE(w->labQtd->text(), QString("3"));
        QCOMPARE(w->labSub->text(), QString("25,50"));
        vende("789100000006");
        QCOMPARE(w->labTot->text(), QString("57,60"));
        QCOMPARE(w->labQtdIte->text(), QString("5"));
        QVERIFY(Foto(w.get(), "venda"));

        // F7: the third line, chosen in the list.
        QStringList linhas;
        rot->quando<TEscDev>("cancelamento de ítem", [&](TEscDev& d) {
            for (int r = 0; r < d.grdIte->rowCount(); ++r) linhas << d.grdIte->item(r, 2)->text();
            tecla(d.grdIte, Qt::Key_Down);
            tecla(d.grdIte, Qt::Key_Down);
            Foto(&d, "cancela-item");
            tecla(d.grdIte, Qt::Key_Return);
            if (d.isVisible()) tecla(d.grdIte, Qt::Key_Escape);  // nothing to choose: give up
        });
        aperta(Qt::Key_F7);
        semSobras();
        QCOMPARE(linhas, QStringList({"ARROZ TIPO 1 5KG", "FEIJAO CARIOCA 1KG", "OLEO DE SOJA 900ML"}));
        QCOMPARE(w->venda().ecf().TotCup(), Currency::FromCents(5040));
        QCOMPARE(w->labTot->text(), QString("50,40"));
        QCOMPARE(w->labQtdIte->text(), QString("4"));
    }

    // F10: 20,00 on a card typed in by hand (no card table: no dialog), the rest
    // in cash with 50,00.
    void paga() {
        QString total, pago, resta, troco;
        QStringList memo;
        rot->quando<TfPagVnd>("pagamento", [&](TfPagVnd& f) {
            total = f.labPagTot->text();
            tecla(&f, Qt::Key_F6);
            QCOMPARE(f.labPagEsp->text(), QString("CRT"));
            digita(&f, "20");
            tecla(&f, Qt::Key_Return);
            pago = f.labPagPag->text();
            resta = f.labPagRst->text();
            tecla(&f, Qt::Key_F4);
            QCOMPARE(f.labPagEsp->text(), QString("DIN"));
            digita(&f, "50");
            Foto(&f, "pagamento");
            tecla(&f, Qt::Key_Return);
            troco = f.labLabRst->text() + " " + f.labPagRst->text();
            memo = f.memPag->toPlainText().split('\n');
        });
        aperta(Qt::Key_F10);
        semSobras();
        QCOMPARE(total, QString("50,40"));
        QCOMPARE(pago, QString("20,00"));
        QCOMPARE(resta, QString("30,40"));
        QCOMPARE(troco, QString("TROCO 19,60"));
        QVERIFY2(memo.filter("LANÇANDO TROCO").size() == 1, qPrintable(memo.join("|")));
        QCOMPARE(w->_MOD_(), 1);
        QCOMPARE(w->labTot->text(), QString());
        QCOMPARE(w->labTrcAnt->text(), QString("Troco Anterior : R$ 19,60"));
        QCOMPARE(w->venda().ecf().TotCup(), Currency());
    }

  private slots:
    void cleanup() {
        rot.reset();
        if (w) w->close();
        w.reset();
        if (DMCriado()) LiberaDM();
        inst.reset();
    }

    void vendaCompleta() {
        prepara();
        abre();
        QCOMPARE(w->_MOD_(), 0);
        QCOMPARE(w->labUsu->text(), QString());
        QVERIFY(Foto(w.get(), "inicio"));
        abreCaixa("150");
        QVERIFY(Foto(w.get(), "caixa-aberto"));
        registraVenda();
        paga();
        QVERIFY(Foto(w.get(), "venda-concluida"));

        const std::string dha = w->venda().ecf().DHA();
        QCOMPARE(int(dha.size()), 14);
        // The header: concluded with the total of the lines that stayed.
        auto cab =
            sql("select PagTrn,PagSub,PagDes,PagTot,PagTrf,PagDev,PagOpe,PagPdv from cdcup00c where PagDHA=?",
                {dha});
        QVERIFY(cab && !cab->IsEmpty());
        const int trn = int(cab->FieldByName("PagTrn").AsInteger());
        QCOMPARE(cab->FieldByName("PagTot").AsCurrency(), Currency::FromCents(5040));
        QCOMPARE(cab->FieldByName("PagDes").AsCurrency(), Currency());
        QCOMPARE(cab->FieldByName("PagTrf").AsString(), std::string("N"));
        QCOMPARE(cab->FieldByName("PagDev").AsString(), std::string("N"));
        QCOMPARE(cab->FieldByName("PagOpe").AsString(), std::string("007"));
        QCOMPARE(int(cab->FieldByName("PagPdv").AsInteger()), 3);
        cab->Next();
        QVERIFY(cab->Eof());                                // one sale
        QVERIFY(sql("select * from cdcup000")->IsEmpty());  // nothing left open

        // The lines, the cancelled one flagged.
        auto lin =
            sql("select CupSeq,CupDsc,CupQtd,CupTot,CupDev from cdcup00d where CupDHA=? and CupTrn=? "
                "order by CupSeq",
                {dha, trn});
        QStringList linhas;
        Currency itens;
        for (; !lin->Eof(); lin->Next()) {
            linhas << QString::fromStdString(lin->FieldByName("CupDsc").AsString() + ":" +
                                             lin->FieldByName("CupDev").AsString());
            if (lin->FieldByName("CupDev").AsString() != "S")
                itens += lin->FieldByName("CupTot").AsCurrency();
        }
        QCOMPARE(linhas, QStringList({"ARROZ TIPO 1 5KG:N", "FEIJAO CARIOCA 1KG:N", "OLEO DE SOJA 900ML:S"}));
        QCOMPARE(itens, Currency::FromCents(5040));

        // The payments: items − discount = payments − change, one change row.
        auto pag = sql(
            "select PagEsp,PagVal,PagUsd,PagSeq from cdpag000 where PagDHA=? and PagTrn=? order by PagSeq",
            {dha, trn});
        QStringList rows;
        Currency pagos, trocos, descontos;
        for (; !pag->Eof(); pag->Next()) {
            const std::string esp = pag->FieldByName("PagEsp").AsString();
            const Currency v = pag->FieldByName("PagVal").AsCurrency();
            rows << QString::fromStdString(esp + " " + std::to_string(v.Raw() / 100));
            if (esp == "TRC")
                trocos += v;
            else if (esp == "DSC" || esp == "DES")
                descontos += v;
            else
                pagos += v;
        }
        QCOMPARE(rows, QStringList({"CRT 2000", "DIN 5000", "TRC 1960"}));
        QCOMPARE(itens - descontos, pagos - trocos);
        auto usd =
            sql("select PagUsd from cdpag000 where PagDHA=? and PagTrn=? and PagEsp='DIN'", {dha, trn});
        QCOMPARE(usd->FieldByName("PagUsd").AsCurrency(), Currency::FromCents(3040));

        // The receipt on paper.
        const QString r = QString::fromStdString(recibo());
        QVERIFY2(r.contains("MERCADO ZORBAL"), qPrintable(r));
        QVERIFY2(r.contains("ARROZ TIPO 1 5KG"), qPrintable(r));
        QVERIFY2(r.contains("FEIJAO CARIOCA 1KG"), qPrintable(r));
        QVERIFY2(r.contains("50,40"), qPrintable(r));
        QVERIFY2(r.contains("19,60"), qPrintable(r));
        QVERIFY2(r.contains("Dinheiro", Qt::CaseInsensitive) || r.contains("DIN"), qPrintable(r));
    }

    void fechamentoDoCaixa() {
        prepara();
        abre();
        abreCaixa("150");
        registraVenda();
        paga();
        aperta(Qt::Key_F10);  // empty sale: back to idle
        QCOMPARE(w->_MOD_(), 0);
        Grava(Caminhos::Tmp() + "recibo.prn", "");

        // Calculated cash: 150,00 + 50,00 − 19,60 = 180,40; the card stays out.
        QString resumo, titulo, rotulo;
        rot->quando<TFMenuCmd>("menu de operações", [](TFMenuCmd& m) {
            QCOMPARE(m.lstCmd->currentItem()->text(), QString("FECHAR CAIXA"));
            Foto(&m, "menu-operacoes");
            tecla(m.lstCmd, Qt::Key_Return);
        });
        rot->quando<TFMessageFec>("confirmação", [](TFMessageFec& d) { tecla(&d, Qt::Key_S); });
        rot->quando<TFPegVnd>("valor final", [&](TFPegVnd& d) {
            titulo = d.labTit->text();
            rotulo = d.labVlr->text();
            digita(&d, "175");
            tecla(&d, Qt::Key_Return);
        });
        rot->quando<TFFechamento>("resumo", [&](TFFechamento& d) {
            resumo = d.memTexto->toPlainText();
            Foto(&d, "fechamento");
            tecla(&d, Qt::Key_Return);  // OK: print it
        });
        aperta(Qt::Key_F10, Qt::AltModifier);
        semSobras();
        QCOMPARE(titulo, QString("Entrada de Valores Finais do Caixa"));
        QCOMPARE(rotulo, QString("VALOR :"));
        QVERIFY2(resumo.startsWith("Fechamento de Caixa\n\n"), qPrintable(resumo));
        QVERIFY2(resumo.contains("Valor Dinh Calculado  : R$ 180,40"), qPrintable(resumo));
        QVERIFY2(resumo.contains("Valor Final Informado : R$ 175,00"), qPrintable(resumo));
        QVERIFY2(resumo.contains(" Diferença a Menor : R$ 5,40"), qPrintable(resumo));
        QVERIFY2(resumo.contains("(+) Dinheiro"), qPrintable(resumo));
        QVERIFY2(resumo.contains("(-) Troco"), qPrintable(resumo));
        // A row without a sign is padded to the signed rows' column.
        QVERIFY2(resumo.contains("\n    Cartão"), qPrintable(resumo));
        QCOMPARE(w->labUsu->text(), QString());
        QCOMPARE(w->_MOD_(), 0);
        QVERIFY(w->venda().ecf().IdCod().empty());
        const QString r = QString::fromStdString(recibo());
        QVERIFY2(r.contains("Fechamento de Caixa"), qPrintable(r));
        QVERIFY2(r.contains("Valor Dinh Calculado  : R$ 180,40"), qPrintable(r));
        QVERIFY2(r.contains("***"), qPrintable(r));
        QVERIFY(Foto(w.get(), "caixa-fechado"));

        // The operator has no cash open any more: the menu offers the opening again.
        QString primeiro;
        rot->quando<TFMenuCmd>("menu de operações", [&](TFMenuCmd& m) {
            primeiro = m.lstCmd->currentItem()->text();
            tecla(m.lstCmd, Qt::Key_Escape);
        });
        aperta(Qt::Key_F10, Qt::AltModifier);
        semSobras();
        QCOMPARE(primeiro, QString("ABRIR CAIXA"));
    }

    void recebimentoDeCliente() {
        prepara();
        abre();
        abreCaixa("150");
        if (w->_MOD_() == 1) aperta(Qt::Key_F10);  // empty sale: back to idle
        QCOMPARE(w->_MOD_(), 0);

        // F5 in idle; the customer found by name; he owes 80,00 (the local balance,
        // no back office here); he pays 100,00 in cash.
        QString nome, aPagar, troco;
        rot->quando<TFCliPsq>("pesquisa de clientes", [](TFCliPsq& p) {
            digita(p.edtCli, "JOAO");
            tecla(p.edtCli, Qt::Key_Return);
            Foto(&p, "clientes");
            tecla(p.dbgCli, Qt::Key_Return);
        });
        rot->quando<TfPagRec>("recebimento", [&](TfPagRec& f) {
            QTRY_VERIFY(f.labRecCliNom->text().contains("JOAO"));
            nome = f.labRecCliNom->text();
            aPagar = f.edtRecTotCup->text();
            tecla(&f, Qt::Key_Return);
            tecla(&f, Qt::Key_F4);
            digita(&f, "100");
            Foto(&f, "recebimento");
            tecla(&f, Qt::Key_Return);
            troco = f.labRecRst->text() + " " + f.labRecRstVal->text();
        });
        aperta(Qt::Key_F5);
        semSobras();
        QCOMPARE(nome, QString("Nome : JOAO DA SILVA"));
        QCOMPARE(aPagar, QString("80,00"));
        QCOMPARE(troco, QString("TROCO 20,00"));
        QCOMPARE(w->_MOD_(), 0);
        auto pag = sql("select PagEsp,PagVal,PagTip,PagCli from cdpag000 where PagTip='R' order by PagSeq");
        QStringList rows;
        for (; !pag->Eof(); pag->Next())
            rows << QString::fromStdString(
                pag->FieldByName("PagEsp").AsString() + " " +
                std::to_string(pag->FieldByName("PagVal").AsCurrency().Raw() / 100) + " " +
                std::to_string(pag->FieldByName("PagCli").AsInteger()));
        QCOMPARE(rows, QStringList({"DIN 10000 42", "TRC 2000 0"}));  // the change row names no customer
        const QString r = QString::fromStdString(recibo());
        QVERIFY2(r.contains("JOAO DA SILVA"), qPrintable(r));
        QVERIFY2(r.contains("Valor Pago     : R$ 80,00"), qPrintable(r));
        QVERIFY2(r.contains("Sem Saldo Devedor"), qPrintable(r));
    }
};

QTEST_MAIN(TstE2E)
#include "tst_e2e.moc"
