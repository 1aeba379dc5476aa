// How long the screens take to answer each key of a whole sale, offscreen, on a real
// installation with the non-fiscal receipt printing to a file. Target: every key under
// 50 ms. The operator port is the scripted one, so the deliberate waits of the end of a
// sale (the second before the drawer check, the change shown for a while) are not timed.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "common/Paths.h"
#include "fiscal/uEcf.h"
#include "frontend/main/uMain.h"
#include "frontend/pagamento/uAbrePagamento.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/Instalacao.h"

namespace {
struct Medida {
    std::string tecla;
    double ms;
};
std::vector<Medida> medidas;

void Aperta(QWidget* janela, int tecla, const std::string& nome, const QString& texto = {}) {
    QWidget* alvo = QApplication::activeModalWidget();
    if (!alvo) alvo = janela;
    if (QWidget* f = QApplication::focusWidget(); f && f->window() == alvo->window()) alvo = f;
    QElapsedTimer t;
    t.start();
    if (!texto.isEmpty())
        QTest::keyClicks(alvo, texto);
    else
        QTest::keyClick(alvo, Qt::Key(tecla));
    QCoreApplication::processEvents();
    medidas.push_back({nome, double(t.nsecsElapsed()) / 1e6});
}
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstalacaoTeste inst(true);
    std::ofstream(Caminhos::ConfigIni(), std::ios::trunc)
        << "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\n[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\n"
           "[SISTEMA]\nFILIAL=1\nPDV=3\n";
    {
        TSQLiteConexao ite(Caminhos::TavriIte());
        ite.Executa(
            "insert into cdicm000 (IcmCod,IcmDsc,IcmAlq,IcmBas,IcmImp) values (1,'TRIB 18',18,100,'18')");
        for (int i = 1; i <= 10; ++i)
            ite.Executa(
                "insert into cdite000 (IteCod,IteInt,IteDsc,IteDsd,IteUnd,IteTip,IteGrp,IteVnd,IteVnp,IteImp,"
                "IteNCM,IteEmb,IteBai) values (?,?,?,'','UN','N','B',?,?,1,'22030000',1,1)",
                {789100000000LL + i, i, "ITEM " + std::to_string(i), 3.5 * i, 3.5 * i});
        TSQLiteConexao dat(Caminhos::TavriDat());
        dat.Executa("insert into cdusu000 (UsuCod,UsuNom,UsuNiv) values ('007','MARIA',5)");
        dat.Executa("update cdsis000 set SisUsu='007', SisDHA='20260305080000', SisMod=0");
    }
    CriaDM();
    TFMain w(std::make_unique<TEcf>(DependenciasDoProcesso()));
    w.resize(1024, 768);
    w.show();
    QTest::qWaitForWindowExposed(&w);
    for (int i = 0; i < 50 && w.labPDV->text().isEmpty(); ++i) QTest::qWait(20);

    bool pago = false;
    w.aoPagamento = [&] {
        // The keys of the payment screen, sent once it is in front.
        QTimer::singleShot(0, [&] {
            medidas.push_back({"F10 (até a tela de pagamento)", -1});
            Aperta(&w, Qt::Key_F4, "F4 dinheiro");
            for (QChar c : QString("300"))
                Aperta(&w, 0, std::string("dígito ") + char(c.unicode()), QString(c));
            Aperta(&w, Qt::Key_Return, "Enter (paga, troco, conclui)");
        });
        auto r = AbrePagamento(w.venda().ecf(), &w, 90, {});
        pago = r.ok;
        return r.ok;
    };

    Aperta(&w, Qt::Key_F4, "F4 abre venda");
    for (int i = 1; i <= 10; ++i) {
        for (QChar c : QString::number(789100000000LL + i))
            Aperta(&w, 0, "item " + std::to_string(i) + " dígito " + std::string(1, char(c.unicode())),
                   QString(c));
        Aperta(&w, Qt::Key_Return, "Enter item " + std::to_string(i));
    }
    QElapsedTimer t10;
    t10.start();
    Aperta(&w, Qt::Key_F10, "F10 (tela inteira, do abrir ao fechar)");

    std::vector<double> v;
    for (auto& m : medidas) {
        if (m.ms < 0) continue;
        if (m.tecla.find("dígito") == std::string::npos)
            std::printf("%-44s %8.2f ms\n", m.tecla.c_str(), m.ms);
        if (m.tecla.rfind("F10", 0) != 0) v.push_back(m.ms);
    }
    std::sort(v.begin(), v.end());
    const double mediana =
        v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
    std::printf("\nvenda paga: %s; teclas medidas: %zu; mediana %.2f ms; máxima %.2f ms; alvo < 50 ms\n",
                pago ? "sim" : "NÃO", v.size(), mediana, v.empty() ? 0 : v.back());
    LiberaDM();
    return pago ? 0 : 1;
}
