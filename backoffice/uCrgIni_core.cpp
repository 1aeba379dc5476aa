#include "backoffice/uCrgIni_core.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "backoffice/Token.h"
#include "backoffice/tavri.controller.servicos.factory.h"
#include "backoffice/uCrgIni_destinos.h"
#include "store/uDM.h"

namespace {

using Busca = bool (iModelServicoCargaInicial::*)(rest::IDataSetSink*);

std::string ErroServico(iModelServicoCargaInicial& srv) {
    std::string erro, native;
    srv.Servico().Erro(erro);
    srv.Servico().Native(native);
    return erro + " - " + native;
}

// Receives one dataset as it streams in and stores it row by row.
//
// The rows are stored on a thread of their own while this one goes on fetching and parsing
// the next ones: they go over in batches through a bounded queue, so the memory stays that
// of a few thousand rows whatever the table's size. The destination's connection is its
// own (opened for this download) and is used by one thread at a time: here for Inicia and
// Campos, by the storing thread from the first row until it is joined, here again for
// Confirma or Desfaz. A row the destination refuses stops the storing; the error reaches
// the reader at the next row (or at the end of the dataset) and ends the download as a
// refusal on this thread would.
class TReceptor : public rest::IDataSetSink {
  public:
    TReceptor(ICrgIniTela& tela, ICrgDestino& destino, const char* processando)
        : tela_(tela), destino_(destino), processando_(processando) {}
    ~TReceptor() override { Para(); }

    void Inicio(const rest::TCamposPtr& campos, int64_t total) override {
        tela_.Texto(kMsgTrabalhosIniciais);
        tela_.ProcessMessages();
        iniciou = true;
        destino_.Inicia(total);
        destino_.Campos(*campos);
        campos_ = campos;
        tela_.Texto(processando_);
        tela_.ProcessMessages();
        tela_.BarraMax(total > 0 ? total : 0);
        tela_.BarraPos(0);
        lote_.reserve(kLote);
        gravador_ = std::thread([this] { Grava(); });
    }
    void Linha(const rest::TLinha& linha) override {
        tela_.BarraPos(entregues_.load(std::memory_order_relaxed));
        tela_.ProcessMessages();
        std::vector<rest::TValor> v;
        v.reserve(linha.Count());
        for (size_t i = 0; i < linha.Count(); ++i) v.push_back(linha.Field(i));
        lote_.push_back(std::move(v));
        if (lote_.size() >= kLote) Entrega();
    }
    // Every row is stored before the dataset counts as received.
    void Fim() override {
        Entrega();
        {
            std::unique_lock l(m_);
            fimDados_ = true;
        }
        temTrabalho_.notify_one();
        // The screen keeps painting while the last batches go in.
        std::unique_lock l(m_);
        while (!terminou_) {
            l.unlock();
            tela_.ProcessMessages();
            l.lock();
            andou_.wait_for(l, std::chrono::milliseconds(50), [this] { return terminou_; });
        }
        l.unlock();
        gravador_.join();
        tela_.BarraPos(entregues_.load());
        if (erro_) std::rethrow_exception(erro_);
        fim = true;
    }
    // Stops the storing thread, dropping what it had not stored yet. Needed before the
    // destination is used here again (Desfaz); nothing when it is not running.
    void Para() noexcept {
        if (!gravador_.joinable()) return;
        {
            std::lock_guard l(m_);
            desiste_ = true;
        }
        temTrabalho_.notify_one();
        gravador_.join();
    }

    bool iniciou = false;
    bool fim = false;

  private:
    using Lote = std::vector<std::vector<rest::TValor>>;
    static constexpr size_t kLote = 512;     // rows per batch
    static constexpr size_t kMaxLotes = 16;  // batches waiting, at most

    // Hands the current batch to the storing thread, waiting (and painting) while the
    // queue is full; raises what the storing thread raised.
    void Entrega() {
        std::unique_lock l(m_);
        while (!erro_ && fila_.size() >= kMaxLotes) {
            l.unlock();
            tela_.ProcessMessages();
            l.lock();
            andou_.wait_for(l, std::chrono::milliseconds(50),
                            [this] { return erro_ || fila_.size() < kMaxLotes; });
        }
        if (erro_) {
            auto e = erro_;
            l.unlock();
            Para();
            tela_.BarraPos(entregues_.load());
            std::rethrow_exception(e);
        }
        if (lote_.empty()) return;
        fila_.push_back(std::move(lote_));
        lote_ = Lote();
        lote_.reserve(kLote);
        l.unlock();
        temTrabalho_.notify_one();
    }

    // The storing thread.
    void Grava() {
        for (;;) {
            Lote lote;
            {
                std::unique_lock l(m_);
                temTrabalho_.wait(l, [this] { return desiste_ || fimDados_ || !fila_.empty(); });
                if (desiste_ || fila_.empty()) break;  // given up, or every batch stored
                lote = std::move(fila_.front());
                fila_.pop_front();
            }
            andou_.notify_one();
            try {
                for (const auto& v : lote) {
                    // The bar counts the row being stored, refused or not.
                    entregues_.fetch_add(1, std::memory_order_relaxed);
                    destino_.Grava(rest::TLinha(*campos_, v));
                }
            } catch (...) {
                std::lock_guard l(m_);
                erro_ = std::current_exception();
                break;
            }
        }
        {
            std::lock_guard l(m_);
            terminou_ = true;
        }
        andou_.notify_one();
    }

    ICrgIniTela& tela_;
    ICrgDestino& destino_;
    const char* processando_;
    rest::TCamposPtr campos_;
    Lote lote_;  // being filled by the reader

    std::thread gravador_;
    std::mutex m_;
    std::condition_variable temTrabalho_, andou_;
    std::deque<Lote> fila_;
    bool fimDados_ = false, desiste_ = false, terminou_ = false;
    std::exception_ptr erro_;
    std::atomic<int64_t> entregues_{0};  // rows handed to the destination
};

}  // namespace

// One table of the back office: how it is fetched, what the screen says, where it goes.
struct TCrgIni::TDescarga {
    Busca busca;
    const char* obtendo;
    const char* processando;
    const char* prefixoLog;
    std::function<ICrgDestinoPtr(const TCrgIni&)> destino;
};

std::string MsgFimCarga(bool sucesso) {
    return std::string("Carga executada com ") + (sucesso ? "Sucesso" : "Erros") + " <ESC>";
}

void TCrgIni::MostraTexto(const std::string& texto) {
    FTela.Texto(texto);
    FTela.ProcessMessages();
}

void TCrgIni::Falha() {
    MostraTexto(kMsgFalhaCarga);
    FTela.BarraPos(0);
}

int TCrgIni::Baixa(const TDescarga& d, iModelServicoCargaInicial& srv) {
    MostraTexto(d.obtendo);
    ICrgDestinoPtr destino = d.destino(*this);
    TReceptor receptor(FTela, *destino, d.processando);
    std::string erro;
    try {
        if (!(srv.*d.busca)(&receptor))
            erro = ErroServico(srv);
        else if (!receptor.iniciou || !receptor.fim)
            erro = "Tabela não recebida do servidor";  // an "OK" without the dataset replaces nothing
        else
            destino->Confirma();
    } catch (const std::exception& e) {
        erro = e.what();
    } catch (...) {
        erro = "Erro desconhecido";
    }
    if (erro.empty()) return 0;
    // The table keeps its old rows: the deletion and whatever arrived go back.
    receptor.Para();
    destino->Desfaz();
    // "Obtendo Itens do Servidor..." -> "Itens"
    std::string oque = d.obtendo;
    if (oque.rfind("Obtendo ", 0) == 0) oque = oque.substr(8);
    if (const auto p = oque.find(" do Servidor"); p != std::string::npos) oque.resize(p);
    FOQue = oque;
    FMotivo = erro;
    Falha();
    FDM.GravaLog(d.prefixoLog + erro);
    return -1;
}

int TCrgIni::Grupo(const TDescarga* const* descargas, int n, iModelServicoCargaInicial& srv) {
    for (int i = 0; i < n; ++i)
        if (Baixa(*descargas[i], srv) < 0) return -1;
    return 0;
}

int TCrgIni::GrupoItens(iModelServicoCargaInicial& srv) {
    static const TDescarga itens{&iModelServicoCargaInicial::Produtos, "Obtendo Itens do Servidor...",
                                 "Processando Itens...", "Abrindo arquivo de Carga (Produtos) : ",
                                 [](const TCrgIni& c) { return DestinoProdutos(c.DspFiscal); }};
    static const TDescarga icms{
        &iModelServicoCargaInicial::ICMS, "Obtendo ICMS do Servidor...", "Processando Icms...",
        "Abrindo arquivo de Carga (ICMS) : ", [](const TCrgIni&) { return DestinoIcms(); }};
    static const TDescarga unidades{
        &iModelServicoCargaInicial::Unidades, "Obtendo Unidades do Servidor...", "Processando Unidades...",
        "Abrindo arquivo de Carga : ", [](const TCrgIni&) { return DestinoUnid(); }};
    static const TDescarga* const grupo[] = {&itens, &icms, &unidades};
    if (Grupo(grupo, 3, srv) < 0) return -1;

    MostraTexto(kMsgReparando);
    DestinoUnid()->Vacuum();

    if (!srv.CargaInicialPDVJa()) {
        std::string erro = ErroServico(srv);
        FOQue = "Confirmação da carga";
        FMotivo = erro;
        Falha();
        FDM.GravaLog(kPrefixoJaCarga + erro);
        return -1;
    }
    return 0;
}

int TCrgIni::Executa() {
    static const TDescarga clientes{
        &iModelServicoCargaInicial::Clientes, "Obtendo Clientes do Servidor...", "Processando Clientes...",
        "Abrindo arquivo de Carga de Clientes: ", [](const TCrgIni&) { return DestinoClientes(); }};
    static const TDescarga usuarios{
        &iModelServicoCargaInicial::Usuarios, "Obtendo Usuarios do Servidor...", "Processando Usuarios...",
        "Abrindo arquivo de Carga de Usuarios: ", [](const TCrgIni&) { return DestinoUsuarios(); }};
    static const TDescarga cartoes{
        &iModelServicoCargaInicial::Cartoes, "Obtendo Cartoes do Servidor...", "Processando Cartoes...",
        "Abrindo arquivo de Carga de Cartoes: ", [](const TCrgIni&) { return DestinoCartoes(); }};
    static const TDescarga motivos{
        &iModelServicoCargaInicial::Motivos, "Obtendo Motivos do Servidor...", "Processando Motivos...",
        "Abrindo arquivo de Motivos: ", [](const TCrgIni&) { return DestinoMotivos(); }};
    static const TDescarga* const gClientes[] = {&clientes};
    static const TDescarga* const gUsuarios[] = {&usuarios};
    static const TDescarga* const gParametros[] = {&cartoes, &motivos};

    int resultado = 0;
    FFecha = true;
    FToken.clear();
    FOQue.clear();
    FMotivo.clear();
    try {
        FToken = PegaToken(fil, ecf, DspFiscal);
    } catch (const std::exception& e) {
        FOQue = "Acesso ao servidor";
        FMotivo = e.what();
        Falha();
        return -1;
    }
    if (FToken.empty()) {
        // The back office let us in without a token: nothing was fetched or
        // replaced, so the caller must not count this as a download.
        FFecha = false;
        return -1;
    }

    auto srv = TControllerServicoFactory::New()->CargaInicial();
    srv->Token(FToken);
    try {
        if (crg == kCrgCompleta && resultado == 0) resultado = GrupoItens(*srv);
        if ((crg == kCrgCompleta || crg == kCrgClientes) && resultado == 0)
            resultado = Grupo(gClientes, 1, *srv);
        if ((crg == kCrgCompleta || crg == kCrgUsuarios) && resultado == 0)
            resultado = Grupo(gUsuarios, 1, *srv);
        if ((crg == kCrgCompleta || crg == kCrgParametros) && resultado == 0)
            resultado = Grupo(gParametros, 2, *srv);
        FTela.BarraPos(0);
    } catch (const std::exception& e) {
        // Every download handles its own failures; this is what is left (the
        // compaction, the log file itself).
        resultado = -1;
        if (FOQue.empty()) {
            FOQue = "Carga";
            FMotivo = e.what();
        }
        Falha();
        FDM.GravaLog(e.what());
    }
    if (!FToken.empty()) Deslogar(FToken);
    MostraTexto(MsgFimCarga(resultado >= 0));
    return resultado;
}
