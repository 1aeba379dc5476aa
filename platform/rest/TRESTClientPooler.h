#pragma once
// The HTTP side of an event call: connection settings and one synchronous
// POST per event. The wire format is written down in docs/backoffice-protocol.md.
//
// Every call is independent (no connection, cookie or client object survives
// it). The answer is parsed while it arrives; datasets reach their sinks row
// by row. While waiting the operator port's ProcessMessages() runs, so the
// screen keeps painting; the calling code stays sequential.
#include <string>
#include <string_view>

#include "platform/rest/TDWParams.h"

namespace rest {

enum class TTipoRequest { Http, Https };
enum class TEncoding { ASCII, UTF8, ANSI };

// "ASCII" / "UTF8" / "ANSI" in any letter case; anything else is ASCII.
TEncoding EncodingDeNome(const std::string& nome);
// Name sent on the wire: "ASCII", "UTF-8", "ANSI".
const char* NomeEncoding(TEncoding e);

struct TRESTClientPoolerCfg {
    std::string Host;
    int Porta = 0;
    std::string UrlPath;  // "" or "/tavri/ZrbLogin.cgi"
    std::string UserName;
    std::string Password;
    bool AutenticacaoBasica = false;
    TTipoRequest TipoRequest = TTipoRequest::Http;
    bool VerificaCertificado = true;  // TLS peers are verified unless a setting says otherwise
    std::string ArquivoCA;            // extra CA bundle (a back office with its own certificate)
    int RequestTimeOut = 10000;       // ms, for the whole call
    std::string WelcomeMessage;
    TEncoding Encoding = TEncoding::ASCII;
    bool DataCompression = true;  // ask for compressed answers (Accept-Encoding)
    std::string UserAgent;
    // When set, one line per call is appended here (never credentials or values).
    std::string ArquivoLog;
};

// Reads one whole answer body held in memory, exactly as Executa reads it from
// the network (the same reader, the same checks): out-parameters and dataset
// sinks get their values. Returns the answer's result text in `result`, or the
// message of a malformed answer in `erro` (then false). An exception raised by a
// dataset sink is passed on to the caller.
bool LeResposta(std::string_view corpo, TDWParams& params, std::string& result, std::string& erro);

class TRESTClientPooler {
  public:
    TRESTClientPoolerCfg Cfg;

    // Sends the event and reads the answer into the out-parameters. Never
    // raises for transport, HTTP or format failures: erro gets the message and
    // native is left as it was. On an answer that went through, native gets
    // the answer's result text. Returns erro.empty(). An exception raised by a
    // dataset sink is passed on to the caller.
    bool Executa(const std::string& evento, bool pureJson, TDWParams& params, std::string& erro,
                 std::string& native);

    // The URL an event goes to (no credentials in it).
    std::string Url(const std::string& evento) const;
};

}  // namespace rest
