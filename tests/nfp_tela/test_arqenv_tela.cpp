// TFArqEnv: what the cashier sees while a day file goes up, and that Escape cannot stop it.
#include <QLabel>
#include <QProgressBar>
#include <QtTest>
#include <filesystem>

#include "common/ports/IOperador.h"
#include "frontend/arqenv/uArqEnv.h"
#include "tests/nfp/ServidoresNfp.h"
#include "tests/support/TempDir.h"

using namespace nfp_teste;

namespace {
// Records what the window shows at each pump of the transfer.
class Olheiro : public IOperador {
  public:
    TFArqEnv* janela = nullptr;
    QStringList rotulos;
    int visivel = 0;
    int escapes = 0;
    void ProcessMessages() override {
        QCoreApplication::processEvents();
        if (!janela) return;
        rotulos << janela->labFaz->text();
        if (janela->isVisible()) {
            ++visivel;
            QTest::keyClick(janela, Qt::Key_Escape);  // the cashier tries to close it
            ++escapes;
        }
    }
    bool KeyIsDown(int) override { return false; }
};
}  // namespace

class TestArqEnvTela : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        ftp = std::make_unique<ServidorFtp>(dir / "ftp");
        ftp->Inicia();
        bd = std::make_unique<ServidorMariaDB>(dir / "mariadb");
        bd->Inicia();
        olheiro = std::make_shared<Olheiro>();
        DefineOperador(olheiro);
    }
    void cleanupTestCase() {
        DefineOperador(nullptr);
        ftp.reset();
        bd.reset();
    }

    void enviaComABarraEEscapeNaoFecha() {
        TConfigNfp cfg;
        cfg.Ftp = ftp->Config();
        cfg.Banco = bd->Config();
        std::string conteudo(300000, 'E');
        Escreve(dir / "ZRB23344.53K", "E01" + std::string(112, ' ') + "000001\r\nE02" + std::string(41, ' ') +
                                          "11222333000181\r\n" + conteudo);
        TFArqEnv w(cfg, *olheiro);
        olheiro->janela = &w;
        QCOMPARE(w.labFaz->text(), QString("Transferindo Arquivo..."));
        const std::string arq = dir / "ZRB23344.53K";
        QVERIFY(w.Enviar(DissecarNFP(arq), 3, arq, FTPNFPArq(arq)));
        QVERIFY(olheiro->visivel > 0);
        QVERIFY(olheiro->escapes > 0);
        QVERIFY(olheiro->rotulos.contains("Enviando Arquivo..."));
        QCOMPARE(w.prgEnvia->value(), 100);
        QVERIFY(!w.isVisible());  // closed when done
        QCOMPARE(QString::fromStdString(Le(ftp->Home() + FTPNFPArq(arq))), QString::fromStdString(Le(arq)));
        QCOMPARE(bd->Consulta("select ArqNom from cdarq000").Linhas.size(), size_t(1));

        olheiro->rotulos.clear();
        QVERIFY(w.Delete(FTPNFPArq(arq)));
        QCOMPARE(w.labFaz->text(), QString("Excluindo Arquivo..."));
        QVERIFY(!std::filesystem::exists(ftp->Home() + FTPNFPArq(arq)));
        QVERIFY(w.Delete(FTPNFPArq(arq)));
        olheiro->janela = nullptr;
    }

    void bancoForaDoArNaoFazAJanela() {
        TConfigNfp cfg;
        cfg.Ftp = ftp->Config();
        cfg.Banco = bd->Config();
        cfg.Banco.Porta = PortaLivre();
        bool recusou = false;
        try {
            TFArqEnv w(cfg, *olheiro);
        } catch (const std::exception&) {
            recusou = true;
        }
        QVERIFY(recusou);
    }

  private:
    TempDir dir{"zorbal-arqenv"};
    std::unique_ptr<ServidorFtp> ftp;
    std::unique_ptr<ServidorMariaDB> bd;
    std::shared_ptr<Olheiro> olheiro;
};

QTEST_MAIN(TestArqEnvTela)
#include "test_arqenv_tela.moc"
