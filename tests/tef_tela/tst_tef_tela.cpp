// The card payment (TEF) at the till, by keys, as a cashier does it: the main window
// wired to its screens as the program wires them, the real dialogs, the real fiscal core
// printing the non-fiscal receipt to a file, the payment-manager simulator answering.
// F10, F7, Enter: approved, the voucher printed, the sale concluded and the card
// confirmed; denied: the screen stays with the amount still due. The card
// administration entry of the operation menu.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "common/Funcoes.h"
#include "common/Paths.h"
#include "fiscal/uEcf.h"
#include "frontend/base/OperadorQt.h"
#include "frontend/dialogs/uMsgNPara.h"
#include "frontend/dialogs/uMsgQPara.h"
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
#include "tests/tef/SimuladorTef.h"

namespace {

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

// The cashier at the modal windows: each step waits for a window of its kind and works
// it by keys; a window nobody expected is noted and closed with Escape.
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
        // A dialog already served that is on top again (the one below a message that just
        // closed) is still the step it was.
        if (!m) return;
        for (const auto& v : vistos_)
            if (v == m) return;
        vistos_.push_back(m);
        if (!passos.empty() && passos.front().serve(m)) {
            Passo p = passos.front();
            passos.pop_front();
            feitos << p.nome;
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
    std::vector<QPointer<QWidget>> vistos_;
};

QWidget* foco(QWidget* w) { return w->focusWidget() ? w->focusWidget() : w; }
void tecla(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(foco(w), k, m);
}
void digita(QWidget* w, const QString& t) {
    for (QChar c : t) QTest::keyClicks(foco(w), QString(c));
}

// The notices on screen (non-modal, closing by themselves).
QList<TfMessNPara*> Avisos() {
    QList<TfMessNPara*> r;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = dynamic_cast<TfMessNPara*>(w); a && a->isVisible()) r << a;
    return r;
}

}  // namespace

class TstTefTela : public QObject {
    Q_OBJECT
    std::unique_ptr<InstalacaoTeste> inst;
    std::unique_ptr<SimuladorTef> sim;
    std::unique_ptr<TFMain> w;
    std::unique_ptr<Roteiro> rot;

    void prepara() {
        inst = std::make_unique<InstalacaoTeste>(true);
        DefineOperador(std::make_shared<TOperadorQt>());
        sim = std::make_unique<SimuladorTef>(Caminhos::Raiz() + "/gp");
        sim->Inicia();
        Grava(Caminhos::ConfigIni(),
              "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\nTAMMAXLIN=48\nLINFIMCUP=0\n"
              "[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\nCOLUNAS=48\nESPACO ENTRE CUPONS=0\n"
              "[SISTEMA]\nFILIAL=1\nPDV=3\n[GAVETA]\nTEMPO DE ESPERA=1\n"
              "[TEF]\nTIPO=TEFDIAL\nPASTA REQ=" +
                  sim->Req() + "\nPASTA RESP=" + sim->Resp() + "\nTEMPO STATUS=3\nTEMPO RESPOSTA=5\n");
        Grava(Caminhos::CabecDat(), "MERCADO ZORBAL\nCNPJ 12.345.678/0001-95\n");
        TSQLiteConexao ite(Caminhos::TavriIte());
        ite.Executa(
            "insert into cdicm000 (IcmCod,IcmDsc,IcmAlq,IcmBas,IcmImp) values (1,'TRIB 18',18,100,'18')");
        ite.Executa(
            "insert into cdite000 "
            "(IteCod,IteInt,IteDsc,IteDsd,IteUnd,IteTip,IteGrp,IteVnd,IteVnp,IteImp,IteNCM,"
            "IteEmb,IteBai) values (?,?,?,'','UN','N','B',?,?,1,'10063021',1,1)",
            {789100000001LL, 1, "ARROZ TIPO 1 5KG", 24.90, 24.90});
        TSQLiteConexao dat(Caminhos::TavriDat());
        dat.Executa("insert into cdusu000 (UsuCod,UsuNom,UsuNiv,UsuSen) values ('007','MARIA',5,?)",
                    {SenhaCifrada(kSenha)});
        // The payment kinds the screen offers: cash and the card terminal.
        dat.Executa("update cdsis000 set SisPagDin='DINHEIRO'");
    }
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
    void semSobras() {
        QVERIFY2(rot->inesperados.isEmpty(), qPrintable(rot->inesperados.join(" | ")));
        const QString falta = rot->passos.empty() ? QString() : rot->passos.front().nome;
        QVERIFY2(falta.isEmpty(), qPrintable("não apareceu: " + falta));
    }
    std::string recibo() {
        return zorbal::escpos::DecodificarEscPos(LeArquivo(Caminhos::Tmp() + "recibo.prn"),
                                                 zorbal::escpos::TPaginaCodigo::Cp850)
            .TextoPlano();
    }
    TResultSetPtr sql(const std::string& q, const Valores& v = {}) {
        TSQLiteConexao dat(Caminhos::TavriDat());
        return dat.Consulta(q, v);
    }
    void abreCaixaEVende() {
        rot->quando<TFMenuCmd>("menu de operações", [](TFMenuCmd& m) { tecla(m.lstCmd, Qt::Key_Return); });
        rot->quando<TFUsu>("senha", [](TFUsu& d) {
            digita(&d, kSenha);
            tecla(&d, Qt::Key_Return);
        });
        rot->quando<TFPegVnd>("valor inicial", [](TFPegVnd& d) {
            digita(&d, "100");
            tecla(&d, Qt::Key_Return);
        });
        aperta(Qt::Key_F10, Qt::AltModifier);
        semSobras();
        if (w->_MOD_() == 0) aperta(Qt::Key_F4);
        QCOMPARE(w->_MOD_(), 1);
        escreve("789100000001");
        aperta(Qt::Key_Return);
        QCOMPARE(w->labTot->text(), QString("24,90"));
    }

  private slots:
    void cleanup() {
        rot.reset();
        if (w) w->close();
        w.reset();
        for (auto* a : Avisos()) a->close();
        if (DMCriado()) LiberaDM();
        sim.reset();
        inst.reset();
    }

    void cartaoAprovadoConcluiEConfirma() {
        prepara();
        abre();
        abreCaixaEVende();
        QString esp, titulo;
        rot->quando<TfPagVnd>("pagamento", [&](TfPagVnd& f) {
            tecla(&f, Qt::Key_F7);
            esp = f.labPagEsp->text();
            tecla(&f, Qt::Key_Return);  // 0: the whole amount due on the card
        });
        aperta(Qt::Key_F10);
        semSobras();
        QCOMPARE(esp, QString("TEF"));
        // The sale is concluded: back to the item entry with nothing on the screen.
        QCOMPARE(w->_MOD_(), 1);
        QCOMPARE(w->labTot->text(), QString());
        auto rs = sql("select TefNSU,TefSit,TefTot from cdtef000");
        QVERIFY(!rs->IsEmpty());
        const std::string nsu = rs->FieldByName("TefNSU").AsString();
        QCOMPARE(rs->FieldByName("TefSit").AsString(), std::string("T"));
        QCOMPARE(rs->FieldByName("TefTot").AsFloat(), 24.90);
        QCOMPARE(sim->Estado(nsu), std::string("confirmada"));
        const std::string r = recibo();
        QVERIFY2(r.find("COMPROVANTE DE VENDA") != std::string::npos, r.c_str());
        QVERIFY(r.find("NSU: " + nsu) != std::string::npos);
        // "Tear off the first copy": a notice counting down its three seconds, gone by itself.
        auto avisos = Avisos();
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(avisos[0]->labTit->text().startsWith("Mensagem TEF ("),
                 qPrintable(avisos[0]->labTit->text()));
        QCOMPARE(avisos[0]->labLi1->text(), QString("Por favor, destaque 1a via"));
        QTRY_VERIFY_WITH_TIMEOUT(Avisos().isEmpty(), 4500);
    }

    void cartaoNegadoTelaFicaComOValorDevido() {
        prepara();
        sim->Controle({{"modo", "nega"}, {"mensagem", "SALDO INSUFICIENTE"}});
        abre();
        abreCaixaEVende();
        QString mensagem, resta, pago, esp;
        rot->quando<TfPagVnd>("pagamento", [&](TfPagVnd& f) {
            tecla(&f, Qt::Key_F7);
            tecla(&f, Qt::Key_Return);
            // Back from the manager's refusal: nothing paid, the entry closed.
            resta = f.labPagRst->text();
            pago = f.labPagPag->text();
            esp = f.labPagEsp->isVisible() ? f.labPagEsp->text() : QString();
            tecla(&f, Qt::Key_F4);
            digita(&f, "24,90");
            tecla(&f, Qt::Key_Return);
        });
        rot->quando<TfMessQPara>("recusa", [&](TfMessQPara& d) {
            mensagem = d.labLin1->text();
            tecla(&d, Qt::Key_Escape);
        });
        aperta(Qt::Key_F10);
        semSobras();
        QCOMPARE(mensagem, QString("SALDO INSUFICIENTE"));
        QCOMPARE(esp, QString());
        QVERIFY2(pago.isEmpty() || pago == "0,00", qPrintable(pago));
        QCOMPARE(w->_MOD_(), 1);
        QVERIFY(sql("select * from cdtef000")->IsEmpty());
        auto rs = sql("select PagEsp from cdpag000 where PagEsp not in ('TRC','INI')");
        QCOMPARE(rs->FieldByName("PagEsp").AsString(), std::string("DIN"));
        QCOMPARE(sim->Quantos("pendente") + sim->Quantos("confirmada"), 0);
    }

    void menuAdministradorDoTef() {
        prepara();
        abre();
        QStringList entradas;
        rot->quando<TFMenuCmd>("menu de operações", [&](TFMenuCmd& m) {
            for (int i = 0; i < m.lstCmd->count(); ++i) entradas << m.lstCmd->item(i)->text();
            auto achados = m.lstCmd->findItems("TEF ADMINISTRADOR", Qt::MatchExactly);
            if (achados.isEmpty()) {
                tecla(m.lstCmd, Qt::Key_Escape);
                return;
            }
            m.lstCmd->setCurrentItem(achados.first());
            tecla(m.lstCmd, Qt::Key_Return);
        });
        QString aviso;
        rot->quando<TfMessQPara>("aviso do gerenciador", [&](TfMessQPara& d) {
            aviso = d.labLin1->text() + "|" + d.labLin2->text();
            tecla(&d, Qt::Key_Escape);
        });
        aperta(Qt::Key_F10, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(rot->passos.empty(), 5000);
        semSobras();
        // The manager's message on two lines, no word split between them.
        QCOMPARE(aviso, QString("OPERACAO|ADMINISTRATIVA CONCLUIDA"));
        QVERIFY2(entradas.contains("TEF ADMINISTRADOR"), qPrintable(entradas.join("|")));
        QTRY_VERIFY_WITH_TIMEOUT(recibo().find("ADMINISTRATIVO - REIMPRESSAO") != std::string::npos, 3000);
        QCOMPARE(sim->Quantos("confirmada"), 1);
    }
};

QTEST_MAIN(TstTefTela)
#include "tst_tef_tela.moc"
