// Hostile text typed by keys into every free-text field a cashier reaches: quotes and SQL
// fragments, LIKE wildcards, a backslash, a 10,000-character string, control characters,
// what invalid UTF-8 and Windows-1252 bytes become, emoji. For each field and each text:
// the program does not crash, the databases change only where the operation itself
// writes, the field keeps only what it may hold, and a receipt that prints a typed text
// prints it as text (no printer command smuggled in by control characters).
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "accounts/clipsq/UCliPsq.h"
#include "accounts/pagrec/uPagRec.h"
#include "common/Funcoes.h"
#include "common/Paths.h"
#include "fiscal/uEcf.h"
#include "frontend/base/OperadorQt.h"
#include "frontend/dialogs/uCons.h"
#include "frontend/dialogs/uDesc.h"
#include "frontend/dialogs/uDlgBase.h"
#include "frontend/dialogs/uItePsq.h"
#include "frontend/dialogs/uMessPegDocAlcool.h"
#include "frontend/dialogs/uMessageFec.h"
#include "frontend/dialogs/uMessageSan.h"
#include "frontend/dialogs/uMsgQPara.h"
#include "frontend/dialogs/uSangria.h"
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
#include "tests/support/TecladoQt.h"

using namespace teclado;

namespace {

const char* kConfig =
    "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\nTAMMAXLIN=48\nLINFIMCUP=0\n"
    "[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\nCOLUNAS=48\nESPACO ENTRE CUPONS=0\n"
    "[RECIBOS]\nFONTE=NFISC\nRECEBIMENTO=1\nSANGRIA=1\n"
    "[SISTEMA]\nFILIAL=1\nPDV=3\n[GAVETA]\nTEMPO DE ESPERA=1\n";
const char* kSenha = "4321";

// The texts. Typed one character at a time, as keys arrive.
struct Hostil {
    const char* nome;
    QString texto;
};
std::vector<Hostil> Textos() {
    return {
        {"apostrofo", "O'BRIEN D'AVILA"},
        {"sql", "'; DELETE FROM cdusu000; --"},
        {"sql_aspas", "\" OR \"1\"=\"1"},
        {"curingas", "%_%"},
        {"barra", "C:\\TAVRI\\..\\"},
        {"longo", QString(10000, QChar('A'))},
        {"controle", QString::fromLatin1("A\x01\x07\x08\tB\x1b@\x1dV\x00C", 12)},
        {"utf8_invalido", QString::fromUtf8("\xc3\x28\xa0\xa1\xff")},
        {"cp1252", QString::fromLatin1("\x80\x93\x94\x96\x9f")},
        {"emoji", QString::fromUtf8("PÃO 🍞 É BOM 😀")},
    };
}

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

// The contents of a database, table by table, as one text per table (the tables named
// in `menos` left out): what "nothing changed" is compared on.
std::map<std::string, std::string> Conteudo(const std::string& arquivo,
                                            const std::set<std::string>& menos = {}) {
    TSQLiteConexao c(arquivo);
    std::map<std::string, std::string> r;
    auto ts = c.Consulta("select name from sqlite_master where type='table' order by name");
    std::vector<std::string> nomes;
    for (; !ts->Eof(); ts->Next()) nomes.push_back(ts->FieldByName("name").AsString());
    for (const auto& t : nomes) {
        if (menos.count(t)) continue;
        auto q = c.Consulta("select * from [" + t + "]");
        std::string s;
        for (; !q->Eof(); q->Next()) {
            for (int i = 0; i < q->FieldCount(); ++i) s += q->Field(i).AsString() + "\x1f";
            s += "\n";
        }
        r[t] = s;
    }
    return r;
}
QStringList Diferentes(const std::map<std::string, std::string>& a,
                       const std::map<std::string, std::string>& b) {
    QStringList d;
    for (const auto& [t, s] : a)
        if (!b.count(t) || b.at(t) != s) d << QString::fromStdString(t);
    for (const auto& [t, s] : b)
        if (!a.count(t)) d << QString::fromStdString(t);
    return d;
}

// What a receipt asks of the printer besides text: cuts, resets, drawer pulses, commands
// the decoder does not know. Typed text must add none of them.
QString Comandos(const std::string& bytes) {
    using namespace zorbal::escpos;
    const auto d = DecodificarEscPos(bytes, TPaginaCodigo::Cp850);
    return QString("corte=%1 inicio=%2 gaveta=%3 desconhecido=%4 qr=%5")
        .arg(d.Contar(TTipoEvento::Corte))
        .arg(d.Contar(TTipoEvento::Inicializar))
        .arg(d.Contar(TTipoEvento::Gaveta))
        .arg(d.Contar(TTipoEvento::Desconhecido))
        .arg(d.Contar(TTipoEvento::QRCode));
}
bool SoTexto(const QString& s) {
    for (QChar c : s)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0)) return false;
    return true;
}

}  // namespace

class TstHostil : public QObject {
    Q_OBJECT
    std::unique_ptr<InstalacaoTeste> inst;
    std::unique_ptr<TFMain> w;
    std::unique_ptr<Atendente> at;

    void prepara() {
        inst = std::make_unique<InstalacaoTeste>(true);
        DefineOperador(std::make_shared<TOperadorQt>());
        Grava(Caminhos::ConfigIni(), kConfig);
        Grava(Caminhos::CabecDat(), "MERCADO ZORBAL\nCNPJ 12.345.678/0001-95\n");
        TSQLiteConexao ite(Caminhos::TavriIte());
        ite.Executa(
            "insert into cdicm000 (IcmCod,IcmDsc,IcmAlq,IcmBas,IcmImp) values (1,'TRIB 18',18,100,'18')");
        const char* item =
            "insert into cdite000 "
            "(IteCod,IteInt,IteDsc,IteDsd,IteUnd,IteTip,IteGrp,IteVnd,IteVnp,IteImp,IteNCM,"
            "IteEmb,IteBai) values (?,?,?,'','UN','N',?,?,?,1,'10063021',1,1)";
        ite.Executa(item, {789100000001LL, 1, "ARROZ TIPO 1 5KG", "B", 24.90, 24.90});
        ite.Executa(item, {789100000002LL, 2, "CERVEJA LATA 350ML", "A", 4.50, 4.50});
        ite.Executa(item, {789100000003LL, 3, "O'BRIEN CAFE 500G", "B", 12.00, 12.00});
        TSQLiteConexao dat(Caminhos::TavriDat());
        dat.Executa("insert into cdusu000 (UsuCod,UsuNom,UsuNiv,UsuSen) values ('007','MARIA',5,?)",
                    {SenhaCifrada(kSenha)});
        dat.Executa(
            "insert into cdcli000 (CliCod,CliNom,CliEnd,CliBai,CliCpf,CliLim,CliSal) values "
            "(42,'JOAO D''AVILA','RUA DAS FLORES 120','CENTRO','52998224725',500,-80)");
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
        at = std::make_unique<Atendente>();
    }
    void ativa() {
        if (QApplication::activeWindow() == w.get()) return;
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    void aperta(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        ativa();
        QTest::keyClick(alvoEm(w.get()), k, m);
        QCoreApplication::processEvents();
    }
    void escreve(const QString& t) {
        ativa();
        for (QChar c : t) caractere(alvoEm(w.get()), c);
        QCoreApplication::processEvents();
    }
    // The cash opened by keys: Alt+F10, "ABRIR CAIXA", the password, 100,00.
    void abreCaixa() {
        Atendente& a = *at;
        a.quando<TFMenuCmd>([](TFMenuCmd& m) { tecla(m.lstCmd, Qt::Key_Return); });
        a.quando<TFUsu>([](TFUsu& d) {
            digita(&d, kSenha);
            tecla(&d, Qt::Key_Return);
        });
        a.quando<TFPegVnd>([](TFPegVnd& d) {
            digita(&d, "100");
            tecla(&d, Qt::Key_Return);
        });
        aperta(Qt::Key_F10, Qt::AltModifier);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY2(a.inesperados.isEmpty(), qPrintable(a.inesperados.join(" | ")));
        a.tipos.clear();
        QCOMPARE(w->labUsu->text(), QString("MARIA"));
        if (w->_MOD_() != 1) aperta(Qt::Key_F4);
        QCOMPARE(w->_MOD_(), 1);
    }
    void semInesperados() { QVERIFY2(at->inesperados.isEmpty(), qPrintable(at->inesperados.join(" | "))); }
    static void dados() {
        QTest::addColumn<QString>("texto");
        for (const auto& h : Textos()) QTest::newRow(h.nome) << h.texto;
    }

  private slots:
    void cleanup() {
        at.reset();
        if (w) w->close();
        w.reset();
        if (DMCriado()) LiberaDM();
        inst.reset();
    }

    // The code field: digits, one comma and "*" only; a letter opens the item search,
    // which takes the rest of the text as a name to look for. Nothing is sold, nothing
    // written; the field is empty and the sale still takes a real code afterwards.
    void campoDoCodigo_data() { dados(); }
    void campoDoCodigo() {
        QFETCH(QString, texto);
        prepara();
        abre();
        abreCaixa();
        const auto antes = Conteudo(Caminhos::TavriDat(), {"cdsis000"});
        const auto iteAntes = Conteudo(Caminhos::TavriIte());
        QString busca;
        bool abriuBusca = false;
        at->quando<TFItePsq>([&](TFItePsq& p) {
            abriuBusca = true;
            digita(p.edtIte, texto);
            busca = p.edtIte->text();
            tecla(p.edtIte, Qt::Key_Escape);
        });
        at->aceitaMensagens();
        // Typed until a letter opens the search, which takes the whole text; the keyboard is
        // the main window's again once the search closes, so typing on would open one search
        // per letter left.
        ativa();
        for (QChar c : texto) {
            if (abriuBusca) break;
            caractere(alvoEm(w.get()), c);
        }
        QCoreApplication::processEvents();
        aperta(Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        semInesperados();
        QVERIFY2(SoTexto(w->edtCod->text()), qPrintable(w->edtCod->text()));
        QCOMPARE(Diferentes(antes, Conteudo(Caminhos::TavriDat(), {"cdsis000"})), QStringList());
        QCOMPARE(Diferentes(iteAntes, Conteudo(Caminhos::TavriIte())), QStringList());
        // The field still works.
        aperta(Qt::Key_Escape);
        escreve("789100000001");
        aperta(Qt::Key_Return);
        QCOMPARE(w->labDsc->text(), QString("ARROZ TIPO 1 5KG"));
    }

    // The item search on its own (F3 in the idle mode): any text is a name to look for.
    void pesquisaDeItens_data() { dados(); }
    void pesquisaDeItens() {
        QFETCH(QString, texto);
        prepara();
        abre();
        QCOMPARE(w->_MOD_(), 0);
        const auto antes = Conteudo(Caminhos::TavriDat(), {"cdsis000"});
        const auto iteAntes = Conteudo(Caminhos::TavriIte());
        int linhas = -1;
        at->quando<TFItePsq>([&](TFItePsq& p) {
            digita(p.edtIte, texto);
            QCoreApplication::processEvents();
            linhas = p.grdIte->rowCount();
            tecla(p.edtIte, Qt::Key_Escape);
        });
        aperta(Qt::Key_F3);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        semInesperados();
        QVERIFY(linhas >= 0);
        QCOMPARE(Diferentes(antes, Conteudo(Caminhos::TavriDat(), {"cdsis000"})), QStringList());
        QCOMPARE(Diferentes(iteAntes, Conteudo(Caminhos::TavriIte())), QStringList());
    }

    // The password of the operator's login: refused, nothing opened.
    void senha_data() { dados(); }
    void senha() {
        QFETCH(QString, texto);
        prepara();
        abre();
        const auto antes = Conteudo(Caminhos::TavriDat(), {"cdsis000"});
        int menus = 0;
        at->quando<TFMenuCmd>(
            [&](TFMenuCmd& m) { tecla(m.lstCmd, ++menus == 1 ? Qt::Key_Return : Qt::Key_Escape); });
        QString guardada;
        at->quando<TFUsu>([&](TFUsu& d) {
            QPointer<TFUsu> p(&d);
            digita(&d, texto);
            guardada = d.edtUsu->text();
            tecla(&d, Qt::Key_Return);
            if (p && p->isVisible()) tecla(p, Qt::Key_Escape);  // asked again: give up
        });
        at->aceitaMensagens();
        aperta(Qt::Key_F10, Qt::AltModifier);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        semInesperados();
        QVERIFY2(guardada.size() <= 10, qPrintable(QString::number(guardada.size())));
        QCOMPARE(w->labUsu->text(), QString());
        QCOMPARE(Diferentes(antes, Conteudo(Caminhos::TavriDat(), {"cdsis000"})), QStringList());
    }

    // The consumer (F12): the document takes digits only and must be a CPF or CNPJ; name and
    // address take any text, and the receipt prints them as text.
    void consumidor_data() { dados(); }
    void consumidor() {
        QFETCH(QString, texto);
        prepara();
        abre();
        abreCaixa();
        escreve("789100000001");
        aperta(Qt::Key_Return);
        QCOMPARE(w->labDsc->text(), QString("ARROZ TIPO 1 5KG"));
        // First the hostile document alone: refused (digits only, then no valid document).
        QString doc;
        at->quando<TFCons>([&](TFCons& d) {
            digita(d.edtCpf, texto);
            doc = d.edtCpf->text();
            tecla(d.edtCpf, Qt::Key_Escape);
        });
        at->aceitaMensagens();
        aperta(Qt::Key_F12);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        for (QChar c : doc) QVERIFY2(c.isDigit(), qPrintable(doc));
        QCOMPARE(w->venda().ecf().ConsCpf(), std::string());
        // Then a real CPF with the text as name and address.
        at->tipos.clear();
        at->aceitaMensagens();
        at->quando<TFCons>([&](TFCons& d) {
            digita(d.edtCpf, "52998224725");
            tecla(d.edtCpf, Qt::Key_Return);
            digita(d.edtNom, texto);
            tecla(d.edtNom, Qt::Key_Return);
            digita(d.edtEnd, texto);
            tecla(d.edtEnd, Qt::Key_Return);
        });
        aperta(Qt::Key_F12);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        semInesperados();
        QCOMPARE(w->venda().ecf().ConsCpf(), std::string("52998224725"));
        const std::string nomeGuardado = w->venda().ecf().ConsNom(),
                          enderecoGuardado = w->venda().ecf().ConsEnd();
        // Paid in cash; the receipt prints and asks nothing more of the printer than a
        // receipt without a consumer does.
        at->tipos.clear();
        at->aceitaMensagens();
        at->quando<TfPagVnd>([](TfPagVnd& f) {
            tecla(&f, Qt::Key_F4);
            digita(&f, "30");
            tecla(&f, Qt::Key_Return);
        });
        aperta(Qt::Key_F10);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        semInesperados();
        const std::string recibo = LeArquivo(Caminhos::Tmp() + "recibo.prn");
        QVERIFY(!recibo.empty());
        QCOMPARE(Comandos(recibo), QString("corte=1 inicio=1 gaveta=0 desconhecido=0 qr=0"));
        const QString texto_ = QString::fromStdString(
            zorbal::escpos::DecodificarEscPos(recibo, zorbal::escpos::TPaginaCodigo::Cp850).TextoPlano());
        for (const QString& l : texto_.split('\n')) QVERIFY2(SoTexto(l), qPrintable(l));
        // What was kept of the name and address goes into the sale's records and the fiscal
        // documents (XML, where a control character is not even allowed): text only.
        QVERIFY2(SoTexto(QString::fromStdString(nomeGuardado)), nomeGuardado.c_str());
        QVERIFY2(SoTexto(QString::fromStdString(enderecoGuardado)), enderecoGuardado.c_str());
        auto r = TSQLiteConexao(Caminhos::TavriDat()).Consulta("select count(*) as n from cdusu000");
        QCOMPARE(r->FieldByName("n").AsInteger(), 1);
    }

    // The payment: the value entry keeps digits and one comma; the discount dialog too.
    void pagamento_data() { dados(); }
    void pagamento() {
        QFETCH(QString, texto);
        prepara();
        abre();
        abreCaixa();
        escreve("789100000001");
        aperta(Qt::Key_Return);
        QString valor, prc, des;
        at->aceitaMensagens();
        at->quando<TFUsu>([](TFUsu& d) {
            digita(&d, kSenha);
            tecla(&d, Qt::Key_Return);
        });
        at->quando<TFDesc>([&](TFDesc& d) {
            digita(d.edtPrc, texto);
            prc = d.edtPrc->text();
            tecla(d.edtPrc, Qt::Key_Escape);
        });
        at->quando<TfPagVnd>([&](TfPagVnd& f) {
            tecla(&f, Qt::Key_F2);
            QTRY_VERIFY(QApplication::activeModalWidget() == &f);
            tecla(&f, Qt::Key_F4);
            digita(f.edtPagVal, texto);
            valor = f.edtPagVal->text();
            tecla(f.edtPagVal, Qt::Key_Escape);
            tecla(&f, Qt::Key_Escape);
        });
        const auto antes = Conteudo(Caminhos::TavriDat(), {"cdsis000"});
        aperta(Qt::Key_F10);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY2(at->inesperados.isEmpty(), qPrintable(at->inesperados.join(" | ")));
        const QRegularExpression numero("^[0-9.,]*$");
        QVERIFY2(numero.match(valor).hasMatch(), qPrintable(valor));
        QVERIFY2(numero.match(prc).hasMatch(), qPrintable(prc));
        QCOMPARE(Diferentes(antes, Conteudo(Caminhos::TavriDat(), {"cdsis000"})), QStringList());
        QCOMPARE(w->venda().ecf().TotCup(), Currency::FromCents(2490));
    }

    // The customer search of the receivables (F5): any text is a name to look for.
    void pesquisaDeClientes_data() { dados(); }
    void pesquisaDeClientes() {
        QFETCH(QString, texto);
        prepara();
        abre();
        abreCaixa();
        aperta(Qt::Key_F10);  // empty sale: back to idle
        QCOMPARE(w->_MOD_(), 0);
        const auto antes = Conteudo(Caminhos::TavriDat(), {"cdsis000"});
        at->aceitaMensagens();
        at->quando<TFCliPsq>([&](TFCliPsq& p) {
            digita(p.edtCli, texto);
            tecla(p.edtCli, Qt::Key_Return);
            QCoreApplication::processEvents();
            tecla(p.edtCli, Qt::Key_Escape);
            if (p.isVisible()) tecla(&p, Qt::Key_Escape);
        });
        aperta(Qt::Key_F5);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        semInesperados();
        QCOMPARE(w->_MOD_(), 0);
        QCOMPARE(Diferentes(antes, Conteudo(Caminhos::TavriDat(), {"cdsis000"})), QStringList());
    }

    // The withdrawal's reason: kept to what the field holds (upper case, 30), stored as
    // typed, printed as text.
    void motivoDaSangria_data() { dados(); }
    void motivoDaSangria() {
        QFETCH(QString, texto);
        prepara();
        abre();
        abreCaixa();
        aperta(Qt::Key_F10);
        QCOMPARE(w->_MOD_(), 0);
        QString motivo;
        at->aceitaMensagens();
        at->quando<TFMenuCmd>([](TFMenuCmd& m) {
            for (int i = 0; i < m.lstCmd->count(); ++i)
                if (m.lstCmd->item(i)->text() == "SANGRIA") m.lstCmd->setCurrentRow(i);
            tecla(m.lstCmd, Qt::Key_Return);
        });
        at->quando<TFPegSng>([&](TFPegSng& d) {
            digita(d.edtMot, texto);  // the reason is selected: the text replaces it
            motivo = d.edtMot->text();
            tecla(d.edtMot, Qt::Key_Return);
            digita(d.edtVnd, "10");
            tecla(d.edtVnd, Qt::Key_Return);
            digita(d.edtUsu, kSenha);
            tecla(d.edtUsu, Qt::Key_Return);
        });
        at->quando<TFMessageSan>([](TFMessageSan& m) { digita(&m, "S"); });
        aperta(Qt::Key_F10, Qt::AltModifier);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        semInesperados();
        QVERIFY2(motivo.size() <= 30, qPrintable(QString::number(motivo.size())));
        const std::string recibo = LeArquivo(Caminhos::Tmp() + "recibo.prn");
        QVERIFY(!recibo.empty());
        QCOMPARE(Comandos(recibo).section(' ', 0, 0), QString("corte=1"));
        QVERIFY2(Comandos(recibo).endsWith("desconhecido=0 qr=0"), qPrintable(Comandos(recibo)));
        const QString impresso = QString::fromStdString(
            zorbal::escpos::DecodificarEscPos(recibo, zorbal::escpos::TPaginaCodigo::Cp850).TextoPlano());
        for (const QString& l : impresso.split('\n')) QVERIFY2(SoTexto(l), qPrintable(l));
        auto r = TSQLiteConexao(Caminhos::TavriDat()).Consulta("select count(*) as n from cdusu000");
        QCOMPARE(r->FieldByName("n").AsInteger(), 1);
    }

    // The buyer's document for an alcoholic drink.
    void documentoDoComprador_data() { dados(); }
    void documentoDoComprador() {
        QFETCH(QString, texto);
        prepara();
        abre();
        abreCaixa();
        QString doc;
        at->aceitaMensagens();
        at->quando<TFMessPegDocAlcool>([&](TFMessPegDocAlcool& d) {
            QPointer<TFMessPegDocAlcool> p(&d);
            digita(d.edtDoc, texto);
            doc = d.edtDoc->text();
            tecla(d.edtDoc, Qt::Key_Return);
            if (p && p->isVisible()) tecla(p->edtDoc, Qt::Key_Escape);  // not a document: given up
        });
        escreve("789100000002");
        aperta(Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        semInesperados();
        QVERIFY2(doc.size() <= 30, qPrintable(QString::number(doc.size())));
        QVERIFY2(SoTexto(QString::fromStdString(w->venda().ecf().ConsDoc())),
                 w->venda().ecf().ConsDoc().c_str());
        auto r = TSQLiteConexao(Caminhos::TavriDat()).Consulta("select count(*) as n from cdusu000");
        QCOMPARE(r->FieldByName("n").AsInteger(), 1);
    }
};

QTEST_MAIN(TstHostil)
#include "tst_hostil.moc"
