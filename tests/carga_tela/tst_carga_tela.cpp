// TFCrgIni run against the back-office stand-in into a real installation.
#include <sqlite3.h>

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "ServidorBO.h"
#include "backoffice/uAuth.h"
#include "common/Paths.h"
#include "frontend/carga/uCrgIni.h"
#include "store/uDM.h"
#include "tests/support/Instalacao.h"

namespace {
// Counts rows read-only, and returns -1 when the count query gives no row.
int64_t Conta(const std::string& arquivo, const std::string& tabela) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(arquivo.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, ("select count(*) from " + tabela).c_str(), -1, &st, nullptr);
    int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}
}  // namespace

class TstCargaTela : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        inst_ = std::make_unique<InstalacaoTeste>();
        CriaDM();
        DefineFonteCfgServidor([this] {
            TCfgServidor c = LeCfgServidor(Caminhos::ConfigIni());
            c.Primario = "127.0.0.1";
            c.Porta = srv_.Porta();
            return c;
        });
    }
    void cleanup() {
        srv_.Para();
        DefineFonteCfgServidor(nullptr);
        LiberaDM();
        inst_.reset();
    }

    // Checks the window's fixed size and look: frameless, opacity 190/255, and a centered navy
    // label at 16 px.
    void janela() {
        srv_.Inicia();
        TFCrgIni f;
        QCOMPARE(f.size(), QSize(473, 265));
        QVERIFY(f.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(qRound(f.windowOpacity() * 255), 190);
        QCOMPARE(f.labCrg->alignment(), Qt::AlignCenter);
        QCOMPARE(f.labCrg->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        QCOMPARE(f.labCrg->font().pixelSize(), 16);
    }

    void execucao_data() {
        QTest::addColumn<int>("crg");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("resultado");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<qint64>("itens");
        QTest::addColumn<qint64>("clientes");
        QTest::addColumn<QString>(
            "aviso");  // the start of the message after a failed run; "-": not looked at
        QTest::newRow("completa") << 0 << QStringList() << 0 << "Carga executada com Sucesso <ESC>"
                                  << qint64(3000) << qint64(400) << "";
        // crg 1 runs only customers, so the fresh installation keeps 0 items.
        QTest::newRow("clientes") << 1 << QStringList() << 0 << "Carga executada com Sucesso <ESC>"
                                  << qint64(0) << qint64(400) << "";
        QTest::newRow("itens-falham") << 0 << QStringList{"--fault", "http=500@ProdutosCargaInicialPDV"} << -1
                                      << "Carga executada com Erros <ESC>" << qint64(0) << qint64(0)
                                      << "Carga não concluída: Itens (dados anteriores mantidos)|";
        // Items stored earlier in the same run stay at 3000, while the truncated customers leave
        // 0.
        QTest::newRow("clientes-truncados")
            << 0 << QStringList{"--fault", "truncado@ClientesCargaInicialPDV"} << -1
            << "Carga executada com Erros <ESC>" << qint64(3000) << qint64(0)
            << "Carga não concluída: Clientes (dados anteriores mantidos)|";
        QTest::newRow("credenciais")
            << 0 << QStringList{"--fault", "credenciais"} << -1 << "Ocorreram erros na Carga - <ESC>"
            << qint64(0) << qint64(0)
            << "Carga não concluída: Acesso ao servidor (dados anteriores mantidos)|";
        QTest::newRow("sem-token") << 0 << QStringList{"--fault", "token-vazio"} << -1
                                   << "Ocorreram erros na Carga - <ESC>" << qint64(0) << qint64(0) << "-";
    }
    // The window runs by itself when shown and closes when the run returns.
    void execucao() {
        QFETCH(int, crg);
        QFETCH(QStringList, args);
        QFETCH(int, resultado);
        QFETCH(QString, texto);
        QFETCH(qint64, itens);
        QFETCH(qint64, clientes);
        QFETCH(QString, aviso);
        std::vector<std::string> extra;
        for (auto& a : args) extra.push_back(a.toStdString());
        srv_.Inicia(extra);
        TFCrgIni f;
        f.crg = crg;
        f.fil = 1;
        f.ecf = 3;
        f.DspFiscal = "SAT";
        // exec returns when the run finishes, since the window runs itself when shown.
        int r = f.exec();
        QCOMPARE(f.Resultado(), resultado);
        // Only a successful run ends as Accepted.
        QCOMPARE(r, resultado == 0 ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QVERIFY(!f.isVisible());
        QCOMPARE(f.labCrg->text(), texto);
        QCOMPARE(f.pgCrg->value(), 0);
        QCOMPARE(Conta(Caminhos::Dat() + "tavri.ite", "cdite000"), itens);
        QCOMPARE(Conta(Caminhos::Dat() + "tavri.dat", "cdcli000"), clientes);
        QVERIFY2(srv_.Estado()["tokens"].empty(), "every token handed out is released");
        const auto& msgs = inst_->operador->mensagens;
        if (aviso.isEmpty()) {
            QVERIFY(msgs.empty());
        } else if (aviso != "-") {
            QVERIFY(!msgs.empty());
            const QString m = QString::fromStdString(msgs.back());
            // The message must start with aviso and carry more text after it.
            QVERIFY2(m.startsWith(aviso) && m.size() > aviso.size(), qPrintable(m));  // the reason follows
        }
    }

    // Escape during the run is held until the run ends; the screenshot is taken mid-run.
    void escapeDuranteACarga() {
        srv_.Inicia();
        TFCrgIni f;
        f.crg = 0;
        f.DspFiscal = "NFC";
        bool apertou = false, visivelDepois = false;
        // Sends Escape once, at the customers step. The window must still be visible right after,
        // because the key waits until the run ends.
        connect(&f, &TFCrgIni::textoMostrado, &f, [&](const QString& t) {
            if (t == "Processando Clientes..." && !apertou) {
                apertou = true;
                QTest::keyClick(&f, Qt::Key_Escape);
                visivelDepois = f.isVisible();
            }
        });
        QTimer foto;
        bool fotografou = false;
        connect(&foto, &QTimer::timeout, &f, [&] {
            // Takes one screenshot, once the bar has passed 1000 while items are still being
            // processed.
            if (!fotografou && f.pgCrg->value() > 1000 && f.labCrg->text() == "Processando Itens...") {
                fotografou = true;
                std::filesystem::create_directories(std::string(ZORBAL_BINARY_DIR) + "/docs/screens");
                f.grab().save(QString(ZORBAL_BINARY_DIR) + "/docs/screens/carga.png");
            }
        });
        foto.start(5);
        QCOMPARE(f.exec(), int(QDialog::Accepted));
        QVERIFY(apertou);
        QVERIFY(visivelDepois);
        QCOMPARE(f.Resultado(), 0);
        QVERIFY(Conta(Caminhos::Dat() + "tavri.dat", "cdmot000") > 0);
        // More than 2900 rather than 3000, because the NFC device filters out items without NCM.
        QVERIFY(Conta(Caminhos::Dat() + "tavri.ite", "cdite000") > 2900);
    }

  private:
    std::unique_ptr<InstalacaoTeste> inst_;
    ServidorBO srv_;
};

QTEST_MAIN(TstCargaTela)
#include "tst_carga_tela.moc"
