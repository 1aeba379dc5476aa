// Program entry and the composition root: one terminal per installation, the splash,
// both database migrations in order, the data module, the fiscal core built from what the
// program owns (root, clock, operator port, devices, the data module), then the main
// window it is handed to and the message loop.
#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/OpcoesLinha.h"
#include "app/uSplash.h"
#include "backoffice/uDMRetaguarda.h"
#include "common/Paths.h"
#include "entities/uAtualizaBanco.h"
#include "fiscal/IDispositivos.h"
#include "fiscal/uEcf.h"
#include "frontend/base/KeyTracker.h"
#include "frontend/base/OperadorQt.h"
#include "frontend/dialogs/logic/RegrasDialogos.h"
#include "frontend/ligacoes/uLigaTelas.h"
#include "frontend/main/uMain.h"
#include "frontend/speech/uFalaConsulta.h"
#include "platform/os/InstanciaUnica.h"
#include "platform/os/SistemaLinux.h"
#include "store/uDM.h"
#include "store/uInstalacao.h"

namespace {

constexpr const char* kPedidoMostrar = "MOSTRAR\n";

void registra(const std::string& linha) {
    std::ofstream f(Caminhos::Log() + "pdv.log", std::ios::app);
    char quando[32];
    std::time_t t = std::time(nullptr);
    std::strftime(quando, sizeof quando, "%d-%m %H:%M:%S", std::localtime(&t));
    f << quando << " " << linha << "\n";
}

// A second start: ask the running terminal to come to the front, then leave.
int pedeParaMostrar(const TInstanciaUnica& inst) {
    QLocalSocket s;
    s.connectToServer(QString::fromStdString(inst.NomeCanal()));
    if (s.waitForConnected(2000)) {
        s.write(kPedidoMostrar);
        s.waitForBytesWritten(2000);
        s.waitForReadyRead(2000);
        s.disconnectFromServer();
    }
    return 0;
}

// The transfer program is started from <root>/bin. An installation made by the Debian
// package (the program in /usr/lib/zorbal-pdv) or from a build tree (tools/tav-trf-pdv)
// gets a link there to the program that came with this terminal, unless one is there
// already (a program of the installer's own is never replaced).
void LigaProgramaTransf() {
    namespace fs = std::filesystem;
    const fs::path destino = Caminhos::Bin() + "TavTrfPDV";
    std::error_code ec;
    if (fs::exists(fs::symlink_status(destino, ec))) return;
    const std::string dir = QCoreApplication::applicationDirPath().toStdString();
    for (const std::string& origem :
         {dir + "/../lib/zorbal-pdv/TavTrfPDV", dir + "/../tools/tav-trf-pdv/TavTrfPDV"}) {
        if (!fs::exists(origem, ec)) continue;
        fs::create_symlink(fs::canonical(origem, ec), destino, ec);
        if (ec) registra("Programa de transferência não ligado: " + ec.message());
        return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The command line first: --help, --version and a wrong option need no display.
    {
        const TOpcoesLinha op =
            LeOpcoesLinha(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
        switch (op.acao) {
            case TOpcoesLinha::Acao::Ajuda:
                std::cout << TextoAjuda("zorbal-pdv") << std::flush;
                return std::cout ? 0 : 1;
            case TOpcoesLinha::Acao::Versao:
                std::cout << TextoVersao("zorbal-pdv") << std::flush;
                return std::cout ? 0 : 1;
            case TOpcoesLinha::Acao::Erro:
                std::cerr << "zorbal-pdv: " << op.erro << "\n"
                          << "Use 'zorbal-pdv --help' para ver as opções.\n";
                return kSaidaUsoErrado;
            case TOpcoesLinha::Acao::Iniciar:
                break;
        }
    }
    QApplication app(argc, argv);
    app.setApplicationName("ZORBAL PDV");
    app.setQuitOnLastWindowClosed(true);

    const std::string raiz = Caminhos::Raiz();
    TInstanciaUnica instancia(raiz);
    if (!instancia.Primeira()) return pedeParaMostrar(instancia);

    auto sistema = std::make_shared<TSistemaLinux>();
    DefineSistema(sistema);
    TKeyTracker::instancia().instala();

    TFSplash splash;
    auto operador = std::make_shared<TOperadorQt>();
    operador->aoStatus = [&](const std::string& t) {
        QString q = QString::fromStdString(t);
        splash.Mostra(q, q.toUpper().contains("ERRO"));
    };
    operador->aoErro = [&] { splash.MostraErro(); };
    DefineOperador(operador);
    splash.show();
    splash.repaint();
    app.processEvents();

    std::unique_ptr<TFMain> FMain;
    QLocalServer canal;
    try {
        if (!Instalacao::BancosExistem()) Instalacao::CriaSeNecessario();
        TAtualizaBanco atualiza;
        if (!atualiza.AtualizaDat()) return 1;
        if (!atualiza.AtualizaIte()) return 1;
        LigaProgramaTransf();

        // The data module, then the fiscal core on it, then the main screen it is handed to.
        CriaDM();
        InstalaRetaguardaDM(*sistema, TPastas(raiz));
        TDependenciasEcf deps;
        deps.raiz = raiz;
        deps.operador = operador;
        deps.sistema = sistema;
        deps.dispositivos = FabricaDoPrograma(TPastas(raiz));  // the real devices this build carries
        LigaAoDM(deps, DM());
        FMain = std::make_unique<TFMain>(std::make_unique<TEcf>(std::move(deps)));
    } catch (const std::exception& e) {
        registra(std::string("Falha na partida: ") + e.what());
        std::string msg = e.what();
        if (QString::fromStdString(msg).toUpper().contains("ERRO"))
            TAtualizaBanco::Fala(msg);
        else
            TAtualizaBanco::Fala("Erro : " + msg);
        return 1;
    }
    FMain->aoFalarPreco = FalaConsulta(RegrasDialogos::PastaVoz);
    FMain->aoPronta = [](const std::string& linha) { registra(linha); };
    LigaTelas(*FMain);
    QObject::connect(&canal, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* c = canal.nextPendingConnection()) {
            QObject::connect(c, &QLocalSocket::readyRead, c, [c, &FMain] {
                if (c->readAll().startsWith("MOSTRAR")) {
                    registra("Outra partida pediu a janela: trazida para a frente");
                    FMain->TrazParaFrente();
                    c->write("OK\n");
                    c->flush();
                }
            });
            QObject::connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
        }
    });
    QLocalServer::removeServer(QString::fromStdString(instancia.NomeCanal()));
    canal.listen(QString::fromStdString(instancia.NomeCanal()));

    splash.hide();
    FMain->OcupaTela();
    registra("Terminal aberto");
    if (std::getenv("ZORBAL_PDV_SAIR_AO_ABRIR")) QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
