#include "platform/rawprint/rPrint.h"

#include <cups/cups.h>

#include <cstdlib>

namespace zorbal::rawprint {
namespace {

// Connects to the given server ("/socket", "host", "host:port") or the default one.
http_t* Conectar(const std::string& servidor, int timeoutMs = 30000) {
    std::string host = servidor.empty() ? std::string(cupsServer()) : servidor;
    int porta = ippPort();
    if (!host.empty() && host[0] != '/') {
        const auto dois = host.rfind(':');
        if (dois != std::string::npos && host.find(':') == dois) {  // not an IPv6 literal
            porta = std::atoi(host.c_str() + dois + 1);
            host.resize(dois);
        }
    }
    return httpConnect2(host.c_str(), porta, nullptr, AF_UNSPEC, cupsEncryption(), 1, timeoutMs, nullptr);
}

std::string TextoDoUltimoErro() {
    const char* e = cupsLastErrorString();
    return e && *e ? e : "erro desconhecido do CUPS";
}

}  // namespace

TRawPrint::TRawPrint(std::string servidor) : servidor_(std::move(servidor)) {
    device_ = DefaultPrinter(servidor_);
}

TRawPrint::~TRawPrint() {
    if (Aberto()) CloseDevice();
}

bool TRawPrint::Falha(const std::string& operacao) {
    erro_ = "Impressora \"" + device_ + "\": " + operacao + ": " + TextoDoUltimoErro();
    if (OnError) OnError(*this, erro_);
    return false;
}

void TRawPrint::Desconectar() {
    if (http_) httpClose(http_);
    http_ = nullptr;
    jobId_ = 0;
}

bool TRawPrint::OpenDevice() {
    if (Aberto()) CloseDevice();
    erro_.clear();
    http_ = Conectar(servidor_);
    if (!http_) {
        erro_ = "Impressora \"" + device_ + "\": servidor de impressão " +
                (servidor_.empty() ? std::string(cupsServer()) : servidor_) + " não responde";
        if (OnError) OnError(*this, erro_);
        return false;
    }
    if (device_.empty()) {
        Desconectar();
        erro_ = "Nenhuma impressora definida e o CUPS não tem impressora padrão";
        if (OnError) OnError(*this, erro_);
        return false;
    }
    // The job title and the document name are both the job name, as a spooler shows it.
    jobId_ = cupsCreateJob(http_, device_.c_str(), job_.c_str(), 0, nullptr);
    if (jobId_ <= 0) {
        Falha("não aceitou o trabalho");
        Desconectar();
        return false;
    }
    if (cupsStartDocument(http_, device_.c_str(), jobId_, job_.c_str(),
                          formato_.empty() ? CUPS_FORMAT_RAW : formato_.c_str(), 1) != HTTP_STATUS_CONTINUE) {
        Falha("não iniciou o documento");
        cupsCancelJob2(http_, device_.c_str(), jobId_, 0);
        Desconectar();
        return false;
    }
    return true;
}

bool TRawPrint::NewPage() {
    // A raw job has no pages: the bytes are the document. Kept so callers written
    // against the page model work unchanged.
    return Aberto();
}

bool TRawPrint::WriteString(std::string_view bytes) {
    if (!Aberto()) return false;
    if (bytes.empty()) return true;
    if (cupsWriteRequestData(http_, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
        return Falha("falha ao enviar os dados");
    }
    return true;
}

bool TRawPrint::CloseDevice() {
    if (!Aberto()) return true;
    const bool ok = cupsFinishDocument(http_, device_.c_str()) <= IPP_STATUS_OK_CONFLICTING;
    if (!ok) Falha("não concluiu o trabalho");
    Desconectar();
    return ok;
}

bool TRawPrint::ImprimirJob(std::string_view bytes) {
    if (!OpenDevice()) return false;
    if (!WriteString(bytes)) {
        // The job is incomplete: cancel it rather than print half a line.
        cupsCancelJob2(http_, device_.c_str(), jobId_, 0);
        Desconectar();
        return false;
    }
    return CloseDevice();
}

std::string TRawPrint::DefaultPrinter(const std::string& servidor) {
    http_t* http = Conectar(servidor, 3000);
    if (!http) return {};
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(http, &dests);
    std::string nome;
    if (cups_dest_t* d = cupsGetDest(nullptr, nullptr, n, dests)) nome = d->name;
    cupsFreeDests(n, dests);
    httpClose(http);
    return nome;
}

std::vector<std::string> TRawPrint::Printers(const std::string& servidor) {
    std::vector<std::string> nomes;
    http_t* http = Conectar(servidor);
    if (!http) return nomes;
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(http, &dests);
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance) nomes.emplace_back(dests[i].name);
    cupsFreeDests(n, dests);
    httpClose(http);
    return nomes;
}

}  // namespace zorbal::rawprint
