#pragma once
// The answers of the SAT library, read by field.
//
// Every function of the library answers one text of fields separated by '|'. The first
// five are the same for all of them:
//   numeroSessao | EEEEE (code) | mensagem | cod | mensagemSEFAZ
// and a few functions add their own fields after them (layouts below, from the SAT
// requirements' application interface). A field is taken by its name, never by guessing
// its position: TRespostaSat::Campo("chaveConsulta").
//
// Codes: the first two digits name the function (04 AtivarSAT ... 18 TrocarCodigoDeAtivacao),
// the last three the result: 000 success, 001 invalid activation code, 097 invalid session,
// 098 busy, 099 unknown error; the others are each function's own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorbal::sat {

// The library's functions, as the answer layouts know them.
enum class TFuncaoSat {
    AtivarSAT,
    ComunicarCertificadoICPBRASIL,
    EnviarDadosVenda,
    CancelarUltimaVenda,
    ConsultarSAT,
    TesteFimAFim,
    ConsultarStatusOperacional,
    ConsultarNumeroSessao,
    ConfigurarInterfaceDeRede,
    AssociarAssinatura,
    AtualizarSoftwareSAT,
    ExtrairLogs,
    BloquearSAT,
    DesbloquearSAT,
    TrocarCodigoDeAtivacao,
};

// The two first digits of a function's codes: 6 for EnviarDadosVenda (06000).
int PrefixoCodigo(TFuncaoSat f);
const char* NomeFuncao(TFuncaoSat f);

// Success codes.
inline constexpr int kVendaAceita = 6000;
inline constexpr int kCancelamentoAceito = 7000;
inline constexpr int kStatusRespondido = 10000;
inline constexpr int kAtualizacaoFeita = 14000;
inline constexpr int kLogsExtraidos = 15000;
inline constexpr int kDesbloqueado = 17000;
// Result suffixes common to every function.
inline constexpr int kSufixoAtivacaoInvalida = 1;
inline constexpr int kSufixoSessaoInvalida = 97;
inline constexpr int kSufixoOcupado = 98;
inline constexpr int kSufixoDesconhecido = 99;

class TRespostaSat {
  public:
    // Reads an answer of `f`. Never throws: an answer that is not one (empty, no code,
    // a code of another function) comes back with Valida() false and Erro() telling why.
    static TRespostaSat Ler(TFuncaoSat f, std::string_view texto);
    // The answer to ConsultarNumeroSessao is the stored answer of the session asked about,
    // in that function's layout; `f` is the function the session ran.
    static TRespostaSat LerConsultaSessao(TFuncaoSat f, std::string_view texto);
    // An answer that never came: the call could not be made (`motivo` says why).
    static TRespostaSat Falha(TFuncaoSat f, std::string motivo);

    bool Valida() const { return erro_.empty(); }
    const std::string& Erro() const { return erro_; }
    TFuncaoSat Funcao() const { return funcao_; }
    int Sessao() const { return sessao_; }
    int Codigo() const { return codigo_; }  // EEEEE, as a number
    const std::string& Mensagem() const { return mensagem_; }
    const std::string& CodigoSefaz() const { return codSefaz_; }
    const std::string& MensagemSefaz() const { return mensagemSefaz_; }
    // The three last digits of the code (0 success, 1, 97, 98, 99 ...).
    int Sufixo() const { return codigo_ % 1000; }
    bool Sucesso() const { return Valida() && codigo_ == PrefixoCodigo(funcao_) * 1000; }

    // A named field of the layout of this answer (empty when absent).
    std::string Campo(std::string_view nome) const;
    bool TemCampo(std::string_view nome) const;
    const std::vector<std::string>& Campos() const { return campos_; }
    const std::string& Texto() const { return texto_; }

  private:
    TFuncaoSat funcao_ = TFuncaoSat::ConsultarSAT;
    std::string texto_;
    std::vector<std::string> campos_;
    std::vector<std::string> nomes_;  // names of campos_, position by position
    std::string erro_ = "SAT sem resposta";
    int sessao_ = 0;
    int codigo_ = 0;
    std::string mensagem_, codSefaz_, mensagemSefaz_;
};

// The names of the fields of an answer of `f` with `codigo`, in order.
std::vector<std::string> LayoutResposta(TFuncaoSat f, int codigo);

// "yyyymmddhhnnss" (or "yyyymmdd") of the SAT into its parts; nullopt when malformed.
struct TDataHoraSat {
    int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;
};
std::optional<TDataHoraSat> LerDataHoraSat(std::string_view texto);

// Base64 (the CF-e inside the sale answer); nullopt when the text is not base64.
std::optional<std::string> DecodificaBase64(std::string_view texto);
std::string CodificaBase64(std::string_view dados);

}  // namespace zorbal::sat
