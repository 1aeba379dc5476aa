// TavTrfPDV: the transfer program. The main screen's clock starts it (<root>/bin/TavTrfPDV)
// every so many ticks; it sends the terminal's sales, cancellations, cash movements and
// fiscal documents not yet sent to the back office, once, and ends. Its exit status tells
// the terminal how the run went (backoffice/transferencia/uSaidaTransf.h); one line per
// run goes to <root>/log/TavTrfPDV.log.
//
//   TavTrfPDV [--lote N] [--reenvia-recusados]
//     --lote N               records per batch (50)
//     --reenvia-recusados    the records the back office refused (set aside, "R", each
//                            with its reason in the log) go again in this run: for when
//                            the cause was mended at the back office
//
// Every run's log line counts the records still set aside (de_lado=N).
//
// The installation root is TAVRI_PDV_ROOT, else ~/tavri/pdv, as for the terminal; the
// back office is config.ini's [SERVER] (address, credentials, TLS).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "backoffice/transferencia/uTransferencia.h"
#include "common/IniFile.h"
#include "common/LogRotativo.h"
#include "common/Paths.h"
#include "store/SQLiteConexao.h"

namespace {

constexpr const char* kArquivoLog = "TavTrfPDV.log";
constexpr const char* kArquivoTrava = "TavTrfPDV.lock";

std::string Agora() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%d-%m-%Y %H:%M:%S", &tm);
    return b;
}

void Registra(const std::string& texto) {
    // A log that cannot be written does not stop the transfer: the exit status still tells.
    std::error_code ec;
    std::filesystem::create_directories(Caminhos::Log(), ec);
    AnexaLog(Caminhos::Log() + kArquivoLog, Agora() + " " + texto + "\n");
}

// One copy per installation: an exclusive lock the kernel drops however the process ends.
class TTrava {
  public:
    TTrava() {
        std::error_code ec;
        std::filesystem::create_directories(Caminhos::Tmp(), ec);
        fd_ = ::open((Caminhos::Tmp() + kArquivoTrava).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        dono_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~TTrava() {
        if (fd_ >= 0) ::close(fd_);
    }
    TTrava(const TTrava&) = delete;
    TTrava& operator=(const TTrava&) = delete;
    bool Dono() const { return dono_; }

  private:
    int fd_ = -1;
    bool dono_ = false;
};

// The device kind the terminal logs in with ("SAT", "NFC", "ECF" or ""), from [ECF] MARCA.
std::string DispositivoFiscal(const std::string& marca) {
    std::string m;
    for (char c : marca) m += char(std::toupper((unsigned char)c));
    if (m == "SAT" || m == "NFC") return m;
    if (m.empty() || m == "NFISC") return "";
    return "ECF";  // a fiscal printer brand
}

}  // namespace

int main(int argc, char** argv) {
    using Transf::TSaida;
    const auto inicio = std::chrono::steady_clock::now();
    Transf::TCfgTransf cfg;
    bool reenvia = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--reenvia-recusados") reenvia = true;
        if (a == "--lote" && i + 1 < argc) {
            const long n = std::strtol(argv[++i], nullptr, 10);
            if (n > 0) cfg.maxRegistros = size_t(n);
        }
    }
    TTrava trava;
    if (!trava.Dono()) {
        Registra("outra cópia em execução");
        return int(TSaida::OutraCopia);
    }
    Transf::TResumo r;
    std::string antes;
    try {
        std::error_code ec;
        if (!std::filesystem::exists(Caminhos::TavriDat(), ec))
            throw std::runtime_error("banco de dados ausente: " + Caminhos::TavriDat());
        TIniFile ini(Caminhos::ConfigIni());
        const int filial = ini.ReadInteger("SISTEMA", "FILIAL", 1);
        const int pdv = ini.ReadInteger("SISTEMA", "PDV", 1);
        const std::string dsp = DispositivoFiscal(ini.ReadString("ECF", "MARCA", ""));
        TSQLiteConexao db(Caminhos::TavriDat());
        // The flags this program writes need no wait for the disk at each commit (the till's
        // own writes keep theirs): a power cut can only undo the last flags, whose records then
        // go again and are answered "already have it". The write lock is held for the updates
        // alone, not for an fsync, so the till never waits on the disk for the transfer.
        db.Executa("PRAGMA synchronous=NORMAL");
        // Nor does a commit of this program copy the journal back into the database (with its
        // fsyncs): the till's own commits do that, as they always have.
        db.Executa("PRAGMA wal_autocheckpoint=0");
        Transf::TMovimentoLocal local(db, filial);
        if (reenvia) antes = "reenviados " + std::to_string(local.Reenvia()) + " recusados; ";
        Transf::TRetaguardaTransf bo(filial, pdv, dsp);
        Transf::TTransferencia t(local, bo, cfg);
        r = t.Executa();
    } catch (const std::exception& e) {
        r.saida = TSaida::FalhaLocal;
        r.erro = e.what();
    }
    std::string texto = antes + Transf::LinhaLog(r, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        std::chrono::steady_clock::now() - inicio));
    for (const auto& rec : r.recusas) texto += "\n  recusado " + rec;
    Registra(texto);
    return int(r.saida);
}
