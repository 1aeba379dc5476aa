// The till for a long day, driven by keys offscreen as a cashier drives it: the catalogue,
// users and customers loaded from the back-office stand-in through the operation menu,
// then cash sessions one after another (opening, sales of three lines paid in cash, a
// customer's receivable now and then, closing), a catalogue load between sessions.
// Prints, at the start and at the end: resident memory, open file handles, the sizes of
// the databases and of the log folder, and the time per sale (mean of a window of sales),
// both elapsed and the process's CPU time: the elapsed time holds the one-second pause the
// payment screen makes for the drawer after every sale, the CPU time is the work.
//
//   bench_soak [--vendas N] [--sessoes S] [--janela W] [--receber R] [--pausa-ms P]
//              (defaults 10000 sales, 8 sessions, a window of 200, a receivable every 50 sales)
//
// Not a test: run by hand; with the drawer's pause a sale takes a little over a second.
// --pausa-ms caps every pause the screens make (the drawer's among them) at P ms, so that
// 10,000 sales fit in well under an hour; the operator port is otherwise the real one.
#include <dirent.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "ServidorBO.h"
#include "accounts/clipsq/UCliPsq.h"
#include "accounts/pagrec/uPagRec.h"
#include "backoffice/uAuth.h"
#include "common/Paths.h"
#include "fiscal/uEcf.h"
#include "frontend/base/OperadorQt.h"
#include "frontend/carga/uCrgIni.h"
#include "frontend/dialogs/uMessageFec.h"
#include "frontend/dialogs/uUsu.h"
#include "frontend/dialogs/uVnd.h"
#include "frontend/ligacoes/uLigaTelas.h"
#include "frontend/main/uMain.h"
#include "frontend/menus/uMenus.h"
#include "frontend/pagamento/uPagVnd.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/Instalacao.h"
#include "tests/support/TecladoQt.h"

using namespace teclado;
namespace fs = std::filesystem;

namespace {

const char* kConfig =
    "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\nTAMMAXLIN=48\nLINFIMCUP=0\n"
    "[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\nCOLUNAS=48\nESPACO ENTRE CUPONS=0\n"
    "[RECIBOS]\nFONTE=NFISC\nRECEBIMENTO=1\nSANGRIA=1\n"
    "[SISTEMA]\nFILIAL=1\nPDV=3\nMOSTRA FECHAMENTO=S\n[GAVETA]\nTEMPO DE ESPERA=1\n";
const char* kSenha = "9999";  // the stand-in's ADMINISTRADOR
const char* kItens[] = {"7890069593574", "7890388837632", "7893795680679"};

long RssKiB() {
    std::ifstream f("/proc/self/status");
    std::string l;
    while (std::getline(f, l))
        if (l.rfind("VmRSS:", 0) == 0) return std::stol(l.substr(6));
    return -1;
}
int Descritores() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n - 3;  // ".", ".." and the one opendir holds
}
long long Tamanho(const std::string& caminho) {
    std::error_code ec;
    long long t = 0;
    for (const char* suf : {"", "-wal", "-shm"}) {
        auto s = fs::file_size(caminho + suf, ec);
        if (!ec) t += static_cast<long long>(s);
    }
    return t;
}
long long TamanhoPasta(const std::string& pasta) {
    long long t = 0;
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(pasta, ec))
        if (e.is_regular_file(ec)) t += static_cast<long long>(e.file_size(ec));
    return t;
}

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

struct Medida {
    long rss;
    int fds;
    long long dat, ite, log;
    double msVenda, cpuVenda;
};
void Mostra(const char* quando, const Medida& m) {
    std::printf(
        "%-7s RSS %7ld KiB | fds %3d | tavri.dat %9lld B | tavri.ite %9lld B | log %8lld B | "
        "%.1f ms/venda (CPU %.1f ms)\n",
        quando, m.rss, m.fds, m.dat, m.ite, m.log, m.msVenda, m.cpuVenda);
}

// The real operator port, with its pauses capped.
class OperadorPausaCurta : public TOperadorQt {
  public:
    explicit OperadorPausaCurta(int maxMs) : maxMs_(maxMs) {}
    void Espera(int ms) override { TOperadorQt::Espera(std::min(ms, maxMs_)); }

  private:
    int maxMs_;
};

class Soak {
  public:
    explicit Soak(int pausaMs) {
        srv_.Inicia();
        DefineFonteCfgServidor([this] {
            TCfgServidor c = LeCfgServidor(Caminhos::ConfigIni());
            c.Primario = "127.0.0.1";
            c.Porta = srv_.Porta();
            return c;
        });
        inst_ = std::make_unique<InstalacaoTeste>(true);
        if (pausaMs >= 0)
            DefineOperador(std::make_shared<OperadorPausaCurta>(pausaMs));
        else
            DefineOperador(std::make_shared<TOperadorQt>());
        std::ofstream(Caminhos::ConfigIni()) << kConfig;
        std::ofstream(Caminhos::CabecDat()) << "MERCADO ZORBAL\nCNPJ 12.345.678/0001-95\n";
        CriaDM();
        w_ = std::make_unique<TFMain>(std::make_unique<TEcf>(DependenciasDoProcesso()));
        LigaTelas(*w_);
        w_->resize(1024, 768);
        w_->show();
        w_->activateWindow();
        for (int i = 0; i < 200 && w_->labPDV->text().isEmpty(); ++i) QTest::qWait(10);
        at_.quando<TFCrgIni>([](TFCrgIni&) {});  // the download runs and closes by itself
        at_.aceitaMensagens();
    }
    ~Soak() {
        w_->close();
        w_.reset();
        LiberaDM();
        DefineFonteCfgServidor(nullptr);
    }

    void aperta(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        if (QApplication::activeWindow() != w_.get()) {
            w_->activateWindow();
            for (int i = 0; i < 100 && QApplication::activeWindow() != w_.get(); ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QTest::keyClick(alvoEm(w_.get()), k, m);
        QCoreApplication::processEvents();
    }
    void escreve(const QString& t) {
        for (QChar c : t) caractere(alvoEm(w_.get()), c);
    }
    // Alt+F10 and the entry of that text.
    void menu(const QString& entrada) {
        Atendente::Faz escolhe = [entrada](QWidget* m) {
            auto* lst = static_cast<TFMenuCmd*>(m)->lstCmd;
            for (int i = 0; i < lst->count(); ++i)
                if (lst->item(i)->text() == entrada) lst->setCurrentRow(i);
            tecla(lst, lst->currentItem() && lst->currentItem()->text() == entrada ? Qt::Key_Return
                                                                                   : Qt::Key_Escape);
        };
        at_.tipos.insert(at_.tipos.begin(),
                         {[](QWidget* w) { return dynamic_cast<TFMenuCmd*>(w) != nullptr; }, escolhe});
        aperta(Qt::Key_F10, Qt::AltModifier);
        at_.tipos.erase(at_.tipos.begin());
    }
    void carga(const QString& entrada) {
        if (w_->_MOD_() == 1) aperta(Qt::Key_F10);
        menu(entrada);
    }
    void abreCaixa() {
        if (w_->_MOD_() == 1) aperta(Qt::Key_F10);
        at_.quando<TFUsu>([](TFUsu& d) {
            digita(&d, kSenha);
            tecla(&d, Qt::Key_Return);
        });
        at_.quando<TFPegVnd>([](TFPegVnd& d) {
            digita(&d, "100");
            tecla(&d, Qt::Key_Return);
        });
        menu("ABRIR CAIXA");
        at_.tipos.resize(2);
        if (w_->_MOD_() == 0) aperta(Qt::Key_F4);
    }
    void fechaCaixa() {
        if (w_->_MOD_() == 1) aperta(Qt::Key_F10);
        at_.quando<TFMessageFec>([](TFMessageFec& d) { tecla(&d, Qt::Key_S); });
        at_.quando<TFPegVnd>([](TFPegVnd& d) {
            digita(&d, "100");
            tecla(&d, Qt::Key_Return);
        });
        at_.quando<TFFechamento>([](TFFechamento& d) { tecla(&d, Qt::Key_Escape); });
        menu("FECHAR CAIXA");
        at_.tipos.resize(2);
    }
    // Three lines (one of them with a quantity), paid in cash with Enter on 0 (the amount due).
    void venda(int n) {
        if (w_->_MOD_() != 1) aperta(Qt::Key_F4);
        escreve(kItens[n % 3]);
        aperta(Qt::Key_Return);
        escreve("2*");
        escreve(kItens[(n + 1) % 3]);
        aperta(Qt::Key_Return);
        escreve(kItens[(n + 2) % 3]);
        aperta(Qt::Key_Return);
        at_.quando<TfPagVnd>([](TfPagVnd& f) {
            tecla(&f, Qt::Key_F4);
            tecla(f.edtPagVal, Qt::Key_Return);
        });
        aperta(Qt::Key_F10);
        at_.tipos.resize(2);
    }
    // F5 in idle: the soak's customer pays 10,00 of his debt in cash.
    void recebimento() {
        if (w_->_MOD_() == 1) aperta(Qt::Key_F10);
        at_.quando<TFCliPsq>([](TFCliPsq& p) {
            digita(p.edtCli, "SOAK");
            tecla(p.edtCli, Qt::Key_Return);
            tecla(p.dbgCli, Qt::Key_Return);
        });
        at_.quando<TfPagRec>([](TfPagRec& f) {
            for (int i = 0; i < 200 && f.labRecCliNom->text().isEmpty(); ++i) QTest::qWait(5);
            f.edtRecTotCup->selectAll();
            digita(f.edtRecTotCup, "10");  // pays 10,00 of what he owes
            tecla(f.edtRecTotCup, Qt::Key_Return);
            tecla(&f, Qt::Key_F4);
            tecla(&f, Qt::Key_Return);  // 0: the amount due
        });
        aperta(Qt::Key_F5);
        at_.tipos.resize(2);
    }
    void clienteDoSoak() {
        TSQLiteConexao dat(Caminhos::TavriDat());
        dat.Executa("delete from cdcli000 where CliCod=990042");
        dat.Executa(
            "insert into cdcli000 (CliCod,CliNom,CliEnd,CliBai,CliCpf,CliLim,CliSal) values "
            "(990042,'SOAK CLIENTE','RUA DAS FLORES 120','CENTRO','52998224725',500,-80000)");
    }
    Medida mede(double msVenda, double cpuVenda) {
        return {RssKiB(),
                Descritores(),
                Tamanho(Caminhos::TavriDat()),
                Tamanho(Caminhos::TavriIte()),
                TamanhoPasta(Caminhos::Log()),
                msVenda,
                cpuVenda};
    }
    Atendente& at() { return at_; }
    TFMain& tela() { return *w_; }

  private:
    ServidorBO srv_;
    std::unique_ptr<InstalacaoTeste> inst_;
    std::unique_ptr<TFMain> w_;
    Atendente at_;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int vendas = 10000, sessoes = 8, janela = 200, receber = 50, pausaMs = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--vendas")
            vendas = std::atoi(argv[i + 1]);
        else if (a == "--sessoes")
            sessoes = std::atoi(argv[i + 1]);
        else if (a == "--janela")
            janela = std::atoi(argv[i + 1]);
        else if (a == "--receber")
            receber = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--pausa-ms")
            pausaMs = std::max(0, std::atoi(argv[i + 1]));
    }
    QApplication app(argc, argv);
    Soak s(pausaMs);
    s.carga("CARGA DE USUARIOS");
    s.carga("RECEBER CARGA");
    s.carga("CARGA DE CLIENTES");
    s.clienteDoSoak();

    using Relogio = std::chrono::steady_clock;
    Medida inicio{}, fim{};
    double somaIni = 0, somaFim = 0, cpuIni = 0, cpuFim = 0;
    int feitas = 0, recebimentos = 0;
    const int porSessao = (vendas + sessoes - 1) / sessoes;
    const auto t0 = Relogio::now();
    for (int sessao = 0; sessao < sessoes && feitas < vendas; ++sessao) {
        if (sessao > 0) {
            s.carga("RECEBER CARGA");
            s.clienteDoSoak();
        }
        s.abreCaixa();
        for (int v = 0; v < porSessao && feitas < vendas; ++v, ++feitas) {
            const auto a = Relogio::now();
            const double c = CpuMs();
            s.venda(feitas);
            const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - a).count();
            const double cpu = CpuMs() - c;
            if (feitas < janela) somaIni += ms, cpuIni += cpu;
            if (feitas == janela - 1) inicio = s.mede(somaIni / janela, cpuIni / janela);
            if (feitas >= vendas - janela) somaFim += ms, cpuFim += cpu;
            if (v > 0 && v % receber == 0) {
                s.recebimento();
                ++recebimentos;
            }
        }
        s.fechaCaixa();
        std::printf("sessão %d: %d vendas até aqui, RSS %ld KiB, fds %d\n", sessao + 1, feitas, RssKiB(),
                    Descritores());
        std::fflush(stdout);
    }
    fim = s.mede(somaFim / janela, cpuFim / janela);
    const double total = std::chrono::duration<double>(Relogio::now() - t0).count();
    TSQLiteConexao dat(Caminhos::TavriDat());
    auto q = dat.Consulta("select count(*) as n from cdcup00c where PagDev<>'S'");
    std::printf(
        "\n%d vendas, %d recebimentos, %d sessões em %.0f s; documentos gravados (vendas e recebimentos): "
        "%d\n",
        feitas, recebimentos, sessoes, total, q->FieldByName("n").AsInteger());
    Mostra("início", inicio);
    Mostra("fim", fim);
    std::printf("janelas imprevistas: %lld %s\n", static_cast<long long>(s.at().inesperados.size()),
                s.at().inesperados.isEmpty() ? "" : qPrintable(s.at().inesperados.first()));
    return s.at().inesperados.isEmpty() ? 0 : 1;
}
