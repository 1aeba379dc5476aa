#pragma once
// TRawPrint: the receipt's raw path. Each job goes to a named CUPS queue as a raw
// document (no filter touches the bytes), which is what the shop's printers on the
// "Windows spooler" path expect: the printer gets exactly the bytes written.
//
// Order of calls: OpenDevice -> WriteString* -> CloseDevice (one job). NewPage has
// no meaning for a raw job and only keeps the job open. The destructor closes an
// open job. Failures call OnError with a readable message (the queue name and CUPS'
// own reason); the handler may rewrite the text, which is then kept in UltimoErro().
//
// A job may instead carry a document the queue's driver renders (SetFormato, e.g.
// "application/pdf"); the raw format stays the default.
//
// The CUPS server is the one given to the constructor ("/path/to/socket",
// "host" or "host:port"); empty means the user's default (CUPS_SERVER, client.conf).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _http_s http_t;

namespace zorbal::rawprint {

class TRawPrint {
  public:
    using TOnError = std::function<void(TRawPrint& sender, std::string& mensagem)>;

    // DeviceName starts as the server's default printer (empty when it has none or
    // the server cannot be reached); JobName starts as "rPrint".
    explicit TRawPrint(std::string servidor = {});
    ~TRawPrint();
    TRawPrint(const TRawPrint&) = delete;
    TRawPrint& operator=(const TRawPrint&) = delete;

    const std::string& DeviceName() const { return device_; }
    void SetDeviceName(std::string nome) { device_ = std::move(nome); }
    const std::string& JobName() const { return job_; }
    void SetJobName(std::string nome) { job_ = std::move(nome); }
    const std::string& Servidor() const { return servidor_; }
    // The document's MIME type; empty means raw ("application/vnd.cups-raw").
    const std::string& Formato() const { return formato_; }
    void SetFormato(std::string mime) { formato_ = std::move(mime); }
    TOnError OnError;

    bool OpenDevice();
    bool NewPage();
    bool WriteString(std::string_view bytes);
    bool CloseDevice();

    bool Aberto() const { return http_ != nullptr; }
    int JobId() const { return jobId_; }
    const std::string& UltimoErro() const { return erro_; }

    // One whole job: open, write, close. False (after OnError) when any step fails.
    bool ImprimirJob(std::string_view bytes);

    static std::string DefaultPrinter(const std::string& servidor = {});
    static std::vector<std::string> Printers(const std::string& servidor = {});

  private:
    bool Falha(const std::string& operacao);
    void Desconectar();

    std::string servidor_;
    std::string device_;
    std::string job_ = "rPrint";
    std::string formato_;
    std::string erro_;
    http_t* http_ = nullptr;
    int jobId_ = 0;
};

}  // namespace zorbal::rawprint
